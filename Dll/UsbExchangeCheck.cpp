#include "Dll/UsbExchangeCheck.h"

namespace qlink {

ExchangeCheck checkExchange(std::span<const std::uint8_t> reply, const OutBuffer& sent) {
    ExchangeCheck c;
    const bool request = sent.reads + sent.writes > 0;
    bool highWaiting = false;
    int highPort = 0;
    for (std::size_t i = 0; i + 3 <= reply.size(); i += 3) {
        const std::size_t slot = i / 3;
        const ReplyWord w = decodeWord(reply[i], reply[i + 1], reply[i + 2]);
        if (w.kind == ReplyKind::Sample || w.kind == ReplyKind::Nothing) {
            continue;
        }
        c.anyAnswer = true;
        c.lastAnswerSlot = slot;
        const bool ours = request && slot >= sent.firstAnswerSlot && ((sent.requestPorts >> w.port) & 1) != 0;
        if (highWaiting && w.kind != ReplyKind::ReadLow) {
            ++c.strays;  // a high word whose low word never followed
            highWaiting = false;
        }
        if (!ours || w.kind == ReplyKind::Undefined) {
            ++c.strays;
            continue;
        }
        switch (w.kind) {
            case ReplyKind::ReadHigh:
                highWaiting = true;
                highPort = w.port;
                break;
            case ReplyKind::ReadLow:
                if (!highWaiting || highPort != w.port) {
                    ++c.strays;
                } else {
                    ++c.results;
                }
                highWaiting = false;
                break;
            case ReplyKind::WriteAck:
                ++c.acks;
                break;
            default:
                break;
        }
    }
    if (highWaiting) {
        ++c.strays;  // cut off by the end of the exchange: its low word comes in another
    }
    // More answers than requests: the extra ones answer some other request.
    if (c.results > sent.reads) {
        c.strays += c.results - sent.reads;
    }
    if (c.acks > sent.writes) {
        c.strays += c.acks - sent.writes;
    }
    return c;
}

}  // namespace qlink
