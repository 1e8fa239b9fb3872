#pragma once
// The noise generator's TCP connection as the workbench drives it: an
// asynchronous client whose events arrive on the user-interface thread
// (through the event loop in the program, called directly by test fakes).
//
// state() uses the socket state numbers lab engineers see in messages:
// 0 closed, 4 resolving, 6 connecting, 7 connected, 8 closing, 9 error.
// connectTo() gives up with an error event after connectTimeoutMs; send()
// expects an answer and gives an error event when none arrives within
// replyTimeoutMs (0: no limit). close() is quiet: it raises no event.
// A remote close raises onClose, never onError.

#include <functional>
#include <string>
#include <string_view>

namespace qdesk {

struct NoiseGenSocketEvents {
    std::function<void()> onConnect;
    std::function<void(const std::string& data)> onData;
    std::function<void()> onClose;
    std::function<void(const std::string& description)> onError;
};

class NoiseGenSocket {
public:
    virtual ~NoiseGenSocket() = default;
    virtual void setEvents(NoiseGenSocketEvents events) = 0;
    virtual int state() const = 0;
    virtual void connectTo(const std::string& host, int port, int connectTimeoutMs) = 0;
    virtual void send(std::string_view data, int replyTimeoutMs) = 0;
    virtual void close() = 0;
};

}  // namespace qdesk
