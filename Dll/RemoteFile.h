#pragma once
// Remote files over the box's TCP connection: ReadRemoteFile copies a file of
// the box into a local file, WriteRemoteFile a local file to the box.
//
// Runs on the caller's thread; each step waits at most the socket time-out.
// A file travels in 128-byte blocks of up to 127 data bytes, each answered by
// the receiver; a block with fewer than 127 bytes is the last.
//
// A file read is written to a temporary file beside the local path and
// renamed over it only when the box sent the whole file and the link stayed
// in step; any failure, or a file past the timing table's size bound, leaves
// what was at the local path untouched and returns 0.

#include <cstdio>
#include <string>
#include <string_view>

#include "Dll/LinkTiming.h"
#include "Dll/TcpSocket.h"

namespace qlink {

class LinkModule;

struct RemoteFileResult {
    bool done = false;    // the whole file arrived (and, for a read, was stored)
    bool inStep = true;   // every reply the exchange asked for was read whole
    std::string warning;  // why it ended early, traced once the link's lock is released
};

// `out` receives the file's bytes; null when no local file could be made
// (the blocks are still taken, so the box finishes its side).
RemoteFileResult readRemoteFileOver(TcpSocket& socket, const LinkTiming& timing, std::FILE* out,
                                    std::string_view remoteName);
RemoteFileResult writeRemoteFileOver(TcpSocket& socket, const LinkTiming& timing, const std::string& localPath,
                                     std::string_view remoteName);

// Exported behaviour: 1 done, 0 failed, refused, not connected or not over TCP.
int readRemoteFile(LinkModule& module, const char* localPath, const char* remoteName);
int writeRemoteFile(LinkModule& module, const char* localPath, const char* remoteName);

}  // namespace qlink
