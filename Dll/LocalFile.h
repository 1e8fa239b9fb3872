#pragma once
// Reads a local file whole, the one way the link takes a file it did not
// write itself: only a regular file within a size bound, opened without
// blocking, so a FIFO or device planted under the name fails at once
// instead of holding the caller (and every other caller of the link).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qlink {

// The bytes of a regular file of at most maxBytes, read whole; none for a
// file that cannot be opened without blocking, is no regular file (a FIFO,
// a device), or is or grows larger.
std::optional<std::vector<std::uint8_t>> loadLocalFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace qlink
