#include "Dll/DumpMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "Dll/CaptureBatch.h"
#include "Dll/CaptureLogFile.h"
#include "Dll/HexText.h"
#include "Dll/LinkCall.h"
#include "Dll/LinkContext.h"
#include "Dll/LinkTransport.h"
#include "Dll/TransportCodes.h"
#include "Dll/UsbBoxFeatures.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

constexpr std::uint32_t kTopAddress = 0xFFFFFF;
constexpr int kRepeatPolls = 16;
constexpr int kRepeatsPerBatch = 32;
// Times a dump reads the same words again, with nothing vouched between,
// before it gives up on a link that keeps falling behind.
constexpr int kMostRereads = 8;

// One word of the dump in its format; empty for formats that write nothing.
std::string formatWord(std::uint32_t value, int format, bool mostSignificantFirst) {
    char text[16];
    switch (format) {
        case 0: {
            const char lo = static_cast<char>(value & 0xFF);
            const char mid = static_cast<char>((value >> 8) & 0xFF);
            const char hi = static_cast<char>((value >> 16) & 0xFF);
            return mostSignificantFirst ? std::string{hi, mid, lo} : std::string{lo, mid, hi};
        }
        case 1:
            std::snprintf(text, sizeof text, "%08u\r\n", static_cast<unsigned>(value));
            return text;
        case 2:
            if ((value & 0x800000) != 0) {
                std::snprintf(text, sizeof text, "-%08u\r\n", static_cast<unsigned>((value ^ kTopAddress) + 1));
            } else {
                std::snprintf(text, sizeof text, "%08u\r\n", static_cast<unsigned>(value));
            }
            return text;
        default:
            return {};
    }
}

}  // namespace

int dumpMemory(const LinkCall& call, int port, int space, const char* startText, int count, const char* path,
               int format) {
    const LinkContext* context = call.context();
    LinkTransport* transport = call.transport();
    std::uint32_t start = 0;
    if (context == nullptr || transport == nullptr || !context->box.connected().load() || path == nullptr ||
        !parseHex24(startText, start)) {
        return 0;
    }
    // While the box is stalled the dump fails as its first read would: the
    // file is replaced, nothing is sent.
    const LinkStall::Admission admitted(context->stall);
    FilePtr file(std::fopen(path, "wb"));
    if (file == nullptr) {
        char text[512];
        std::snprintf(text, sizeof text, "Open log file fail, file at %s", path);
        context->box.showBox(text);
        return 0;
    }
    const bool tcp = context->link.transport == kTransportTcp;
    bool ok = static_cast<bool>(admitted);
    // Words are kept for good only once the link vouches for them (over TCP,
    // a link that fell a reply behind hands out each word's neighbour): the
    // first `keptWords` words, `kept` bytes of `bytes`; the rest wait.
    std::string bytes;
    std::size_t kept = 0;
    int keptWords = 0;
    int n = 0;        // words read, kept or waiting
    int rereads = 0;  // since a word was last kept
    auto keep = [&] {
        kept = bytes.size();
        keptWords = n;
        rereads = 0;
    };
    // The link found itself behind: back to the last word it vouched for.
    auto readAgain = [&] {
        bytes.resize(kept);
        n = keptWords;
        return ++rereads <= kMostRereads;
    };
    while (ok) {
        if (n >= count || start + static_cast<std::uint32_t>(n) > kTopAddress) {
            if (n == keptWords || transport->confirmInStep()) {
                keep();
                break;
            }
            ok = transport->failedOutOfStep() && readAgain();
            continue;
        }
        std::uint32_t value = 0;
        if (!transport->readMemory(port, start + static_cast<std::uint32_t>(n), space, value)) {
            if (transport->failedOutOfStep()) {
                ok = readAgain();
                continue;
            }
            // A refusal leaves the link in step: the words before it stay
            // once the link vouches for them.
            if (n != keptWords && transport->confirmInStep()) {
                keep();
            }
            ok = false;
            break;
        }
        bytes += formatWord(value, format, tcp);
        ++n;
        if (transport->unvouchedReplies() == 0) {
            keep();
        }
    }
    bytes.resize(kept);
    if (!writeAndClose(std::move(file), bytes)) {
        qplat::trace(qplat::TraceLevel::Warn, std::string("dump: writing ") + path + " failed");
        return 0;
    }
    return ok ? 1 : 0;
}

int dumpMemoryWithCount(const LinkCall& call, int count, const char* first, int firstSpace, const char* second,
                        int secondSpace) {
    const LinkContext* context = call.context();
    LinkTransport* transport = call.transport();
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    if (first == nullptr || !parseHex24(first, a)) {
        return 0;
    }
    const bool two = second != nullptr && std::strcmp(second, "NULL") != 0;
    if (two && !parseHex24(second, b)) {
        return 0;
    }
    if (context == nullptr || transport == nullptr) {
        return 0;
    }
    UsbBoxFeatures* usb = transport->usbFeatures();
    const LinkStall::Admission admitted(context->stall);
    if (!admitted || usb == nullptr || !context->box.connected().load() || !usb->workerRunning()) {
        return 0;
    }
    {
        std::lock_guard g(context->lock);
        context->store.clearRequests();
    }
    CaptureBatch batch(*context, *usb, kKindRepeatRead);
    const int wordsPerRepeat = (two ? 2 : 1) * (2 + kRepeatPolls);
    bool answered = true;
    for (int i = 0; i < count; ++i) {
        if (!batch.reserveWords(wordsPerRepeat)) {
            answered = false;
            break;
        }
        batch.addRead(a, firstSpace);
        batch.addPolls(kRepeatPolls);
        if (two) {
            batch.addRead(b, secondSpace);
            batch.addPolls(kRepeatPolls);
        }
        if ((i + 1) % kRepeatsPerBatch == 0 && !batch.submit()) {
            answered = false;
            break;
        }
    }
    // A batch that failed ends the run: its result is 0 whatever follows.
    answered = answered && batch.submit() && batch.whole();
    if (!writeCaptureLog(*context, kKindRepeatRead, kRepeatReadLogName)) {
        return 0;
    }
    return answered ? 1 : 0;
}

}  // namespace qlink
