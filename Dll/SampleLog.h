#pragma once
// The sample log "quelbrin.log" in the current folder: the recorded display
// samples, written by QBAction code 15 and loaded back by code 22.
//
// Layout: an empty first line, then one line per sample, "%02X%02X%02X" of
// x, y and wire port, upper-case hex, lines ended CR LF, no line break after
// the last sample. Loading drops the first line, skips any line that is not
// six hex digits (blanks after them allowed) or that runs past 1023
// characters, masks the port to 0-3 and replaces the recorded samples with
// the loaded ones (the sample count becomes their number).
// Caller's thread; the store is touched under the link's lock.

#include <optional>
#include <string>
#include <vector>

#include "Dll/LinkRecord.h"

namespace qlink {

struct LinkContext;

constexpr const char* kSampleLogName = "quelbrin.log";

// Pure: the file's bytes for these samples, and the samples of a file's bytes.
std::string formatSampleLog(const std::vector<LinkRecord>& samples);
std::vector<LinkRecord> parseSampleLog(const std::string& bytes);

// The number of samples written; empty when the file could not be written.
std::optional<int> writeSampleLog(const LinkContext& context);
// The number of samples loaded; empty (store untouched) when the file could
// not be read: not there, no regular file (a FIFO or device fails at once),
// or larger than the timing table's sampleLogMaxBytes.
std::optional<int> loadSampleLog(const LinkContext& context);

}  // namespace qlink
