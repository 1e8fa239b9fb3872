#pragma once
// A tab control whose tabs lie in rows of a given count, one row above the
// other, instead of one row that scrolls: every tab stays in sight and in
// reach whatever the control's width. Each row fills the control's width;
// a narrow control shortens the longest captions first, keeping of each
// the start and the end that tell it from every other tab's caption. A
// tab's tool tip is its own, or else its whole caption. The rows keep
// their places when a tab is chosen. Pages, captions, the current tab and
// its signal are QTabWidget's own. User-interface thread.

#include <QTabWidget>

namespace qdesk {

// The tab control; its strip is a TabRowBar of perRow tabs a row.
class TabRowWidget final : public QTabWidget {
public:
    explicit TabRowWidget(int perRow, QWidget* parent = nullptr);
};

}  // namespace qdesk
