#pragma once
// Remote files over the box's TCP connection: ReadRemoteFile copies a file of
// the box into a local file, WriteRemoteFile a local file to the box.
//
// Runs on the caller's thread; each step waits at most the socket time-out.
// A file travels in 128-byte blocks of up to 127 data bytes, each answered by
// the receiver; a block with fewer than 127 bytes is the last.

#include <string>
#include <string_view>

#include "Dll/LinkTiming.h"
#include "Dll/TcpSocket.h"

namespace qlink {

class LinkModule;

struct RemoteFileResult {
    bool done = false;    // the whole file arrived and was stored
    bool inStep = true;   // every reply the exchange asked for was read whole
};

RemoteFileResult readRemoteFileOver(TcpSocket& socket, const LinkTiming& timing, const std::string& localPath,
                                    std::string_view remoteName);
RemoteFileResult writeRemoteFileOver(TcpSocket& socket, const LinkTiming& timing, const std::string& localPath,
                                     std::string_view remoteName);

// Exported behaviour: 1 done, 0 failed, refused, not connected or not over TCP.
int readRemoteFile(LinkModule& module, const char* localPath, const char* remoteName);
int writeRemoteFile(LinkModule& module, const char* localPath, const char* remoteName);

}  // namespace qlink
