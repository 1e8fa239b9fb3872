#pragma once
// The serial box's byte stream: lamp marker pairs and x, y sample bytes.
//
// Pure and single-threaded: feed() takes one byte and says whether it was a
// marker; sample words (x, y, tag 0x1E) gather in a batch that is ready at
// 100 words. Bytes before the first marker pair are dropped; every marker
// pair restarts the x-y pairing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qlink {

constexpr std::size_t kSerialBatchBytes = 300;  // 100 sample words
constexpr std::uint8_t kSerialSampleTag = 0x1E;  // sample word of wire port 0

struct SerialStep {
    bool marker = false;
    int lampBits = 0;  // bits 0-3 of a marker byte
};

class SerialStreamDecoder {
public:
    SerialStreamDecoder();

    SerialStep feed(std::uint8_t c);
    bool batchReady() const { return m_batch.size() >= kSerialBatchBytes; }
    std::span<const std::uint8_t> batch() const { return m_batch; }
    void clearBatch() { m_batch.clear(); }
    int markerCount() const { return m_markers; }

private:
    int m_previous = 0xFF;
    bool m_started = false;
    bool m_expectX = true;
    std::uint8_t m_x = 0;
    int m_markers = 0;
    std::vector<std::uint8_t> m_batch;
};

// Sets lamp i to bit i of lampBits and counts each lamp that changed.
void applyLampBits(int lampBits, std::array<int, 4>& state, std::array<int, 4>& changes);

}  // namespace qlink
