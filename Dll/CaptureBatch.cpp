#include "Dll/CaptureBatch.h"

#include "Dll/LinkContext.h"
#include "Dll/UsbBoxFeatures.h"

namespace qlink {

CaptureBatch::CaptureBatch(const LinkContext& context, UsbBoxFeatures& usb, int kind)
    : m_context(context), m_usb(usb), m_kind(kind), m_fsDelay(context.box.fsDelay()) {
    m_context.link.out.clear();
}

bool CaptureBatch::reserveWords(int words) {
    const std::size_t need = framedWordBytes(m_fsDelay) * static_cast<std::size_t>(words < 0 ? 0 : words);
    if (need <= kOutBufferSize - m_context.link.out.fill) {
        return true;
    }
    return submit();
}

void CaptureBatch::addPolls(int polls) {
    appendPollBlock(m_context.link.out, 3 * polls, m_context.pollCounter, m_fsDelay);
}

void CaptureBatch::addRead(std::uint32_t address, int space) {
    // Captures and repeated reads go out on wire port 0.
    const LinkRecord request = LinkRecord::request(kRecReadRequest, address, 0, space, 0);
    appendRecordWords(m_context.link.out, request, m_context.pollCounter, m_fsDelay);
    std::lock_guard g(m_context.lock);
    m_context.store.add(request, m_kind);
}

bool CaptureBatch::submit() {
    BoxLink& link = m_context.link;
    if (link.out.fill == 0) {
        return true;
    }
    link.currentKind.store(m_kind);
    // The transport tells the stall watch how the batch ended, as it does
    // for every request: a box that stopped mid-capture costs this one wait.
    const UsbAnswer answer = m_usb.submitAndWait();
    link.out.clear();
    if (answer.answered()) {
        return true;
    }
    m_failed = true;
    m_boxGone = m_boxGone || answer.outcome == UsbOutcome::NotSent || answer.outcome == UsbOutcome::WorkerEnded ||
                (answer.outcome == UsbOutcome::TimedOut && !answer.heardBox);
    return false;
}

}  // namespace qlink
