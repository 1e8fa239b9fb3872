#include "sim/box/DemoImage.h"

#include <cstdio>

namespace qsim {
namespace {

constexpr int kSpaceP = 0x00;
constexpr int kSpaceX = 0x40;
constexpr int kSpaceY = 0x80;
constexpr int kDemoPorts = 4;

// Version 3.1.2 of 14 Jan 2025, 10:30:00, board "Quist" (000002), office side.
constexpr std::uint32_t kInfoBlock[6] = {0x030102, 0x250114, 0x103000, 0x000002, 0x000000, 0x000000};
constexpr std::uint32_t kPackageV2A = 0x000002;
// Pointer word: first digit 1 selects X space, the last five the base address.
constexpr std::uint32_t kPointerWord = 0x100000 | kDemoInfoBase;

int spaceOf(char memType) {
    return memType == 'Y' ? kSpaceY : kSpaceX;
}

// A cheap repeatable hash, so wandering values need no state.
std::uint32_t mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::uint32_t>(x);
}

}  // namespace

const std::vector<DemoVariable>& demoVariables() {
    static const std::vector<DemoVariable> vars = {
        {"LineState", 'X', 0x1000, 0x000007, DemoMotion::Fixed, 0},
        {"ShowtimeCount", 'X', 0x1001, 0x000000, DemoMotion::Counter, 1},
        {"FrameCounter", 'X', 0x1002, 0x000100, DemoMotion::Counter, 17},
        {"SuperFrameCount", 'X', 0x1003, 0x000000, DemoMotion::Counter, 3},
        {"CrcErrorsDs", 'X', 0x1004, 0x000000, DemoMotion::Wander, 2},
        {"CrcErrorsUs", 'X', 0x1005, 0x000000, DemoMotion::Wander, 1},
        {"FecCorrectedDs", 'X', 0x1006, 0x000010, DemoMotion::Counter, 5},
        {"FecCorrectedUs", 'X', 0x1007, 0x000004, DemoMotion::Counter, 2},
        {"SnrMarginDs", 'X', 0x1008, 0x00005A, DemoMotion::Triangle, 12},
        {"SnrMarginUs", 'X', 0x1009, 0x000050, DemoMotion::Triangle, 8},
        {"AttenuationDs", 'X', 0x100A, 0x0000B4, DemoMotion::Wander, 3},
        {"AttenuationUs", 'X', 0x100B, 0x0000A0, DemoMotion::Wander, 3},
        {"RateDs", 'X', 0x100C, 0x019000, DemoMotion::Triangle, 0x400},
        {"RateUs", 'X', 0x100D, 0x009C40, DemoMotion::Triangle, 0x200},
        {"AttainableRateDs", 'X', 0x100E, 0x01D4C0, DemoMotion::Wander, 0x100},
        {"AttainableRateUs", 'X', 0x100F, 0x00C350, DemoMotion::Wander, 0x80},
        {"TxPowerDs", 'X', 0x1010, 0x0000DC, DemoMotion::Wander, 2},
        {"TxPowerUs", 'X', 0x1011, 0x00006E, DemoMotion::Wander, 2},
        {"BitSwapCount", 'X', 0x1012, 0x000000, DemoMotion::Counter, 1},
        {"RetrainCount", 'X', 0x1013, 0x000001, DemoMotion::Fixed, 0},
        {"ToneDetect", 'X', 0x1014, 0x000000, DemoMotion::Toggle, 0},
        {"LinkUp", 'X', 0x1015, 0x000001, DemoMotion::Fixed, 0},
        {"AgcGain", 'Y', 0x2000, 0x000400, DemoMotion::Triangle, 0x40},
        {"EchoLevel", 'Y', 0x2001, 0x000123, DemoMotion::Wander, 0x10},
        {"NoiseFloor", 'Y', 0x2002, 0x7FFF00, DemoMotion::Wander, 0x20},
        {"PilotTone", 'Y', 0x2003, 0x0000C8, DemoMotion::Fixed, 0},
        {"TimingOffset", 'Y', 0x2004, 0x000800, DemoMotion::Triangle, 0x30},
        {"FreqOffset", 'Y', 0x2005, 0xFFFFF0, DemoMotion::Wander, 0x08},
        {"Temperature", 'Y', 0x2006, 0x00002D, DemoMotion::Wander, 1},
        {"HeartBeat", 'Y', 0x2007, 0x000000, DemoMotion::Counter, 1},
        {"MailboxSeq", 'Y', 0x2008, 0x000000, DemoMotion::Fixed, 0},
        {"DebugFlags", 'Y', 0x2009, 0x000A5A, DemoMotion::Toggle, 0},
    };
    return vars;
}

