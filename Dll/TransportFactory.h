#pragma once
// The transports this build can open, by transport code, each over the
// connection's context.

#include <memory>

#include "Dll/LinkTransport.h"

namespace qlink {

struct LinkContext;

std::unique_ptr<LinkTransport> makeDefaultTransport(const LinkContext& context, int code);

std::unique_ptr<LinkTransport> makeUsbTransport(const LinkContext& context);
std::unique_ptr<LinkTransport> makeSerialTransport(const LinkContext& context);
std::unique_ptr<LinkTransport> makeTcpTransport(const LinkContext& context);

}  // namespace qlink
