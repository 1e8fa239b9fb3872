#include "UI/workbench/forms/TabRows.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>

namespace qdesk {

TabRowBar::TabRowBar(int perRow, QWidget* parent) : QTabBar(parent), m_perRow(std::max(1, perRow)) {
    // The rows show every tab: no arrows, and the natural sizes of the
    // captions measured whole.
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setExpanding(false);
    setDrawBase(false);
    // The strip's own hover marks tabs where a single row would have them.
    setAttribute(Qt::WA_Hover, false);
}

int TabRowBar::rowCount() const {
    return (count() + m_perRow - 1) / m_perRow;
}

int TabRowBar::rowHeight() const {
    int h = 0;
    for (int i = 0; i < count(); ++i) {
        h = std::max(h, tabSizeHint(i).height());
    }
    return h;
}

std::vector<int> TabRowBar::rowEdges(int first, int end) const {
    std::vector<int> widths;
    int natural = 0;
    for (int i = first; i < end; ++i) {
        widths.push_back(tabSizeHint(i).width());
        natural += widths.back();
    }
    const int room = width();
    std::vector<int> edges{0};
    if (natural <= room && natural > 0) {
        // Widened alike to fill the strip.
        int before = 0;
        for (const int w : widths) {
            before += w;
            edges.push_back(before * room / natural);
        }
        return edges;
    }
    // Narrower than the captions: the widest tabs give up room first, down
    // to a common width, so short captions stay whole.
    const auto total = [&widths](int cap) {
        int sum = 0;
        for (const int w : widths) {
            sum += std::min(w, cap);
        }
        return sum;
    };
    int cap = 0;
    int hi = natural;
    while (cap < hi) {
        const int mid = (cap + hi + 1) / 2;
        if (total(mid) <= room) {
            cap = mid;
        } else {
            hi = mid - 1;
        }
    }
    int spare = room - total(cap);
    int x = 0;
    for (const int w : widths) {
        int shown = std::min(w, cap);
        if (spare > 0 && w > cap) {
            ++shown;
            --spare;
        }
        x += shown;
        edges.push_back(x);
    }
    return edges;
}

QRect TabRowBar::rowTabRect(int index) const {
    if (index < 0 || index >= count()) {
        return {};
    }
    const int first = index / m_perRow * m_perRow;
    const std::vector<int> edges = rowEdges(first, std::min(count(), first + m_perRow));
    const auto at = static_cast<std::size_t>(index - first);
    const int h = rowHeight();
    return {edges[at], index / m_perRow * h, edges[at + 1] - edges[at], h};
}

int TabRowBar::rowTabAt(QPoint pos) const {
    for (int i = 0; i < count(); ++i) {
        if (rowTabRect(i).contains(pos)) {
            return i;
        }
    }
    return -1;
}

QSize TabRowBar::sizeHint() const {
    int widest = 0;
    for (int first = 0; first < count(); first += m_perRow) {
        int w = 0;
        for (int i = first; i < std::min(count(), first + m_perRow); ++i) {
            w += tabSizeHint(i).width();
        }
        widest = std::max(widest, w);
    }
    return {widest, rowCount() * rowHeight()};
}

QSize TabRowBar::minimumSizeHint() const {
    return {rowHeight(), rowCount() * rowHeight()};
}

void TabRowBar::paintTab(QStylePainter& painter, int index) const {
    QStyleOptionTab option;
    initStyleOption(&option, index);
    option.state &= ~QStyle::State_MouseOver;
    option.rect = rowTabRect(index);
    const int first = index / m_perRow * m_perRow;
    const int last = std::min(count(), first + m_perRow) - 1;
    option.position = first == last    ? QStyleOptionTab::OnlyOneTab
                      : index == first ? QStyleOptionTab::Beginning
                      : index == last  ? QStyleOptionTab::End
                                       : QStyleOptionTab::Middle;
    const int current = currentIndex();
    const bool sameRow = current >= first && current <= last;
    option.selectedPosition = sameRow && current == index - 1   ? QStyleOptionTab::PreviousIsSelected
                              : sameRow && current == index + 1 ? QStyleOptionTab::NextIsSelected
                                                                : QStyleOptionTab::NotAdjacent;
    // A tab narrower than its caption shows both ends of it.
    const int needed = tabSizeHint(index).width();
    option.text = tabText(index);
    if (option.rect.width() < needed) {
        const int padding = needed - fontMetrics().horizontalAdvance(option.text);
        option.text = fontMetrics().elidedText(option.text, Qt::ElideMiddle, option.rect.width() - padding);
    }
    painter.drawControl(QStyle::CE_TabBarTab, option);
}

void TabRowBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    // The current tab last: its frame overlaps its neighbours'.
    for (int i = 0; i < count(); ++i) {
        if (i != currentIndex()) {
            paintTab(painter, i);
        }
    }
    if (currentIndex() >= 0) {
        // Only the row next to the page may reach into it; a chosen tab of
        // a row above stays in its row, not over the tabs below it.
        const bool nextToPage = currentIndex() / m_perRow == rowCount() - 1;
        if (!nextToPage) {
            painter.setClipRect(rowTabRect(currentIndex()));
        }
        paintTab(painter, currentIndex());
    }
}

void TabRowBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int index = rowTabAt(event->position().toPoint());
    if (index >= 0 && isTabEnabled(index)) {
        setCurrentIndex(index);
    }
    event->accept();
}

TabRowWidget::TabRowWidget(int perRow, QWidget* parent) : QTabWidget(parent) {
    auto* bar = new TabRowBar(perRow, this);
    // Named as the tab control's own strip is.
    bar->setObjectName(QStringLiteral("qt_tabwidget_tabbar"));
    setTabBar(bar);
}

}  // namespace qdesk
