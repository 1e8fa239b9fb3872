#include "Dll/Capture.h"

#include <array>

#include "Dll/CaptureBatch.h"
#include "Dll/CaptureLogFile.h"
#include "Dll/LinkContext.h"
#include "Dll/UsbBoxFeatures.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

constexpr std::array<CaptureKind, 10> kKinds = {{
    {"NoiseFloor.log", 0x1000, 512, kSpaceY},
    {"ChannelResp.log", 0x1200, 512, kSpaceY},
    {"ReverbNoCpNoise.log", 0x1400, 512, kSpaceY},
    {"ReverbCpNoise.log", 0x1600, 512, kSpaceY},
    {"MedleyNoise.log", 0x1800, 512, kSpaceY},
    {"FFTout.log", 0x1C00, 512, kSpaceY},
    {"RxFiFo.log", 0x1A00, 512, kSpaceY},
    {"Ftbuf.log", 0x1800, 2048, kSpaceX},
    {"tbuf2.log", 0x1000, 2048, kSpaceX},
    {"ChannelPhase.log", 0x1E00, 512, kSpaceY},
}};

constexpr int kPollsAround = 10;     // polls before and after each read give the box slots to answer
constexpr int kReadsPerBatch = 16;   // one USB exchange carries this many reads
constexpr int kWordsPerRead = 2 * kPollsAround + 2;

enum class Attempt { Whole, NotWhole, BoxGone };

// Queues and submits one attempt. A batch that came back other than whole
// spoils the attempt, but the rest is still read, so its log holds all that
// came; only a box that is not answering at all ends it early.
Attempt captureOnce(const LinkContext& context, UsbBoxFeatures& usb, int kind, const CaptureKind& k) {
    {
        std::lock_guard g(context.lock);
        context.store.clearRequests();
    }
    CaptureBatch batch(context, usb, kind);
    for (int i = 0; i < k.words && !batch.boxGone(); ++i) {
        batch.reserveWords(kWordsPerRead);
        batch.addPolls(kPollsAround);
        batch.addRead(k.start + static_cast<std::uint32_t>(i), k.space);
        batch.addPolls(kPollsAround);
        if ((i + 1) % kReadsPerBatch == 0) {
            batch.submit();
        }
    }
    if (!batch.boxGone()) {
        batch.submit();
    }
    if (batch.boxGone()) {
        return Attempt::BoxGone;
    }
    return batch.whole() ? Attempt::Whole : Attempt::NotWhole;
}

}  // namespace

const CaptureKind* captureKind(int kind) {
    if (kind < 1 || kind > static_cast<int>(kKinds.size())) {
        return nullptr;
    }
    return &kKinds[static_cast<std::size_t>(kind - 1)];
}

int runAnalysisCapture(const LinkContext& context, UsbBoxFeatures* usb, int kind) {
    const CaptureKind* k = captureKind(kind);
    if (k == nullptr || usb == nullptr || !context.box.connected().load()) {
        return 0;
    }
    const int attempts = context.timing.captureAttempts;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        // Without the worker nothing can answer: repeating would only wait.
        if (!usb->workerRunning()) {
            return 0;
        }
        const Attempt result = captureOnce(context, *usb, kind, *k);
        const std::optional<int> count = writeCaptureLog(context, kind, k->file);
        if (!count) {
            qplat::trace(qplat::TraceLevel::Warn, std::string("capture: cannot write ") + k->file);
            return 0;
        }
        if (result == Attempt::Whole && *count == k->words) {
            return attempt;
        }
        if (result == Attempt::BoxGone) {
            // Another attempt would only wait as long again.
            qplat::trace(qplat::TraceLevel::Warn, "capture: the box does not answer");
            return 0;
        }
        qplat::trace(qplat::TraceLevel::Debug, "capture: attempt " + std::to_string(attempt) + " of kind " +
                                                   std::to_string(kind) + " brought " + std::to_string(*count) +
                                                   " of " + std::to_string(k->words) + " words");
    }
    return 0;
}

}  // namespace qlink
