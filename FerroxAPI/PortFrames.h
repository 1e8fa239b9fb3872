#pragma once
// Frames that set up and query the Ethernet side of a tester port: PHY
// register reads and writes, time stamp, D-trailers, the counter commands and
// board status, and the PHY values a media type is made of. Pure functions.

#include "FerroxAPI/FerroxRecords.h"
#include "FerroxAPI/TxFrames.h"

#include <cstdint>

namespace ferrox {

namespace code {
constexpr std::uint16_t kStopCounters = 0x800C;
constexpr std::uint16_t kStartCounters = 0x800D;
constexpr std::uint16_t kClearCounters = 0x800E;
constexpr std::uint16_t kTimeStamp = 0x8011;
constexpr std::uint16_t kRxDTrailer = 0x8015;
constexpr std::uint16_t kTxDTrailer = 0x8016;
constexpr std::uint16_t kPhyWrite = 0x8020;
constexpr std::uint16_t kPhyRead = 0x8024;
constexpr std::uint16_t kBoardStatusRequest = 0x8080;
}  // namespace code

constexpr std::uint16_t kDTrailerLengthMax = 0x7FF;
constexpr std::uint8_t kTimeStampModeMax = 2;
constexpr std::uint16_t kPhyPauseBit = 0x0400;     // register 4: pause ability
constexpr std::uint16_t kPhyRestartAnBit = 0x0200; // register 0: restart auto-negotiation

// The acknowledgement (0x40xx) of a command code, and the data reply (0x60xx).
constexpr std::uint16_t ackCode(std::uint16_t commandCode) { return static_cast<std::uint16_t>(commandCode - 0x4000); }
constexpr std::uint16_t dataReplyCode(std::uint16_t commandCode) {
    return static_cast<std::uint16_t>(commandCode - 0x2000);
}

// A 60-byte command without body for `port` (port 2 adds 0x100).
BuiltFrame bareCommandFrame(std::uint16_t port1Code, int port);

// Byte 16 the register's low byte, bytes 17-18 the value.
BuiltFrame phyWriteFrame(int port, std::uint16_t reg, std::uint16_t value);
// Byte 16 the register's low byte.
BuiltFrame phyReadFrame(int port, std::uint16_t reg);
// Byte 16 the mode, bytes 17-18 the value; the mode is not checked here.
BuiltFrame timeStampFrame(const FerroxTimeStamp& ts);
// Bytes 16-17: the length, plus 0xC000 when enabled. The length is not checked here.
BuiltFrame rxDTrailerFrame(const FerroxRxDTrailer& t);
// Bytes 16-17: the length, plus 0x4000, 0x2000, 0x1000 for switches A, B, C.
BuiltFrame txDTrailerFrame(const FerroxTxDTrailer& t);

// PHY register 4 for a media type: the four ability bits at bits 5-8, the
// pause bit when flow control is on, bits 0-4 zero.
std::uint16_t mediaRegister4(std::uint8_t advertise, bool flowControlOn);
// PHY register 0 for a media type: forced speed and duplex for 0-3, or
// auto-negotiation on and restarted for 4 and above.
std::uint16_t mediaRegister0(std::uint8_t media);

}  // namespace ferrox
