#pragma once
// A label that reports clicks and double clicks to callbacks: the monitor's
// row labels and its data-base label. A row label shows its caption in the
// room left of its value box. User-interface thread.

#include <QLabel>

#include <functional>

namespace qdesk {

class RowLabel final : public QLabel {
public:
    using QLabel::QLabel;

    // Shows caption whole when it fits in room pixels, else with its middle
    // elided: rows of one variable differ at the end ("+3", the word
    // index), so the end stays readable. An elided caption leads the tool
    // tip whole, before toolTip when that does not already show it.
    void setCaption(const QString& caption, int room, const QString& toolTip);

    std::function<void()> onClick;
    std::function<void()> onDoubleClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace qdesk
