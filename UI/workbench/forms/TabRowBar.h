#pragma once
// The tab strip of TabRowWidget (TabRowWidget.h): tabs in rows of a given
// count, one above the other, each row as wide as the strip. A narrow strip
// shortens the longest captions first, keeping of each the start and the
// end that tell it from every other tab's caption. A tab's tool tip is its
// own, or else its whole caption. User-interface thread; the row arithmetic
// (the static rowEdges()) is pure and may run anywhere.

#include <QString>
#include <QTabBar>

#include <cstddef>
#include <functional>
#include <vector>

class QStylePainter;

namespace qdesk {

class TabRowBar final : public QTabBar {
public:
    explicit TabRowBar(int perRow, QWidget* parent = nullptr);

    int rowCount() const;
    // Where the tab is drawn and takes clicks; empty for no such tab.
    QRect rowTabRect(int index) const;
    // The tab under pos, -1 for none.
    int rowTabAt(QPoint pos) const;
    // The caption as the tab shows it: whole where it fits, else a start
    // and an end around an ellipsis that no other tab's caption has both of.
    QString shownText(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The x of each tab's left edge in a row of tabs, and the row's right
    // end, in pixels from the row's left: widths holds each tab's natural
    // width, room the row's width; leastWidth(i) is the width of tab i's
    // narrowest caption that tells it apart, asked only when the row is
    // narrower than the natural widths. A row with room to spare widens
    // every tab alike; a narrower row takes room from the widest tabs first,
    // never below a tab's least width while the row has room for those.
    static std::vector<int> rowEdges(const std::vector<int>& widths, int room,
                                     const std::function<int(std::size_t)>& leastWidth);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int rowHeight() const;
    // rowEdges() for the row of tabs first to end - 1 at the strip's width.
    std::vector<int> rowEdges(int first, int end) const;
    void paintTab(QStylePainter& painter, int index) const;
    // Whether a caption of that start and end could be another tab's.
    bool sharedByAnother(int index, const QString& start, const QString& end) const;
    struct Shortening {
        QString text;  // a start, an ellipsis and an end
        int width;     // of the text, in pixels
    };
    // The shortened captions of the tab that tell it from the others, in
    // the order they are preferred.
    const std::vector<Shortening>& shortenings(int index) const;
    // The tab's width at its narrowest caption that tells it apart.
    int leastWidth(int index) const;

    int m_perRow;
    mutable QString m_shorteningsKey;  // the font and the captions they were measured for
    mutable std::vector<std::vector<Shortening>> m_shortenings;
    mutable std::vector<bool> m_shortened;  // by tab: shortenings measured
};

}  // namespace qdesk
