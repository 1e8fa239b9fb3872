#pragma once
// The display window seam of the link module: makes the DisplayWidget on
// request and keeps it across connections.
//
// show() and stopTimer() run on the caller's thread. A window can only be
// made on the thread that runs the QApplication; anywhere else show() fails
// with a trace and makes nothing. Closing the window deletes it; the next
// show() makes a new one at the saved rectangle.

#include <QPointer>

#include "Dll/DisplayPort.h"
#include "Dll/DisplayWidget.h"

namespace qlink {

class DisplayWindow final : public DisplayPort {
public:
    explicit DisplayWindow(LinkModule& module) : m_module(module) {}
    ~DisplayWindow() override;
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    int show() override;
    void stopTimer() override;

    // The window, or null when there is none (never made, or closed).
    DisplayWidget* widget() const { return m_widget.data(); }

private:
    bool create();

    LinkModule& m_module;
    QPointer<DisplayWidget> m_widget;
};

}  // namespace qlink
