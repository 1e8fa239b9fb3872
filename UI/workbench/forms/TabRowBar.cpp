#include "UI/workbench/forms/TabRowBar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolTip>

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
    std::vector<int> natural;
    for (int i = first; i < end; ++i) {
        natural.push_back(tabSizeHint(i).width());
    }
    return rowEdges(natural, width(), [&](std::size_t i) { return leastWidth(first + static_cast<int>(i)); });
}

std::vector<int> TabRowBar::rowEdges(const std::vector<int>& widths, int room,
                                     const std::function<int(std::size_t)>& leastWidth) {
    int natural = 0;
    for (const int w : widths) {
        natural += w;
    }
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
    // to a common width, so short captions stay whole; no tab narrower than
    // its shortest caption that still tells it from the others, while the
    // row has room for those.
    std::vector<int> least;
    int leastTotal = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        least.push_back(std::min(widths[i], leastWidth(i)));
        leastTotal += least.back();
    }
    if (leastTotal > room) {
        std::fill(least.begin(), least.end(), 0);
    }
    const auto shownWidth = [&](std::size_t i, int cap) { return std::max(least[i], std::min(widths[i], cap)); };
    const auto total = [&](int cap) {
        int sum = 0;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            sum += shownWidth(i, cap);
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
    for (std::size_t i = 0; i < widths.size(); ++i) {
        int shown = shownWidth(i, cap);
        if (spare > 0 && shown < widths[i]) {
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
    option.text = shownText(index);
    painter.drawControl(QStyle::CE_TabBarTab, option);
}

bool TabRowBar::sharedByAnother(int index, const QString& start, const QString& end) const {
    for (int i = 0; i < count(); ++i) {
        const QString other = tabText(i);
        if (i != index && other.size() >= start.size() + end.size() && other.startsWith(start) &&
            other.endsWith(end)) {
            return true;
        }
    }
    return false;
}

const std::vector<TabRowBar::Shortening>& TabRowBar::shortenings(int index) const {
    // Measured again when the captions or the font change.
    QString key = font().key();
    for (int i = 0; i < count(); ++i) {
        key += QChar(0) + tabText(i);
    }
    if (key != m_shorteningsKey) {
        m_shorteningsKey = key;
        m_shortenings.assign(static_cast<std::size_t>(count()), {});
        m_shortened.assign(static_cast<std::size_t>(count()), false);
    }
    const auto at = static_cast<std::size_t>(index);
    if (m_shortened[at]) {
        return m_shortenings[at];
    }
    m_shortened[at] = true;
    // Tables of one family share their starts and ends (PMLineCurrT and
    // PMLineInitCurrT): every start and end that no other caption has both
    // of, the longest first. Of those, first the ones with a start of about
    // three letters (the family) and the rest at the end, where a name's
    // last words tell most ("SCS...tatusT", "SCS...mentT").
    const QString text = tabText(index);
    const QFontMetrics fm = fontMetrics();
    const QString ellipsis(QChar(0x2026));
    for (auto keep = text.size() - 1; keep >= 2; --keep) {
        const qsizetype preferred = std::min<qsizetype>(3, (keep + 1) / 2);
        for (qsizetype step = 0; step < 2 * keep; ++step) {
            const qsizetype head = step % 2 == 1 ? preferred - (step + 1) / 2 : preferred + step / 2;
            if (head < 1 || head > keep - 1) {
                continue;
            }
            const QString start = text.left(head);
            const QString end = text.right(keep - head);
            if (!sharedByAnother(index, start, end)) {
                const QString shown = start + ellipsis + end;
                m_shortenings[at].push_back({shown, fm.horizontalAdvance(shown)});
            }
        }
    }
    return m_shortenings[at];
}

int TabRowBar::leastWidth(int index) const {
    const int natural = tabSizeHint(index).width();
    const int padding = natural - fontMetrics().horizontalAdvance(tabText(index));
    int least = natural;
    for (const Shortening& s : shortenings(index)) {
        least = std::min(least, s.width + padding);
    }
    return least;
}

QString TabRowBar::shownText(int index) const {
    const QString text = tabText(index);
    const int needed = tabSizeHint(index).width();
    const int width = rowTabRect(index).width();
    if (width >= needed) {
        return text;
    }
    const int room = width - (needed - fontMetrics().horizontalAdvance(text));
    for (const Shortening& s : shortenings(index)) {
        if (s.width <= room) {
            return s.text;
        }
    }
    // Too narrow to tell it apart: its two ends, and the whole name in its
    // tool tip.
    return fontMetrics().elidedText(text, Qt::ElideMiddle, room);
}

bool TabRowBar::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QTabBar::event(event);
    }
    // The strip's own tool tips find tabs where a single row would have
    // them; here each tab tells its whole caption where it is drawn.
    const auto* help = static_cast<QHelpEvent*>(event);
    const int index = rowTabAt(help->pos());
    if (index < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QString tip = tabToolTip(index).isEmpty() ? tabText(index) : tabToolTip(index);
    QToolTip::showText(help->globalPos(), tip, this, rowTabRect(index));
    return true;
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

}  // namespace qdesk
