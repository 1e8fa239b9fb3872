#include "Dll/SerialStreamDecoder.h"

namespace qlink {
namespace {

bool isMarkerByte(std::uint8_t c) {
    return (c & 0xF0) == 0x80;
}

}  // namespace

SerialStreamDecoder::SerialStreamDecoder() {
    m_batch.reserve(kSerialBatchBytes + 3);
}

SerialStep SerialStreamDecoder::feed(std::uint8_t c) {
    SerialStep step;
    // A marker is the same 0x8N byte twice in a row. Its first byte was
    // already taken as a coordinate; the restart below drops it with any
    // pending x.
    if (c == m_previous && isMarkerByte(c)) {
        step.marker = true;
        step.lampBits = c & 0x0F;
        ++m_markers;
        m_started = true;
        m_expectX = true;
    } else if (m_started) {
        if (m_expectX) {
            m_x = c;
            m_expectX = false;
        } else {
            m_batch.push_back(m_x);
            m_batch.push_back(c);
            m_batch.push_back(kSerialSampleTag);
            m_expectX = true;
        }
    }
    m_previous = c;
    return step;
}

void applyLampBits(int lampBits, std::array<int, 4>& state, std::array<int, 4>& changes) {
    for (std::size_t i = 0; i < state.size(); ++i) {
        const int on = (lampBits >> i) & 1;
        if (state[i] != on) {
            ++changes[i];
            state[i] = on;
        }
    }
}

}  // namespace qlink