std::uint32_t demoValue(const DemoVariable& v, std::uint64_t step) {
    switch (v.motion) {
        case DemoMotion::Counter:
            return static_cast<std::uint32_t>(v.start + step * v.span) & 0xFFFFFF;
        case DemoMotion::Triangle: {
            // Up and down over 2 * 20 steps by at most span.
            const std::uint64_t phase = step % 40;
            const std::uint64_t up = phase < 20 ? phase : 40 - phase;
            return static_cast<std::uint32_t>(v.start + up * v.span / 20) & 0xFFFFFF;
        }
        case DemoMotion::Wander:
            return (v.start + mix(step / 5 * 131 + v.address) % (v.span + 1)) & 0xFFFFFF;
        case DemoMotion::Toggle:
            return (step / 10) % 2 == 0 ? v.start : (~v.start & 0xFFFFFF);
        case DemoMotion::Fixed:
            break;
    }
    return v.start;
}

void loadDemoImage(BoxModel& model) {
    for (int port = 1; port <= kDemoPorts; ++port) {
        model.write(port, kSpaceX, kDemoMibBase, kDemoMibHeader);
        for (std::size_t g = 0; g < kDemoMibGroupBases.size(); ++g) {
            model.write(port, kSpaceX, kDemoMibBase + 2 + static_cast<std::uint32_t>(g), kDemoMibGroupBases[g]);
        }
        model.write(port, kSpaceX, kDemoMibEndMarkAddress, kDemoMibEndMark);
        // Group 2, table 1 starts at its group's base: parameters 1 to 6 are its first six words.
        for (std::uint32_t i = 0; i < 6; ++i) {
            model.write(port, kSpaceX, kDemoMibGroupBases[2] + i, kInfoBlock[i]);
            model.setMib({port, 2, 1, 1, static_cast<std::int32_t>(i + 1)}, static_cast<std::int32_t>(kInfoBlock[i]));
            // The workbench's index picker offers "0-Near" for this table.
            model.setMib({port, 2, 1, 0, static_cast<std::int32_t>(i + 1)}, static_cast<std::int32_t>(kInfoBlock[i]));
        }
        model.write(port, kSpaceP, kDemoInfoPointer, kPointerWord);
        model.write(port, kSpaceP, kDemoPackageWord, kPackageV2A);
        for (std::uint32_t i = 0; i < 6; ++i) {
            model.write(port, kSpaceX, kDemoInfoBase + i, kInfoBlock[i]);
        }
    }
    advanceDemo(model, 0);
}

void advanceDemo(BoxModel& model, std::uint64_t step) {
    for (const DemoVariable& v : demoVariables()) {
        const std::uint32_t value = demoValue(v, step);
        for (int port = 1; port <= kDemoPorts; ++port) {
            model.write(port, spaceOf(v.memType), v.address, value);
        }
    }
}

std::string demoVariableList() {
    std::string text;
    char line[96];
    for (const DemoVariable& v : demoVariables()) {
        std::snprintf(line, sizeof line, "%c %X 1 %s\n", v.memType, v.address, v.name);
        text += line;
    }
    return text;
}

}  // namespace qsim
