#pragma once
// The always-on-top sample display window.
//
// Lives on the thread that created it, which must run the QApplication (the
// operator program's user-interface thread); every member runs there. A
// 20 ms timer asks its DisplaySource for a snapshot, draws it with
// renderSamples outside the link's lock and shows the picture. It grows to
// four panels while samples come from changing ports and shrinks back to one,
// keeping its left and top, and reports its screen rectangle to the module at
// every move and size change so the place can be saved.
//
// Deletes itself when closed; the owner tracks it with a QPointer. The
// module must outlive it or detach it first.

#include <QImage>
#include <QWidget>

#include <atomic>

#include "Dll/DisplaySource.h"

namespace qlink {

class LinkModule;

class DisplayWidget final : public QWidget {
public:
    explicit DisplayWidget(LinkModule& module);
    ~DisplayWidget() override;

    // Starts the paint timer when it is not running; false (after the
    // "SetTimer Error" box) when no timer can be set.
    bool startPainting();
    void stopPainting();
    bool painting() const { return m_timerId != 0; }
    bool enlarged() const { return m_enlarged; }

    // One paint tick, as the timer runs it.
    void paintTick();
    // Hands the window's screen rectangle (frame included) to the module.
    void reportRect();
    // Forgets the module, which is going away: from then on the window
    // paints nothing and reports nothing. Any thread may call it.
    void detach() { m_module.store(nullptr); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setPanels(bool fourPanels);

    std::atomic<LinkModule*> m_module;  // null once detached
    DisplaySource m_source;
    QImage m_picture;  // the last paint; empty until the first one
    int m_timerId = 0;
    bool m_enlarged = false;
};

}  // namespace qlink
