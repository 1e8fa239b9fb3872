/*
 * Loops writes over a shrinking view until it is empty, through the given function when there is
 * one and it is not empty.
 */
#include "platform/WriteAll.h"

#include <unistd.h>

#include <cerrno>

namespace qplat {

int writeAll(int fd, std::string_view bytes, const RawWrite* rawWrite) {
    while (!bytes.empty()) {
        const long n = rawWrite != nullptr && *rawWrite ? (*rawWrite)(fd, bytes.data(), bytes.size())
                                                        : ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            // A zero-byte write would otherwise repeat forever with the same view.
            return EIO;  // no progress: never spin
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace qplat
