/*
 * Shows the sample display in a top-level window: a precise 20 ms timer drives paintTick, which
 * takes the next tick from m_source, switches between one and four panels, and renders any
 * snapshot into m_picture before queuing a repaint. Every path that needs the module loads the
 * atomic pointer first and does nothing once detach has set it to null. Moves and resizes report
 * the frame rectangle back to the module.
 */
#include "Dll/DisplayWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include <exception>

#include "Dll/LinkModule.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

// Paint timer period: at most 50 ticks a second.
constexpr int kPaintIntervalMs = 20;

}  // namespace

DisplayWidget::DisplayWidget(LinkModule& module)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_module(&module) {
    setObjectName("Digital Quelbrin");
    setWindowTitle("Quelbrin");
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Starts at the one-panel size; setPanels switches it later.
    setFixedSize(pictureSize(false));
}

DisplayWidget::~DisplayWidget() {
    stopPainting();
}

bool DisplayWidget::startPainting() {
    // A timer is already running: no second one is started, so repeated calls are harmless.
    if (m_timerId != 0) {
        return true;
    }
    LinkModule* module = m_module.load();
    if (module == nullptr) {
        return false;
    }
    m_timerId = startTimer(kPaintIntervalMs, Qt::PreciseTimer);
    // startTimer returns 0 when Qt cannot set a timer.
    if (m_timerId == 0) {
        module->showBox("SetTimer Error");
        return false;
    }
    return true;
}

void DisplayWidget::stopPainting() {
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void DisplayWidget::paintTick() {
    LinkModule* module = m_module.load();
    if (module == nullptr) {
        return;
    }
    // The panel count is applied before the snapshot check, so the size follows the tick even when
    // it carries no picture.
    DisplayTick tick = m_source.next(*module);
    setPanels(tick.fourPanels);
    if (!tick.snapshot) {
        return;
    }
    // The previous picture goes in with the snapshot and the result replaces it; update() only
    // queues a paint, which paintEvent draws later.
    m_picture = renderSamples(*tick.snapshot, m_picture);
    update();
}

void DisplayWidget::setPanels(bool fourPanels) {
    // No change: no resize and no report.
    if (fourPanels == m_enlarged) {
        return;
    }
    // Resizing keeps the window's left and top where they are.
    m_enlarged = fourPanels;
    setFixedSize(pictureSize(fourPanels));
    reportRect();
}

void DisplayWidget::reportRect() {
    LinkModule* module = m_module.load();
    if (module == nullptr) {
        return;
    }
    const QRect f = frameGeometry();
    // QRect right() and bottom() are inclusive, so a frame at x 100 that is 300 wide reports right
    // 399.
    module->setDisplayRect({f.left(), f.top(), f.right(), f.bottom()});
}

void DisplayWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Until the first snapshot is rendered the window shows placeholder text on white.
    if (m_picture.isNull()) {
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Corvane Quelbrin Tool!"));
        return;
    }
    p.drawImage(QPoint(0, 0), m_picture);
}

void DisplayWidget::timerEvent(QTimerEvent* event) {
    // Timers not started by startPainting go to the base class; the zero check drops events that
    // arrive after stopPainting.
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QWidget::timerEvent(event);
        return;
    }
    // A failing tick is traced and swallowed, so the timer keeps running and the next tick tries
    // again.
    try {
        paintTick();
    } catch (const std::exception& e) {
        qplat::trace(qplat::TraceLevel::Error, std::string("display paint failed: ") + e.what());
    } catch (...) {
        qplat::trace(qplat::TraceLevel::Error, "display paint failed");
    }
}

void DisplayWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    reportRect();
}

void DisplayWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reportRect();
}

}  // namespace qlink
