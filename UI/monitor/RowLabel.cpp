/*
 * Shortens a row caption to fit its room and passes left-button clicks and double clicks to the
 * label's callbacks, after QLabel's own handling has run.
 */
#include "UI/monitor/RowLabel.h"

#include <QMouseEvent>
#include <QTextDocument>

namespace qdesk {

void RowLabel::setCaption(const QString& caption, int room, const QString& toolTip) {
    const QString shown = fontMetrics().elidedText(caption, Qt::ElideMiddle, room);
    setText(shown);
    QString tip = toolTip;
    // Only an elided caption changes the tip, so a caption shown whole keeps toolTip unchanged.
    if (shown != caption) {
        tip = caption.contains(toolTip) ? caption : caption + QLatin1Char('\n') + toolTip;
    }
    setToolTip(Qt::convertFromPlainText(tip));
}

void RowLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A release outside the label's rect is not a click, so a press dragged off the label is
    // dropped.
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
