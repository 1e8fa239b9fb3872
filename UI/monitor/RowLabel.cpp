#include "UI/monitor/RowLabel.h"

#include <QMouseEvent>

namespace qdesk {

void RowLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) {
        onClick();
    }
}

void RowLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && onDoubleClick) {
        onDoubleClick();
    }
}

}  // namespace qdesk
