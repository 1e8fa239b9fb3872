#pragma once
// Writing a whole buffer to a descriptor: files, pipes and sockets alike.

#include <cstddef>
#include <functional>
#include <string_view>

namespace qplat {

// A write(2) stand-in: bytes written, or -1 with errno set. Tests pass one
// to inject failures; a socket passes send(2) with MSG_NOSIGNAL.
using RawWrite = std::function<long(int fd, const char* data, std::size_t size)>;

// Writes every byte to fd, going on after short writes and interrupted
// calls; 0 once all are out, else the errno value (EIO for a write that
// moved nothing, so a stuck descriptor never spins). rawWrite replaces
// write(2) when given and not empty.
int writeAll(int fd, std::string_view bytes, const RawWrite* rawWrite = nullptr);

}  // namespace qplat
