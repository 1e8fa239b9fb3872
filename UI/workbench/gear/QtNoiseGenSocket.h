#pragma once
// NoiseGenSocket over QTcpSocket. Its events come from the Qt event loop of
// the thread that created it (the user-interface thread); nothing blocks.
// Connect and reply deadlines are single-shot timers.

#include "UI/workbench/gear/NoiseGenSocket.h"

#include <QTcpSocket>
#include <QTimer>

namespace qdesk {

class QtNoiseGenSocket final : public NoiseGenSocket {
public:
    QtNoiseGenSocket();
    ~QtNoiseGenSocket() override;
    QtNoiseGenSocket(const QtNoiseGenSocket&) = delete;
    QtNoiseGenSocket& operator=(const QtNoiseGenSocket&) = delete;

    void setEvents(NoiseGenSocketEvents events) override { m_events = std::move(events); }
    int state() const override;
    void connectTo(const std::string& host, int port, int connectTimeoutMs) override;
    void send(std::string_view data, int replyTimeoutMs) override;
    void close() override;

private:
    void raiseError(const std::string& description);

    QTcpSocket m_socket;
    QTimer m_deadline;
    bool m_quiet = false;  // our own close: its signals are not events
    NoiseGenSocketEvents m_events;
};

}  // namespace qdesk
