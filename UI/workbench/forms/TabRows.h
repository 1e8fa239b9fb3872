#pragma once
// A tab control whose tabs lie in rows of a given count, one row above the
// other, instead of one row that scrolls: every tab stays in sight and in
// reach whatever the control's width. Each row fills the control's width;
// a narrow control shortens the longest captions in the middle first. The
// rows keep their places when a tab is chosen. Pages, captions, the current tab and
// its signal are QTabWidget's own. User-interface thread.

#include <QTabBar>
#include <QTabWidget>

#include <vector>

class QStylePainter;

namespace qdesk {

// The tab strip of TabRowWidget.
class TabRowBar final : public QTabBar {
public:
    explicit TabRowBar(int perRow, QWidget* parent = nullptr);

    int rowCount() const;
    // Where the tab is drawn and takes clicks; empty for no such tab.
    QRect rowTabRect(int index) const;
    // The tab under pos, -1 for none.
    int rowTabAt(QPoint pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int rowHeight() const;
    // The x of each tab's left edge in the row of tabs first to end - 1,
    // and the row's right end.
    std::vector<int> rowEdges(int first, int end) const;
    void paintTab(QStylePainter& painter, int index) const;

    int m_perRow;
};

class TabRowWidget final : public QTabWidget {
public:
    explicit TabRowWidget(int perRow, QWidget* parent = nullptr);
};

}  // namespace qdesk
