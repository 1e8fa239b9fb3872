/*
 * Makes the plain-text label that sits beside a control and names that control as its buddy.
 */
#include "UI/forms/FormText.h"

#include <QLabel>

namespace qdesk {

QLabel* labelFor(const QString& text, QWidget* control, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(control);
    return label;
}

}  // namespace qdesk
