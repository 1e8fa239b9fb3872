/*
 * Serves the four MIB calls. routeOf picks memory access, a TCP box command, or refusal from the
 * connect state, the transport kind and the MIB-enabled flag. On the memory path, resolve first
 * makes sure the box's layout is cached (loadLayout), then adds the object's offset from MibLayout
 * to the group base the box reported. Reads and writes then go word by word through the transport
 * in X memory. Each exported call holds a LinkStall admission for its whole run, so the stall
 * probe never shares the transport with it.
 */
#include "Dll/MibAccess.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Dll/HexText.h"
#include "Dll/LinkModule.h"
#include "Dll/MibLayout.h"
#include "Dll/TcpBoxFeatures.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

// One word is 24 bits, written as three bytes of two hex digits each.
constexpr int kWordDigits = 6;
// The highest 24-bit address; an object whose last word would lie above it is refused.
constexpr std::uint32_t kHighestAddress = 0xFFFFFF;
// Sizes of the caller's output buffers; the texts written are cut to these.
constexpr std::size_t kDescRoom = 100;
constexpr std::size_t kDriverRoom = 80;
constexpr std::size_t kTcpValueRoom = 9;  // "%06x" of 32 bits and the terminator

enum class Route { Refused, Memory, TcpCommand };

// USB with the flag off has no other way to the object, while TCP with the flag off asks the box
// to resolve it.
Route routeOf(LinkModule& m) {
    if (!m.connected().load() || m.transport() == nullptr || m.link() == nullptr) {
        return Route::Refused;
    }
    switch (m.link()->transport) {
        case kTransportUsb:
            return m.mibEnabled() ? Route::Memory : Route::Refused;
        case kTransportTcp:
            return m.mibEnabled() ? Route::Memory : Route::TcpCommand;
        default:
            // The serial link only streams samples and a connect without a
            // transport has nobody to answer: nothing was read or written.
            return Route::Refused;
    }
}

bool readWord(LinkModule& m, int port, std::uint32_t address, std::uint32_t& value) {
    return m.transport()->readMemory(port, address, kSpaceX, value);
}

// Checks the box's layout and keeps its group bases; 1 when usable.
int loadLayout(LinkModule& m, int port) {
    // A cache already loaded is used without reading the box again, until a connect resets it.
    MibLayoutCache& cache = m.mibLayout();
    if (cache.loaded) {
        return 1;
    }
    // A read that fails and a header that differs both give -1; the caller cannot tell them apart.
    std::uint32_t header = 0;
    if (!readWord(m, port, kMibBase, header) || header != kMibHeaderWord) {
        qplat::trace(qplat::TraceLevel::Warn, "MIB: layout header missing or not 000600");
        return -1;
    }
    // The table is filled into a local copy, so a load that stops part way leaves the cache
    // unloaded and the next call starts over.
    MibLayoutCache fresh;
    for (int i = 0; i < kMibGroupTableWords; ++i) {
        if (!readWord(m, port, kMibBase + 1 + static_cast<std::uint32_t>(i), fresh.words[static_cast<std::size_t>(i)])) {
            qplat::trace(qplat::TraceLevel::Warn, "MIB: group base table could not be read");
            return 0;
        }
    }
    std::uint32_t endMark = 0;
    if (!readWord(m, port, kMibEndMarkAddress, endMark) || endMark != kMibEndMarkWord) {
        qplat::trace(qplat::TraceLevel::Warn, "MIB: layout end mark missing or not EAEAEA");
        return -2;
    }
    // Only here, with header, base table and end mark all checked, does the cache take the new
    // bases.
    fresh.loaded = true;
    cache = fresh;
    return 1;
}

struct Resolved {
    int code = 0;  // 1 usable, else the result to give
    std::uint32_t address = 0;
    int size = 0;
};

Resolved resolve(LinkModule& m, int port, int group, int table, int index, int param) {
    Resolved r;
    r.code = loadLayout(m, port);
    if (r.code <= 0) {
        return r;
    }
    const auto loc = locateMibObject(group, table, index, param);
    // Computed in 64 bits so that a large base plus offset cannot wrap; with no location the value
    // is unused.
    const std::uint64_t first = loc ? std::uint64_t{m.mibLayout().groupBase(group)} + loc->offset : 0;
    // The object's last word must also fit: a base of 0xFFFFF0 plus a 512-word object fails even
    // when its first word fits.
    if (!loc || first + static_cast<std::uint64_t>(loc->size) - 1 > kHighestAddress) {
        r.code = 0;  // outside the layout or past the top of memory
        return r;
    }
    r.address = static_cast<std::uint32_t>(first);
    r.size = loc->size;
    return r;
}

