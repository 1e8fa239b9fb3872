#pragma once
// The transports this build can open, by transport code.

#include <memory>

#include "Dll/LinkTransport.h"

namespace qlink {

class LinkModule;

std::unique_ptr<LinkTransport> makeDefaultTransport(LinkModule& module, int code);

std::unique_ptr<LinkTransport> makeUsbTransport(LinkModule& module);
std::unique_ptr<LinkTransport> makeSerialTransport(LinkModule& module);
std::unique_ptr<LinkTransport> makeTcpTransport(LinkModule& module);

}  // namespace qlink
