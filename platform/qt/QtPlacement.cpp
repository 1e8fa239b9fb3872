#include "platform/qt/QtPlacement.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <algorithm>
#include <map>
#include <vector>

namespace qplat {
namespace {

// Room between a grown control and the one it moved over, and between a
// frame's contents and its right edge.
constexpr int kFitGapPx = 4;
// Room a frame's title needs beside it (the frame's corner and indent).
constexpr int kFrameTitlePadding = 20;

bool laidOut(const QWidget& w) {
    const QWidget* parent = w.parentWidget();
    return parent != nullptr && parent->layout() != nullptr && parent->layout()->indexOf(&w) >= 0;
}

// A list at the width where its field holds the chosen item with the pixel
// the style keeps free on either side of the text. Its other items may be
// longer: the drop-down list widens to them.
int listWidth(const QComboBox& c) {
    const QString text = c.currentText();
    if (text.isEmpty() || c.isEditable() || c.isHidden()) {
        return 0;
    }
    QStyleOptionComboBox option;
    option.initFrom(&c);
    option.frame = c.hasFrame();
    option.currentText = text;
    option.subControls = QStyle::SC_All;
    const int textWidth = c.fontMetrics().horizontalAdvance(text) + 2;
    int width = c.width();
    // The field grows with the box; a style's rounding may ask for a
    // second step.
    for (int step = 0; step < 3; ++step) {
        option.rect = QRect(0, 0, width, c.height());
        const int field =
            c.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &c).width();
        if (field >= textWidth) {
            break;
        }
        width += textWidth - field;
    }
    return width;
}

// The height a control's caption line needs; 0 when it has none.
int captionHeight(const QWidget& w) {
    if (const auto* b = qobject_cast<const QPushButton*>(&w)) {
        return b->text().isEmpty() ? 0 : b->fontMetrics().height() + 4;
    }
    if (qobject_cast<const QAbstractButton*>(&w) != nullptr) {
        return w.sizeHint().height();
    }
    if (const auto* l = qobject_cast<const QLabel*>(&w)) {
        return l->text().isEmpty() || l->wordWrap() ? 0 : l->sizeHint().height();
    }
    return 0;
}

bool sameRow(const QWidget* a, const QWidget* b) {
    return a->y() < b->y() + b->height() && b->y() < a->y() + a->height();
}

}  // namespace

double widgetDpi(const QWidget& w) {
    const int d = w.logicalDpiX();
    return d > 0 ? d : 96.0;
}

int toPixels(const QWidget& w, int twips) {
    return twipsToPixels(twips, widgetDpi(w));
}

int toTwips(const QWidget& w, int pixels) {
    return pixelsToTwips(pixels, widgetDpi(w));
}

int captionWidth(const QWidget& w) {
    if (const auto* c = qobject_cast<const QComboBox*>(&w)) {
        return listWidth(*c);
    }
    if (const auto* b = qobject_cast<const QPushButton*>(&w)) {
        // The style's least button width is no part of what the caption needs.
        QString shown = b->text();
        if (shown.isEmpty()) {
            return 0;
        }
        shown.remove(QLatin1Char('&'));  // the access key's mark is not drawn
        const QStyle* style = b->style();
        return b->fontMetrics().horizontalAdvance(shown) + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    }
    if (qobject_cast<const QAbstractButton*>(&w) != nullptr) {
        return w.sizeHint().width();
    }
    if (const auto* l = qobject_cast<const QLabel*>(&w)) {
        return l->text().isEmpty() || l->wordWrap() ? 0 : l->sizeHint().width();
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(&w)) {
        return g->title().isEmpty() ? 0 : g->fontMetrics().horizontalAdvance(g->title()) + kFrameTitlePadding;
    }
    return 0;
}

void fitCaptions(QWidget& container, const QWidget* leaveAlone) {
    std::vector<QWidget*> children;
    // A frame widened for its own controls moves its row's neighbours over
    // as a wider caption does.
    std::map<const QWidget*, int> widthBefore;
    for (QWidget* w : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || laidOut(*w)) {
            continue;
        }
        if (qobject_cast<QGroupBox*>(w) != nullptr && w != leaveAlone) {
            widthBefore[w] = w->width();
            fitCaptions(*w, leaveAlone);
        }
        children.push_back(w);
    }
    std::sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    // A label drawn into the control to its right (the design lets labels
    // run under their boxes) ends where that control begins; where its
    // caption then needs more room, the pass below moves the control over.
    for (QWidget* w : children) {
        if (qobject_cast<QLabel*>(w) == nullptr) {
            continue;
        }
        for (const QWidget* o : children) {
            if (o != w && !o->isHidden() && o->x() > w->x() && o->x() < w->x() + w->width() && sameRow(o, w)) {
                w->resize(o->x() - w->x(), w->height());
            }
        }
    }
    int right = 0;
    for (QWidget* w : children) {
        const auto before = widthBefore.find(w);
        const int oldWidth = before != widthBefore.end() ? before->second : w->width();
        const int needed = std::max(captionWidth(*w), w->width());
        const int height = std::max(captionHeight(*w), w->height());
        if (height > w->height()) {
            w->resize(w->width(), height);
        }
        if (needed > oldWidth) {
            // Whatever stood to its right on the same row moves over by
            // what it now overlaps.
            const int oldRight = w->x() + oldWidth;
            w->resize(needed, w->height());
            int shift = 0;
            for (const QWidget* o : children) {
                if (o != w && o->x() >= oldRight - 1 && sameRow(o, w)) {
                    shift = std::max(shift, w->x() + needed + kFitGapPx - o->x());
                }
            }
            for (QWidget* o : children) {
                if (shift > 0 && o != w && o->x() >= oldRight - 1 && sameRow(o, w)) {
                    o->move(o->x() + shift, o->y());
                }
            }
        }
        right = std::max(right, w->x() + w->width());
    }
    if (qobject_cast<QGroupBox*>(&container) != nullptr && right + kFitGapPx > container.width()) {
        container.resize(right + kFitGapPx, container.height());
    }
}

}  // namespace qplat