int readMibFromMemory(LinkModule& m, int port, int group, int table, int index, int param, char* out) {
    const Resolved r = resolve(m, port, group, table, index, param);
    if (r.code <= 0) {
        return r.code;
    }
    std::string text;
    // The output must hold size * 6 digits and a terminator; a 512-word parameter needs 3073
    // bytes.
    text.reserve(static_cast<std::size_t>(r.size) * kWordDigits);
    for (int k = 0; k < r.size; ++k) {
        std::uint32_t v = 0;
        // A missing word would shift every later word of the text: the
        // caller gets nothing rather than a value that looks whole.
        if (!readWord(m, port, r.address + static_cast<std::uint32_t>(k), v)) {
            qplat::trace(qplat::TraceLevel::Warn, "MIB: word read failed inside an object");
            return 0;
        }
        char word[8];
        // Only the low 24 bits of each word are shown; 0x123456 becomes "123456".
        std::snprintf(word, sizeof word, "%02X%02X%02X", (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        text += word;
    }
    // Out is written only after every word was read, so a failure leaves it as it was.
    std::memcpy(out, text.c_str(), text.size() + 1);
    if (qplat::traceEnabled(qplat::TraceLevel::Io)) {
        qplat::trace(qplat::TraceLevel::Io, text);
    }
    return 1;
}

int writeMibToMemory(LinkModule& m, int port, int group, int table, int index, int param, const char* value) {
    const Resolved r = resolve(m, port, group, table, index, param);
    if (r.code <= 0) {
        return r.code;
    }
    const std::size_t length = std::strlen(value);
    // Too long for the parameter is -3: a one-word parameter and "1234567" give -3 before the
    // whole-word rule is checked.
    if (length > static_cast<std::size_t>(r.size) * kWordDigits) {
        return -3;
    }
    // A text of up to six digits goes out as one word; a longer one must be whole 6-digit words
    // ("000001000002" makes two words, 8 digits give -4).
    if (length > kWordDigits && length % kWordDigits != 0) {
        return -4;
    }
    // Every piece is checked before the first write, so a bad text changes nothing.
    const std::size_t pieceLength = length <= kWordDigits ? length : kWordDigits;
    std::vector<std::uint32_t> words;
    for (std::size_t at = 0; at < length; at += pieceLength) {
        // Blanks before the digits, as WriteMemory takes them (the per-tone
        // plots write the segment number as " 3").
        std::size_t blanks = 0;
        while (blanks < pieceLength && value[at + blanks] == ' ') {
            ++blanks;
        }
        const auto word = hexValue(std::string_view(value + at + blanks, pieceLength - blanks));
        if (!word) {
            return 0;
        }
        words.push_back(*word);
    }
    // An empty text makes no pieces and so writes nothing.
    if (words.empty()) {
        return 0;
    }
    // Words are written in order; when one write fails, the words already written stay in the box.
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (!m.transport()->writeMemory(port, r.address + static_cast<std::uint32_t>(k), words[k], kSpaceX)) {
            qplat::trace(qplat::TraceLevel::Warn, "MIB: word write failed inside an object");
            return 0;
        }
    }
    return 1;
}

}  // namespace

int readMib(const LinkCall& call, int port, int group, int table, int index, int param, int interval, char* out) {
    LinkModule& m = call.module();
    // The admission is taken before anything else and held until return; while the box is stalled
    // it is refused and the call gives 0 at once.
    const LinkStall::Admission admitted(m.stall());
    if (!admitted || out == nullptr) {
        return 0;
    }
    switch (routeOf(m)) {
        case Route::Memory:
            return readMibFromMemory(m, port, group, table, index, param, out);
        case Route::TcpCommand: {
            TcpBoxFeatures* tcp = m.tcpFeatures();
            const auto v = tcp != nullptr ? tcp->readMib(port, group, table, index, param, interval) : std::nullopt;
            if (!v) {
                return 0;
            }
            // Nine bytes hold the box's value as at least six lower-case digits and the
            // terminator.
            std::snprintf(out, kTcpValueRoom, "%06x", static_cast<unsigned>(*v));
            return 1;
        }
        case Route::Refused:
            break;
    }
    return 0;
}

int writeMib(const LinkCall& call, int port, int group, int table, int index, int param, const char* value) {
    LinkModule& m = call.module();
    const LinkStall::Admission admitted(m.stall());
    if (!admitted || value == nullptr) {
        return 0;
    }
    switch (routeOf(m)) {
        case Route::Memory:
            return writeMibToMemory(m, port, group, table, index, param, value);
        case Route::TcpCommand: {
            TcpBoxFeatures* tcp = m.tcpFeatures();
            std::uint32_t v = 0;
            // A value that does not fit the command's 32 bits would go out cut.
            if (tcp == nullptr || !parseHex32(value, v)) {
                return 0;
            }
            return tcp->writeMib(port, group, table, index, param, static_cast<std::int32_t>(v)) ? 1 : 0;
        }
        case Route::Refused:
            break;
    }
    return 0;
}

int descMib(const LinkCall& call, int port, int group, int table, int index, int param, char* out) {
    LinkModule& m = call.module();
    const LinkStall::Admission admitted(m.stall());
    // Descriptions are given only for USB with the flag on; every other route gives 0 and leaves
    // out untouched.
    if (!admitted || out == nullptr || routeOf(m) != Route::Memory || m.link()->transport != kTransportUsb) {
        return 0;
    }
    const Resolved r = resolve(m, port, group, table, index, param);
    if (r.code <= 0) {
        return r.code;
    }
    char address[16];
    std::snprintf(address, sizeof address, "%x", static_cast<unsigned>(r.address));
    std::snprintf(out, kDescRoom, "Port=%i,Group=%i,Table=%i,Index=%i,Param=%i,Addr=%s,Size=%i", port, group, table,
                  index, param, address, r.size);
    return 1;
}

// Takes no admission and touches no transport: the text is made only from constants.
int descDriver(char* out) {
    if (out == nullptr) {
        return 0;
    }
    char endMark[16];
    std::snprintf(endMark, sizeof endMark, "%06x", static_cast<unsigned>(kMibEndMarkAddress));
    char version[16];
    std::snprintf(version, sizeof version, "%06X", static_cast<unsigned>(kMibHeaderWord));
    const std::string text = std::string("Driver verion=") + "1.71" + ", MIB version=" + version +
                             ", Parsing FW version=" + ",EndMark Addr=" + endMark;
    // Cut to the 80-byte room, always terminated.
    const std::size_t n = std::min(text.size(), kDriverRoom - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return 1;
}

}  // namespace qlink
