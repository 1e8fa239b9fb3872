#pragma once
// Helpers of the display tests: a connected link module whose transport does
// nothing, and sample words and lamps fed into the link the way the serial
// reader and the USB worker do (parse under the module's lock).

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Dll/LinkModule.h"
#include "Dll/ReplyParser.h"
#include "Dll/SampleRender.h"
#include "platform/Tick.h"

namespace displaytest {

// Stands in for a streaming transport: opens, and answers no request.
struct StreamTransport final : qlink::LinkTransport {
    bool open() override { return true; }
    bool start() override { return true; }
    void stop() override {}
    bool close() override { return true; }
    bool readMemory(int, std::uint32_t, int, std::uint32_t&) override { return false; }
    bool writeMemory(int, std::uint32_t, std::uint32_t, int) override { return false; }
};

inline void useStreamTransport(qlink::LinkModule& m) {
    m.timing().connectSettleMs = 0;
    m.timing().disconnectSettleMs = 0;
    m.timing().requestWaitMs = 0;
    m.setTransportFactory([](const qlink::LinkContext&, int) { return std::make_unique<StreamTransport>(); });
}

// The reply word of a sample that the display shows at (x, y) on a wire port.
inline void appendSampleWord(std::vector<std::uint8_t>& out, int x, int y, int port) {
    out.push_back(static_cast<std::uint8_t>((x - 0x80) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((0x80 - y) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(((port & 3) << 5) | 0x1E));
}

inline void feedWords(qlink::LinkModule& m, const std::vector<std::uint8_t>& words) {
    std::lock_guard g(m.lock());
    qlink::parseReply(words, 0, {*m.store(), m.link()->ring, m.parser(), qplat::tick32()});
}

inline void feedSamples(qlink::LinkModule& m, const std::vector<qlink::SampleDot>& dots) {
    std::vector<std::uint8_t> words;
    for (const auto& d : dots) {
        appendSampleWord(words, d.x, d.y, d.port);
    }
    feedWords(m, words);
}

// A lamp marker as the serial reader applies it: every lamp that changes
// counts one change.
inline void applyLampBits(qlink::LinkModule& m, int bits) {
    std::lock_guard g(m.lock());
    for (std::size_t i = 0; i < 4; ++i) {
        const int on = (bits >> i) & 1;
        if (on != m.link()->lampState[i]) {
            ++m.link()->lampChanges[i];
            m.link()->lampState[i] = on;
        }
    }
}

}  // namespace displaytest
