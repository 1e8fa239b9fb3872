#pragma once
// The text logs QuelbrinLink writes into the current folder: the capture
// logs of QBAction code 5 and the log of the repeated reads.
//
// A log starts with a line break and holds one word per line, six lower-case
// hex digits, most significant byte first, lines ended CR LF and no line
// break after the last word. Words go out in pairs; an unpaired last word is
// counted but not written, as the logs have always been.
// Caller's thread; the record list is read under the link's lock.

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "Dll/LinkRecord.h"

namespace qlink {

struct LinkContext;

constexpr const char* kRepeatReadLogName = "quelbrinadv.log";

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr) {
            std::fclose(f);
        }
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Writes all of `bytes` and closes the file; false when either failed.
bool writeAndClose(FilePtr file, const std::string& bytes);

// The bytes of a log holding these words (pure).
std::string formatCaptureLog(std::span<const Bytes3> words);

// Writes the read results of `kind` in the store's request list, in the
// order they were parsed, to `path`. The number of such results, or empty
// when the file could not be written.
std::optional<int> writeCaptureLog(const LinkContext& context, int kind, const std::string& path);

}  // namespace qlink
