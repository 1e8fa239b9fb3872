#pragma once
// MonitorView: what the memory monitor (MemoryMonitor) tells its window, each
// call when that part changed, and the one thing it asks of it. The window
// frmMonitor implements it; tests record it. User-interface thread only.

namespace qdesk {

class MonitorView {
public:
    virtual ~MonitorView() = default;
    // The read timer runs: the window's Timer1, which a shutdown may stop
    // from outside the monitor.
    virtual bool readTimerRunning() const = 0;
    // The poll was started or stopped (polling() says which).
    virtual void pollChanged() = 0;
    // The change log was emptied or a line of it selected.
    virtual void logChanged() = 0;
    // The group views and the source list were replaced.
    virtual void groupsChanged() = 0;
    // The source list was replaced.
    virtual void sourceChanged() = 0;
    // The destination list was replaced.
    virtual void destChanged() = 0;
};

}  // namespace qdesk
