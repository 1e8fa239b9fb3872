#pragma once
// Many read requests handed to the USB worker in batches, for the analysis
// captures and the repeated reads.
//
// Each read request goes into the link's out buffer and, as a request
// record of the batch's kind, into the record store; the worker's parse of
// the batch's answers, which a slow box gives in later exchanges, adds the
// read results with the same kind. submit() hands the out buffer over and
// waits (the timing table's request wait). A group of words that would not
// fit the out buffer any more is preceded by an automatic submit, so no FS
// delay can overflow it.
// Caller's thread only; the store is touched under the link's lock.

#include <cstdint>

#include "Dll/UsbHandoff.h"

namespace qlink {

struct LinkContext;
class UsbBoxFeatures;

class CaptureBatch {
public:
    CaptureBatch(const LinkContext& context, UsbBoxFeatures& usb, int kind);

    // Makes room for `words` framed words, submitting what is queued when
    // they would not fit; false when that submit failed.
    bool reserveWords(int words);
    void addPolls(int polls);
    void addRead(std::uint32_t address, int space);
    // Hands the queued words to the worker; true when their answers came
    // whole and in order (or when nothing was queued). The out buffer is
    // empty afterwards either way.
    bool submit();
    // True while every batch so far came back whole: once one did not, its
    // results may be out of order with its reads, so the run cannot be trusted.
    bool whole() const { return !m_failed; }
    // A batch failed in a way that says the box is not answering at all: its
    // wait ran out without a word from the box, it could not be sent, or the
    // worker ended. Further batches would only wait as long again.
    bool boxGone() const { return m_boxGone; }

private:
    const LinkContext& m_context;
    UsbBoxFeatures& m_usb;
    int m_kind;
    int m_fsDelay;
    bool m_failed = false;
    bool m_boxGone = false;
};

}  // namespace qlink
