/*
 * Collects the read results of one capture kind from the record store under the link's lock. It
 * formats them as pairs of hex words and writes the text in one go through writeAndClose. The lock
 * is released before the file is opened, so no disk I/O happens while it is held.
 */
#include "Dll/CaptureLogFile.h"

#include <cstdio>
#include <vector>

#include "Dll/LinkContext.h"

namespace qlink {

bool writeAndClose(FilePtr file, const std::string& bytes) {
    if (file == nullptr) {
        return false;
    }
    // fclose runs even after a short write; release() keeps FilePtr from closing the file a second
    // time.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    return std::fclose(file.release()) == 0 && written;
}

std::string formatCaptureLog(std::span<const Bytes3> words) {
    std::string text;
    text.reserve(words.size() / 2 * 16);
    char pair[32];
    // The bound i + 1 < size stops before an unpaired word, so 5 words give 2 pairs.
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        const Bytes3& a = words[i];
        const Bytes3& b = words[i + 1];
        // The byte at index 2 prints first: {0x01, 0x02, 0x03} becomes "030201".
        std::snprintf(pair, sizeof pair, "\r\n%02x%02x%02x\r\n%02x%02x%02x", a[2], a[1], a[0], b[2], b[1], b[0]);
        text += pair;
    }
    return text;
}

std::optional<int> writeCaptureLog(const LinkContext& context, int kind, const std::string& path) {
    std::vector<Bytes3> words;
    {
        std::lock_guard g(context.lock);
        for (const LinkRecord& r : context.store.records()) {
            if (r.type == kRecReadResult && r.kind == kind) {
                words.push_back(r.data);
            }
        }
    }
    if (!writeAndClose(FilePtr(std::fopen(path.c_str(), "wb")), formatCaptureLog(words))) {
        return std::nullopt;
    }
    // The count includes an unpaired last word that was not written.
    return static_cast<int>(words.size());
}

}  // namespace qlink
