#include "Dll/DumpMemory.h"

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

int dumpMemory(const LinkCall& call, int port, int space, const char* start, int count, const char* path, int format) {
    const LinkContext* context = call.context();
    LinkTransport* transport = call.transport();
    std::uint32_t address = 0;
    if (context == nullptr || transport == nullptr || !context->box.connected().load() || path == nullptr ||
        !parseHex24(start, address)) {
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
    std::string bytes;
    std::size_t lastWord = 0;  // where the last word read begins in `bytes`
    for (int n = 0; ok && n < count && address <= kTopAddress; ++n, ++address) {
        std::uint32_t value = 0;
        if (!transport->readMemory(port, address, space, value)) {
            ok = false;
            if (transport->failedOutOfStep()) {
                // The word before the failure may have been another request's
                // answer: the file keeps only words the link can vouch for.
                bytes.resize(lastWord);
            }
            break;
        }
        lastWord = bytes.size();
        bytes += formatWord(value, format, tcp);
    }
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
