#include "Dll/LocalFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <array>
#include <cerrno>

namespace qlink {

std::optional<std::vector<std::uint8_t>> loadLocalFile(const std::string& path, std::uint64_t maxBytes) {
    // Not blocking: a FIFO without a writer must not hold the caller (and
    // every other caller of the link) for ever. Only a regular file within
    // the bound is taken; a device such as /dev/zero never ends.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::vector<std::uint8_t>> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= maxBytes) {
        bytes.emplace();
        std::array<std::uint8_t, 65536> chunk{};
        for (;;) {
            const ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 || bytes->size() + static_cast<std::size_t>(n) > maxBytes) {
                bytes.reset();  // unreadable, or grew past the bound while read
                break;
            }
            if (n == 0) {
                break;
            }
            bytes->insert(bytes->end(), chunk.begin(), chunk.begin() + n);
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace qlink
