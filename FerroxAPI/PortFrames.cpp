/*
 * Builds the port command frames: each builder starts from bareCommandFrame's header-only frame
 * and writes its body from byte 16, 16-bit values big-endian through writeBe16. mediaRegister4 and
 * mediaRegister0 compute the two PHY values setMediaType writes.
 */
#include "FerroxAPI/PortFrames.h"

namespace ferrox {
namespace {

// Forced 10 half, 10 full, 100 half, 100 full.
constexpr std::uint16_t kForcedMedia[] = {0x0000, 0x0100, 0x2000, 0x2100};
constexpr std::uint16_t kAutoNegotiate = 0x1200;   // auto-negotiation on and restarted

}  // namespace

BuiltFrame bareCommandFrame(std::uint16_t port1Code, int port) {
    BuiltFrame f;
    buildHeader(f.bytes, portCode(port1Code, port));
    // The bodies at bytes 16 to 18 fit inside this short length, so no builder changes it.
    f.length = kShortCommandBytes;
    return f;
}

BuiltFrame phyWriteFrame(int port, std::uint16_t reg, std::uint16_t value) {
    BuiltFrame f = bareCommandFrame(code::kPhyWrite, port);
    // Only the low byte of reg is sent: 0x121 goes out as 0x21.
    f.bytes[16] = static_cast<std::uint8_t>(reg);
    writeBe16(f.bytes, 17, value);
    return f;
}

BuiltFrame phyReadFrame(int port, std::uint16_t reg) {
    BuiltFrame f = bareCommandFrame(code::kPhyRead, port);
    f.bytes[16] = static_cast<std::uint8_t>(reg);
    return f;
}

BuiltFrame timeStampFrame(const FerroxTimeStamp& ts) {
    BuiltFrame f = bareCommandFrame(code::kTimeStamp, ts.port);
    f.bytes[16] = ts.mode;
    writeBe16(f.bytes, 17, ts.value);
    return f;
}

BuiltFrame rxDTrailerFrame(const FerroxRxDTrailer& t) {
    BuiltFrame f = bareCommandFrame(code::kRxDTrailer, t.port);
    std::uint16_t word = t.length;
    if (t.enable != 0) {
        // Length 0x100 enabled gives 0xC100; a length of at most 0x7FF never carries into the flag
        // bits.
        word = static_cast<std::uint16_t>(word + 0xC000);
    }
    writeBe16(f.bytes, 16, word);
    return f;
}

BuiltFrame txDTrailerFrame(const FerroxTxDTrailer& t) {
    BuiltFrame f = bareCommandFrame(code::kTxDTrailer, t.port);
    std::uint16_t word = t.length;
    // Length 0x40 with switches A and C gives 0x5040.
    if (t.switchA != 0) word = static_cast<std::uint16_t>(word + 0x4000);
    if (t.switchB != 0) word = static_cast<std::uint16_t>(word + 0x2000);
    if (t.switchC != 0) word = static_cast<std::uint16_t>(word + 0x1000);
    writeBe16(f.bytes, 16, word);
    return f;
}

std::uint16_t mediaRegister4(std::uint8_t advertise, bool flowControlOn) {
    // Advertise 0x0F with pause on gives 0x01E0 | 0x0400 = 0x05E0; bits of advertise above the low
    // four are dropped.
    auto value = static_cast<std::uint16_t>((advertise & 0x0F) << 5);
    if (flowControlOn) {
        value |= kPhyPauseBit;
    }
    return value;
}

std::uint16_t mediaRegister0(std::uint8_t media) {
    // Media 4 or above gives 0x1200; media 3 gives 0x2100 | 0x0200 = 0x2300.
    if (media >= std::size(kForcedMedia)) {
        return kAutoNegotiate;
    }
    return static_cast<std::uint16_t>(kForcedMedia[media] | kPhyRestartAnBit);
}

}  // namespace ferrox
