#pragma once
// A label that reports clicks and double clicks to callbacks: the monitor's
// row labels and its data-base label. User-interface thread.

#include <QLabel>

#include <functional>

namespace qdesk {

class RowLabel final : public QLabel {
public:
    using QLabel::QLabel;

    std::function<void()> onClick;
    std::function<void()> onDoubleClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace qdesk
