/*
 * Filters every application event for this object's lifetime. On a widget's Show or FocusIn it
 * finds the combo box involved, the widget itself or its line edit's parent, and strips its
 * completer. Events always pass on unchanged.
 */
#include "UI/app/NoAutoCompletion.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>

namespace qdesk {

NoAutoCompletion::NoAutoCompletion() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

NoAutoCompletion::~NoAutoCompletion() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

void NoAutoCompletion::apply(QComboBox* combo) {
    // Only boxes that still have a completer are touched, so repeated Show and FocusIn events
    // change nothing; a box without a line edit is skipped.
    if (combo != nullptr && combo->lineEdit() != nullptr && combo->lineEdit()->completer() != nullptr) {
        combo->setCompleter(nullptr);
    }
}

bool NoAutoCompletion::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::FocusIn) && watched->isWidgetType()) {
        // The focus may land on the box's own line edit.
        QObject* box = qobject_cast<QLineEdit*>(watched) != nullptr ? watched->parent() : watched;
        apply(qobject_cast<QComboBox*>(box));
    }
    return false;
}

}  // namespace qdesk
