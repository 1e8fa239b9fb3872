#include "UI/app/UnattendedBoxes.h"

#include "UI/core/base/AppContext.h"
#include "UI/core/base/UnattendedPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>

namespace qdesk {

UnattendedBoxes::UnattendedBoxes(AppContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    QApplication::instance()->installEventFilter(this);
}

bool UnattendedBoxes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show) {
        return false;
    }
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box == nullptr) {
        return false;
    }
    const QString title = box->windowTitle();
    const QString text = title.isEmpty() ? box->text() : title + ": " + box->text();
    sayUnattended(m_ctx, text.toLocal8Bit().toStdString());
    // Closed once it is shown, when it knows its escape button, from its own
    // event loop, as a click on that button would.
    QPointer<QMessageBox> shown(box);
    QMetaObject::invokeMethod(
        box,
        [shown] {
            if (shown.isNull()) {
                return;
            }
            if (QAbstractButton* escape = shown->escapeButton()) {
                escape->click();
            } else {
                shown->done(QMessageBox::Cancel);
            }
        },
        Qt::QueuedConnection);
    return false;
}

}  // namespace qdesk
