#pragma once
// Stand-ins for the lab gear's serial line and socket, and a log reader.

#include "UI/workbench/gear/LineSimPort.h"
#include "UI/workbench/gear/NoiseGenSocket.h"

#include <string>
#include <vector>

namespace qdesk::test {

class RecordingLineSimPort final : public LineSimPort {
public:
    std::string open(const std::string& device) override;
    std::string write(std::string_view bytes, int timeoutMs) override;
    void close() override { isOpen = false; }

    std::string openError;   // open fails with this text
    std::string writeError;  // write fails with this text
    bool isOpen = false;
    std::vector<std::string> devices;  // every open
    std::vector<std::string> written;  // every write
};

// A socket whose events the test raises by hand, as the event loop would.
class ScriptedNoiseSocket final : public NoiseGenSocket {
public:
    void setEvents(NoiseGenSocketEvents e) override { events = std::move(e); }
    int state() const override { return socketState; }
    void connectTo(const std::string& host, int port, int connectTimeoutMs) override;
    void send(std::string_view data, int /*replyTimeoutMs*/) override { sent.emplace_back(data); }
    void close() override {
        ++closes;
        socketState = 0;
    }

    // The peer accepts: state 7 and the connect event.
    void accept();
    void reply(const std::string& data) { events.onData(data); }

    NoiseGenSocketEvents events;
    int socketState = 0;
    int closes = 0;
    std::string host;
    int port = 0;
    std::vector<std::string> sent;
};

// The lines of the program log, each without its time stamp ("MM/dd
// hh:mm:ss-000,000,000:").
std::vector<std::string> programLogTexts(const std::string& programFolder);

}  // namespace qdesk::test
