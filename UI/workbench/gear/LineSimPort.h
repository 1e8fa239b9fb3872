#pragma once
// The serial line of the line simulator, as SetupLineSim uses it: open a
// device, write a command within a deadline, close. The program uses
// TermiosLineSimPort; tests may give a recording stand-in.
//
// Results are texts: "" when done, else a description of what failed, which
// the caller quotes in its message. User-interface thread only.

#include <string>
#include <string_view>

namespace qdesk {

class LineSimPort {
public:
    virtual ~LineSimPort() = default;
    // Opens the device at 9600 baud, 8 data bits, no parity, one stop bit,
    // with RTS/CTS and XON/XOFF handshaking. An open port is closed first.
    virtual std::string open(const std::string& device) = 0;
    // Writes every byte within timeoutMs; a port that is not open fails.
    virtual std::string write(std::string_view bytes, int timeoutMs) = 0;
    virtual void close() = 0;
};

}  // namespace qdesk
