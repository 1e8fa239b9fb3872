#pragma once
// The transports this build can open, by transport code.

#include <memory>

#include "Dll/LinkTransport.h"

namespace qlink {

class LinkModule;

std::unique_ptr<LinkTransport> makeDefaultTransport(LinkModule& module, int code);

}  // namespace qlink
