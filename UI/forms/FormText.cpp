#include "UI/forms/FormText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace qdesk {
namespace {

// Room a push button needs around its caption, and a frame beside its title.
constexpr int kButtonPadding = 12;
constexpr int kFrameTitlePadding = 20;

bool laidOut(const QWidget& w) {
    const QWidget* parent = w.parentWidget();
    return parent != nullptr && parent->layout() != nullptr && parent->layout()->indexOf(&w) >= 0;
}

QSize captionNeed(QWidget& w) {
    if (auto* b = qobject_cast<QPushButton*>(&w)) {
        const QFontMetrics fm(b->font());
        QString shown = b->text();
        shown.remove(QLatin1Char('&'));
        return {fm.horizontalAdvance(shown) + kButtonPadding, fm.height() + 4};
    }
    if (qobject_cast<QCheckBox*>(&w) != nullptr || qobject_cast<QRadioButton*>(&w) != nullptr) {
        return w.sizeHint();
    }
    if (auto* l = qobject_cast<QLabel*>(&w)) {
        return l->wordWrap() || l->text().isEmpty() ? QSize() : l->sizeHint();
    }
    if (auto* g = qobject_cast<QGroupBox*>(&w)) {
        const QFontMetrics fm(g->font());
        return {fm.horizontalAdvance(g->title()) + kFrameTitlePadding, 0};
    }
    return {};
}

}  // namespace

QLabel* labelFor(const QString& text, QWidget* control, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(control);
    return label;
}

void fitCaptions(QWidget& root) {
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (laidOut(*w)) {
            continue;
        }
        const QSize need = captionNeed(*w);
        if (need.width() > w->width() || need.height() > w->height()) {
            w->resize(std::max(need.width(), w->width()), std::max(need.height(), w->height()));
        }
    }
}

}  // namespace qdesk
