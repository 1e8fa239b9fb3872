#pragma once
// Remote files over the box's TCP connection: ReadRemoteFile copies a file of
// the box into a local file, WriteRemoteFile a local file to the box.
//
// Runs on the caller's thread; each step waits at most the socket time-out.
// A file travels in 128-byte blocks of up to 127 data bytes, each answered by
// the receiver; a block with fewer than 127 bytes is the last.
//
// A file read is gathered whole in memory (within the timing table's size
// bound) and only then written into the file the local path names, as
// opening that path for writing would: through a symlink, into the same file
// (hard links see it), keeping its mode and owner; a device or other special
// file takes it as a stream and stays what it is. A failed transfer, or a
// file past the bound, leaves the local file untouched and returns 0; so does
// a disk without room for the new content, which is reserved before the old
// content is touched.
//
// A file write takes only a regular local file within the same bound, read
// whole before the request goes out; anything else fails with nothing sent.

#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <vector>
#include <cstdint>

#include "Dll/LinkTiming.h"
#include "Dll/LocalFile.h"
#include "Dll/TcpSocket.h"

namespace qlink {

class LinkCall;

struct RemoteFileResult {
    bool done = false;    // the whole file arrived (and, for a read, was stored)
    bool inStep = true;   // every reply the exchange asked for was read whole
    std::string warning;  // why it ended early, traced once the link's lock is released
};

// `out` receives the file's bytes (emptied first).
RemoteFileResult readRemoteFileOver(TcpSocket& socket, const LinkTiming& timing, std::vector<std::uint8_t>& out,
                                    std::string_view remoteName);
// Writes bytes into the file at path, as described above; false when the
// open or a write fails.
bool storeIntoPath(const std::string& path, std::span<const std::uint8_t> bytes);
RemoteFileResult writeRemoteFileOver(TcpSocket& socket, const LinkTiming& timing, std::span<const std::uint8_t> bytes,
                                     std::string_view remoteName);

// Exported behaviour: 1 done, 0 failed, refused, not connected or not over TCP.
int readRemoteFile(const LinkCall& call, const char* localPath, const char* remoteName);
int writeRemoteFile(const LinkCall& call, const char* localPath, const char* remoteName);

}  // namespace qlink
