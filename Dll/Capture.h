#pragma once
// The analysis capture of QBAction code 5: a fixed block of words per kind
// read over USB in batches into the record store and written to the kind's
// capture log in the current folder, again until one attempt came back whole.
//
// Bounded: with no running USB worker it fails at once (0); a batch that the
// box left unanswered for its whole wait, without a word, ends it with 0
// (and, like every such request, marks the stall, so the next call fails at
// once instead of waiting again);
// otherwise it gives up after the timing table's captureAttempts and returns
// 0. A slow box's late answers, whole and in order, count like prompt ones.
// On success it returns the number of attempts. Every attempt replaces the log.
// Recorded samples are kept. Caller's thread; it waits on each batch.

#include <cstdint>

namespace qlink {

struct LinkContext;
class UsbBoxFeatures;

struct CaptureKind {
    const char* file;     // the capture log, in the current folder
    std::uint32_t start;  // first word
    int words;
    int space;
};

// The table entry of kind 1-10; null for any other kind.
const CaptureKind* captureKind(int kind);

// `usb` is the transport's USB features, null where it has none.
int runAnalysisCapture(const LinkContext& context, UsbBoxFeatures* usb, int kind);

}  // namespace qlink
