#include "UI/app/MDIChild.h"

#include <QEvent>
#include <QWindowStateChangeEvent>
#include <QLayout>
#include <QMdiArea>

#include <algorithm>

namespace qdesk {

MDIChild::MDIChild(Qt::WindowFlags flags) : QMdiSubWindow(nullptr, flags) {}

void MDIChild::takeFormSize() {
    QWidget* form = widget();
    if (form == nullptr) {
        return;
    }
    QSize own = form->size();
    if (QLayout* layout = form->layout()) {
        layout->activate();
        own = form->sizeHint();
    }
    // A form without a layout has no size hint: the size it gave itself is
    // its own. Left to the frame's size hint, it would open (and come back
    // from maximised) as a bare title bar.
    own = own.expandedTo(form->minimumSize());
    const QMargins frame = contentsMargins();
    resize(own.grownBy(frame).expandedTo(minimumSizeHint()));
}

void MDIChild::fitToWorkspace() {
    const QMdiArea* area = mdiArea();
    if (area == nullptr) {
        return;
    }
    const QSize room = area->viewport()->size();
    const QSize least = minimumSizeHint().expandedTo(minimumSize());
    const QSize size = this->size().boundedTo(room).expandedTo(least);
    const int x = std::clamp(pos().x(), 0, std::max(0, room.width() - size.width()));
    const int y = std::clamp(pos().y(), 0, std::max(0, room.height() - size.height()));
    setGeometry(x, y, size.width(), size.height());
}

void MDIChild::changeEvent(QEvent* event) {
    const bool stateChange = event->type() == QEvent::WindowStateChange;
    const bool wasMaximized =
        stateChange && (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMaximized);
    QMdiSubWindow::changeEvent(event);
    // The place and size it comes back to were taken before it was
    // maximised, perhaps in a larger workspace, or where the area put a
    // frame larger than itself (left of or above its edges).
    if (wasMaximized && (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) == 0) {
        fitToWorkspace();
        // Once the area has done with the change (another child maximised
        // in its place may bring scroll bars that make the workspace
        // smaller), once more.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if ((windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) == 0) {
                    fitToWorkspace();
                }
            },
            Qt::QueuedConnection);
    }
}

}  // namespace qdesk
