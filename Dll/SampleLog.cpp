#include "Dll/SampleLog.h"

#include <cstdio>
#include <string_view>

#include "Dll/CaptureLogFile.h"
#include "Dll/HexText.h"
#include "Dll/LinkContext.h"
#include "Dll/LocalFile.h"

namespace qlink {
namespace {

constexpr std::size_t kMaxLineChars = 1023;

// Three two-digit hex numbers at the start of the line; whatever follows
// them (a CR, a note) is not looked at. False when the six digits are not there.
bool parseLine(std::string_view line, LinkRecord& out) {
    if (line.size() < 6) {
        return false;
    }
    const auto x = hexValue(line.substr(0, 2));
    const auto y = hexValue(line.substr(2, 2));
    const auto port = hexValue(line.substr(4, 2));
    if (!x || !y || !port) {
        return false;
    }
    out = LinkRecord::sample(static_cast<int>(*x), static_cast<int>(*y));
    out.port = static_cast<int>(*port) & 3;
    return true;
}

}  // namespace

std::string formatSampleLog(const std::vector<LinkRecord>& samples) {
    std::string text;
    text.reserve(samples.size() * 8);
    char line[16];
    for (const LinkRecord& s : samples) {
        std::snprintf(line, sizeof line, "\r\n%02X%02X%02X", s.x & 0xFF, s.y & 0xFF, s.port & 0xFF);
        text += line;
    }
    return text;
}

std::vector<LinkRecord> parseSampleLog(const std::string& bytes) {
    std::vector<LinkRecord> samples;
    std::size_t at = bytes.find('\n');  // the first line is dropped, whatever it holds
    while (at != std::string::npos && at < bytes.size()) {
        const std::size_t begin = at + 1;
        std::size_t end = bytes.find('\n', begin);
        at = end;
        if (end == std::string::npos) {
            end = bytes.size();
        }
        if (end - begin > kMaxLineChars + 1) {
            continue;  // over-long: no sample line is this long
        }
        LinkRecord r;
        if (parseLine(std::string_view(bytes).substr(begin, end - begin), r)) {
            samples.push_back(r);
        }
    }
    return samples;
}

std::optional<int> writeSampleLog(const LinkContext& context) {
    std::string bytes;
    int count = 0;
    {
        std::lock_guard g(context.lock);
        bytes = formatSampleLog(context.store.samples());
        count = context.store.sampleCount();
    }
    if (!writeAndClose(FilePtr(std::fopen(kSampleLogName, "wb")), bytes)) {
        return std::nullopt;
    }
    return count;
}

std::optional<int> loadSampleLog(const LinkContext& context) {
    // Taken like any file the link did not write: a FIFO or device under the
    // log's name fails at once, and so does a file larger than the store can
    // hold.
    const auto file = loadLocalFile(kSampleLogName, context.timing.sampleLogMaxBytes);
    if (!file) {
        return std::nullopt;
    }
    const std::vector<LinkRecord> samples = parseSampleLog(std::string(file->begin(), file->end()));
    std::lock_guard g(context.lock);
    RecordStore& store = context.store;
    const bool playback = store.mode.load() == static_cast<int>(StoreMode::Playback);
    store.clear();
    for (const LinkRecord& s : samples) {
        store.addSample(s);
    }
    if (playback) {
        store.cursor.store(store.firstSample());
    }
    return static_cast<int>(samples.size());
}

}  // namespace qlink
