/*
 * Builds and checks Modbus RTU frames: a bitwise CRC-16 over bytes, an eight-byte
 * write-single-coil request ending in that CRC, and a test that a frame's last two bytes carry the
 * CRC of the rest.
 */
#include "UI/core/tools/ModbusRtu.h"

namespace qdesk {

std::uint16_t modbusCrc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t b : bytes) {
        // Each byte is folded into the low end and shifted out bit by bit; a 1 shifted out brings
        // in the reflected polynomial.
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit) {
            const bool lsb = (crc & 1u) != 0;
            crc = static_cast<std::uint16_t>(crc >> 1);
            if (lsb) {
                crc ^= 0xA001;
            }
        }
    }
    return crc;
}

WriteSingleCoilFrame buildWriteSingleCoil(std::uint8_t slave, std::uint16_t coil, bool on) {
    WriteSingleCoilFrame f{slave,
                           kModbusWriteSingleCoil,
                           static_cast<std::uint8_t>(coil >> 8),
                           static_cast<std::uint8_t>(coil & 0xFF),
                           static_cast<std::uint8_t>(on ? 0xFF : 0x00),
                           0x00,
                           0,
                           0};
    // The CRC covers the first six bytes, e.g. coil 0x0102 puts 01 02 there, then fills bytes 6
    // and 7 low byte first.
    const std::uint16_t crc = modbusCrc16(std::span<const std::uint8_t>(f.data(), 6));
    f[6] = static_cast<std::uint8_t>(crc & 0xFF);
    f[7] = static_cast<std::uint8_t>(crc >> 8);
    return f;
}

bool modbusCrcMatches(std::span<const std::uint8_t> frame) {
    // Under four bytes is refused before the split, which also keeps body from wrapping below
    // zero.
    if (frame.size() < 4) {
        return false;
    }
    const std::size_t body = frame.size() - 2;
    const std::uint16_t crc = modbusCrc16(frame.first(body));
    return frame[body] == (crc & 0xFF) && frame[body + 1] == (crc >> 8);
}

}  // namespace qdesk
