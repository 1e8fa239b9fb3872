#pragma once
// File operations of the operator program on Linux paths, with failures as
// a DeskError value (std::nullopt when all went well). Each call opens, uses
// and closes its file; nothing stays open between calls.
//
// Every file the desk rewrites goes through writeFileAtomically(): the bytes
// go to a new temporary file beside the target, reach the disk, and the
// temporary file is renamed over the target, so a crash at any moment leaves
// either the old file or the new one, never a part of either. A crash can
// leave the temporary file ("<name>.tmp-<pid>-<n>") behind; nothing reads it.

#include "UI/core/base/DeskError.h"
#include "platform/WriteAll.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qdesk {

using FileError = std::optional<DeskError>;

// Test seam: called with the temporary file's path once it is written and
// flushed, just before the rename.
struct AtomicWriteHooks {
    std::function<void(const std::string& tempPath)> beforeRename;
};

bool fileExists(const std::string& path);

// The error of a failed open or create of path from its errno value: a
// missing folder is Path not found, a missing file File not found.
DeskError fileErrorAt(int err, const std::string& path);

// A write(2) stand-in (tests inject failures), and writing all bytes to fd
// going on after short writes (0 or the errno value): platform/WriteAll.h.
using RawWrite = qplat::RawWrite;
using qplat::writeAll;

// The largest file readFile() takes.
inline constexpr std::size_t kMaxReadFileBytes = 256u * 1024u * 1024u;

// The whole file as bytes. Only a regular file of at most kMaxReadFileBytes
// is read; a folder, device, FIFO or socket, or a larger file, fails at once.
FileError readFile(const std::string& path, std::string& bytes);

// Appends bytes to the file, creating it when missing.
FileError appendFile(const std::string& path, std::string_view bytes);

// Deletes the file; a file that does not exist is not an error.
FileError removeFile(const std::string& path);

// Replaces (or creates) the file with bytes, atomically (see above). An
// existing file's permission bits carry over to the new one.
FileError writeFileAtomically(const std::string& path, std::string_view bytes,
                              const AtomicWriteHooks* hooks = nullptr);

// Copies a file over another through writeFileAtomically().
FileError copyFileAtomically(const std::string& from, const std::string& to);

}  // namespace qdesk
