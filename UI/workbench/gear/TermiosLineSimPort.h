#pragma once
// LineSimPort over the platform serial port: raw mode, 9600 baud,
// 8N1, RTS/CTS and XON/XOFF. Writes are non-blocking and bounded by poll()
// with the caller's deadline, so a peer that holds the line with XOFF or CTS
// cannot hang the desk. Owns one descriptor; closed on destruction.

#include "UI/workbench/gear/LineSimPort.h"
#include "platform/SerialPort.h"

namespace qdesk {

class TermiosLineSimPort final : public LineSimPort {
public:
    TermiosLineSimPort() = default;
    ~TermiosLineSimPort() override = default;
    TermiosLineSimPort(const TermiosLineSimPort&) = delete;
    TermiosLineSimPort& operator=(const TermiosLineSimPort&) = delete;

    std::string open(const std::string& device) override;
    std::string write(std::string_view bytes, int timeoutMs) override;
    void close() override;

private:
    qplat::SerialPort m_port;
};

}  // namespace qdesk
