#pragma once
// Frames of a port's receive capture and UDF counter: the capture
// configuration (with or without the start bit) and the UDF selectors.
// Pure functions over the packed records.

#include "FerroxAPI/FerroxRecords.h"
#include "FerroxAPI/TxFrames.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ferrox {

namespace code {
constexpr std::uint16_t kStopCapture = 0x8004;
constexpr std::uint16_t kCaptureConfig = 0x8005;
constexpr std::uint16_t kStopUdfCounter = 0x8008;
constexpr std::uint16_t kUdfSelectors = 0x8009;
}  // namespace code

constexpr std::size_t kCaptureConfigBytes = 248;
constexpr std::size_t kFilterBlockBytes = 112;
constexpr std::uint16_t kCaptureLimitMax = 0x7FF;
constexpr std::uint32_t kFilterOffsetMax = 2047;
constexpr std::uint16_t kCaptureStartBit = 0x8000;

// Bytes 16-17 of the configuration frame: the start bit, the flag bits moved
// to their places, and bit 0 for flow control.
std::uint16_t captureControlWord(std::uint32_t flags, bool flowControlOn, bool start);

// A field's descriptor: offset in bits 0-11, length - 1 in bits 12-15 (a
// length of 0 reads as 1). Nothing for an offset over 2047 or a length over
// maxLength.
std::optional<std::uint16_t> filterDescriptor(std::uint32_t length, std::uint32_t offset, std::uint32_t maxLength);

// The 112-byte filter block of one set; nothing when a field is refused.
std::optional<std::array<std::uint8_t, kFilterBlockBytes>> filterBlock(const FerroxCaptureFilterSet& set);

// Frame 0x8005 for `port` (port 2: 0x8105), 248 bytes; nothing when a limit is
// over 0x7FF or a filter field is refused.
std::optional<BuiltFrame> captureConfigFrame(const FerroxRxCaptureConfiguration& config,
                                             const FerroxFlowControl& flowControl, bool start, int port);

// A UDF selector as the tester numbers it: 0-5 as they are, 6-8 as 8-10, anything else 0.
std::uint8_t mapUdfSelector(std::uint16_t selector);

// Frame 0x8009 for `port` (port 2: 0x8109), 60 bytes.
BuiltFrame udfSelectorFrame(const FerroxRxCaptureConfiguration& config, int port);

}  // namespace ferrox
