/*
 * Reads and writes the four view-window words at fixed addresses in space 0x40, converting between
 * the settings window's texts and memory words. StepOffset steps offset texts in 24-bit signed
 * arithmetic for the arrow keys. Reads and writes go through kAddresses in the same order, so
 * index i always refers to the same word in targets and words.
 */
#include "UI/core/desk/ViewWindowWords.h"

#include "UI/core/base/Conversions.h"

#include <array>
#include <cstdio>

namespace qdesk {
namespace {

constexpr int kSpaceX = 0x40;
constexpr std::array<const char*, 4> kAddresses = {"000600", "000601", "000602", "000603"};
constexpr std::int64_t kPositiveLimit = 0x800000;
constexpr std::int64_t kNegativeLimit = -0x7FFFFF;

}  // namespace

ViewWindowPort viewWindowPort(const std::string& text) {
    const Converted<std::int32_t> port = tryToLong(text);
    if (!port.ok()) {
        // Text that is not numeric falls back to port 1 with replaced set, so the caller can show
        // the corrected value.
        return {1, true};
    }
    return {port.value, false};
}

std::optional<ViewWindowValues> ReadViewWinWords(DeskModule& module, int port, ViewWindowValues* partial) {
    ViewWindowValues values;
    std::array<std::string*, 4> targets = {&values.bin, &values.scale, &values.offsetX, &values.offsetY};
    for (std::size_t i = 0; i < kAddresses.size(); ++i) {
        // Each read gets a fresh six-blank buffer for ReadMemory to fill.
        std::string word(6, ' ');
        const int r = requireLinkValue(module.link.ReadMemory(port, kAddresses[i], word, kSpaceX));
        // A zero result stops at that address. The words read so far go to partial, and the later
        // ones stay empty.
        if (r == 0) {
            if (partial != nullptr) {
                *partial = values;
            }
            return std::nullopt;
        }
        // Indices 0 and 1 (bin and scale) are turned from hexadecimal into decimal text, and a
        // reply that is not hexadecimal throws. The offsets are kept as read.
        if (i < 2) {
            const Converted<std::int32_t> v = tryHexToLong(word);
            if (!v.ok()) {
                throw DeskError(ErrorNumber::TypeMismatch, "ReadMemory gave \"" + word + "\"");
            }
            *targets[i] = std::to_string(v.value);
        } else {
            *targets[i] = word;
        }
    }
    return values;
}

void WriteViewWinWords(DeskModule& module, int port, const ViewWindowValues& values) {
    // Every text is converted before the first write, so a bad one writes nothing.
    const std::array<std::string, 4> words = {upperHexText(ToLong(values.bin)), upperHexText(ToLong(values.scale)),
                                              upperHexText(ToLong("&H" + values.offsetX)),
                                              upperHexText(ToLong("&H" + values.offsetY))};
    for (std::size_t i = 0; i < kAddresses.size(); ++i) {
        // A refused write throws, and the addresses before it stay written.
        if (requireLinkValue(module.link.WriteMemory(port, kAddresses[i], words[i], kSpaceX)) == 0) {
            throw DeskError(ErrorNumber::DeviceIo, "The box did not take the display word at " +
                                                       std::string(kAddresses[i]) +
                                                       "; the words after it were not written");
        }
    }
}

std::optional<std::string> StepOffset(const std::string& text, const std::string& step, bool add) {
    const Converted<std::int32_t> stepValue = tryHexToLong(step);
    if (!stepValue.ok()) {
        return std::nullopt;
    }
    // Seven or more characters give "0" before any parsing. Shorter texts are left-padded with
    // zeros, so "FF" becomes "0000FF".
    if (text.size() >= 7) {
        return std::string("0");
    }
    const std::string padded = std::string(6 - text.size(), '0') + text;
    const Converted<std::int32_t> raw = tryHexToLong(padded);
    if (!raw.ok()) {
        return std::nullopt;
    }
    const std::int64_t a = stepValue.value;
    std::int64_t b = raw.value;
    // Texts above "800000" stand for negative 24-bit numbers; "800000" itself
    // counts as +0x800000, the top of the range the sums stop at.
    if (padded > "800000") {
        b -= 0x1000000;
    }
    std::int64_t result = 0;
    if (add) {
        // Adding clamps at +0x800000: 0x7FFFF0 plus step 0x20 gives 0x800000. Subtracting clamps
        // at -0x7FFFFF: -0x7FFFF0 minus 0x20 gives -0x7FFFFF.
        result = b > kPositiveLimit - a ? kPositiveLimit : b + a;
    } else {
        result = -b > kPositiveLimit - a ? kNegativeLimit : b - a;
    }
    std::string hex = upperHexText(result);
    // When upperHexText gives more than six digits, only the last six are kept.
    if (hex.size() > 6) {
        hex = hex.substr(hex.size() - 6);
    }
    return hex;
}

}  // namespace qdesk
