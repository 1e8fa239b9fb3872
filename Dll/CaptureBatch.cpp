#include "Dll/CaptureBatch.h"

#include "Dll/LinkModule.h"
#include "Dll/UsbBoxFeatures.h"

namespace qlink {

CaptureBatch::CaptureBatch(LinkModule& module, UsbBoxFeatures& usb, int kind)
    : m_module(module), m_usb(usb), m_kind(kind), m_fsDelay(module.fsDelay()) {
    BoxLink* link = m_module.link();
    if (link != nullptr) {
        link->out.clear();
    }
}

bool CaptureBatch::reserveWords(int words) {
    BoxLink* link = m_module.link();
    if (link == nullptr) {
        return false;
    }
    const std::size_t need = framedWordBytes(m_fsDelay) * static_cast<std::size_t>(words < 0 ? 0 : words);
    if (need <= kOutBufferSize - link->out.fill) {
        return true;
    }
    return submit();
}

void CaptureBatch::addPolls(int polls) {
    BoxLink* link = m_module.link();
    if (link != nullptr) {
        appendPollBlock(link->out, 3 * polls, m_module.pollCounter(), m_fsDelay);
    }
}

void CaptureBatch::addRead(std::uint32_t address, int space) {
    BoxLink* link = m_module.link();
    RecordStore* store = m_module.store();
    if (link == nullptr || store == nullptr) {
        return;
    }
    // Captures and repeated reads go out on wire port 0.
    const LinkRecord request = LinkRecord::request(kRecReadRequest, address, 0, space, 0);
    appendRecordWords(link->out, request, m_module.pollCounter(), m_fsDelay);
    std::lock_guard g(m_module.lock());
    store->add(request, m_kind);
}

bool CaptureBatch::submit() {
    BoxLink* link = m_module.link();
    if (link == nullptr) {
        return false;
    }
    if (link->out.fill == 0) {
        return true;
    }
    link->currentKind.store(m_kind);
    const UsbAnswer answer = m_usb.submitAndWait();
    link->out.clear();
    if (answer.answered()) {
        return true;
    }
    m_failed = true;
    m_boxGone = m_boxGone || answer.outcome == UsbOutcome::NotSent || answer.outcome == UsbOutcome::WorkerEnded ||
                (answer.outcome == UsbOutcome::TimedOut && !answer.heardBox);
    return false;
}

}  // namespace qlink
