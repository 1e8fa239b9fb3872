/*
 * Builds the demo box's memory image and moves it over time. demoVariables holds a constant table
 * of named words with address, start value and motion; demoValue turns one entry and a step count
 * into a 24-bit word, and demoSocWord fills the ptbuf buffer. loadDemoImage writes all of it once
 * with firmwareWrite, per line port and its far-end memory port, while advanceDemo rewrites only
 * the moving entries through animate on each step. Wander values and SOC payloads come from the
 * hash mix of the step or word index, so nothing is kept between calls beyond the constant table.
 */
#include "sim/box/DemoImage.h"

#include <cstdio>

namespace qsim {
namespace {

// Version 3.1.2 of 14 Jan 2025, 10:30:00, board "Quist" (000002), office side;
// the far end the same firmware on the remote side (terminal bit 0).
constexpr std::uint32_t kInfoBlock[6] = {0x030102, 0x250114, 0x103000, 0x000002, 0x000000, 0x000000};
// Only word 4 differs from kInfoBlock; loadDemoImage writes this block at memory port kDemoFarEnd
// + p for each line port p.
constexpr std::uint32_t kFarInfoBlock[6] = {0x030102, 0x250114, 0x103000, 0x000002, 0x000001, 0x000000};
// The SOC message buffer: 4096 words of eight-word messages.
constexpr std::uint32_t kSocWords = 4096;
// Written to kDemoPackageWord in P space, at line ports and far-end ports alike.
constexpr std::uint32_t kPackageV2A = 0x000002;
// Pointer word: first digit 1 selects X space, the last five the base address.
constexpr std::uint32_t kPointerWord = 0x100000 | kDemoInfoBase;


// A cheap repeatable hash, so wandering values need no state.
std::uint32_t mix(std::uint64_t x) {
    // High bits are folded down, spread by a 64-bit multiply that wraps modulo 2^64 and folded
    // again; only the low 32 bits are returned, so callers still mask to 24 bits.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::uint32_t>(x);
}

}  // namespace

// A function-local static, built once on first call, so the returned reference and pointers into
// it (demoVariable) stay valid for the program's life. Addresses are given per entry, not derived
// from order: the 3-word entries RxTdPower (0x3023) and VmeDslCmdReg (0x3071) are followed by
// 0x3026 and 0x3074, leaving room for their extra words.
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

        // The firmware's own variables, which the desk reads by name. Their
        // start values are those of an idle modem; DemoFirmware moves them.
        {"ModemStatus", 'X', 0x3000, 0x000000, DemoMotion::Fixed, 0},
        {"vdslLineDiagInit", 'X', 0x3001, 0, DemoMotion::Fixed, 0},
        {"vdslLineDiagTrn", 'X', 0x3002, 0, DemoMotion::Fixed, 0},
        {"vdslLineDiagSt", 'X', 0x3003, 0, DemoMotion::Fixed, 0},
        {"vdslLineDiagInitD", 'X', 0x3004, 0, DemoMotion::Fixed, 0},
        {"vdslLineDiagTrnD", 'X', 0x3005, 0, DemoMotion::Fixed, 0},
        {"vdslLineDiagStD", 'X', 0x3006, 0, DemoMotion::Fixed, 0},
        {"vdslLineDiagInitDD", 'X', 0x3007, 0, DemoMotion::Fixed, 0},
        {"vdslLineDiagTrnDD", 'X', 0x3008, 0, DemoMotion::Fixed, 0},
        {"vdslLineDiagStDD", 'X', 0x3009, 0, DemoMotion::Fixed, 0},
        {"vdslTerminal", 'X', 0x300A, 0x000000, DemoMotion::Fixed, 0},
        {"vdslVcxoValue", 'X', 0x300B, 0, DemoMotion::Fixed, 0},
        {"vdslOtPhysCurrAttainableRate", 'X', 0x300C, 0, DemoMotion::Fixed, 0},
        {"vdslRtPhysCurrAttainableRate", 'X', 0x300D, 0, DemoMotion::Fixed, 0},
        {"vdslOtPhysCurrLineRate", 'X', 0x300E, 0, DemoMotion::Fixed, 0},
        {"vdslRtPhysCurrLineRate", 'X', 0x300F, 0, DemoMotion::Fixed, 0},
        {"vdslOtIntlvChanBadBlks", 'X', 0x3010, 0, DemoMotion::Fixed, 0},
        {"vdslRtIntlvChanBadBlks", 'X', 0x3011, 0, DemoMotion::Fixed, 0},
        {"vdslOtIntlvChanFixedOctets", 'X', 0x3012, 0, DemoMotion::Fixed, 0},
        {"vdslRtIntlvChanFixedOctets", 'X', 0x3013, 0, DemoMotion::Fixed, 0},
        {"DrsCwHistAccCorr", 'X', 0x3014, 0, DemoMotion::Fixed, 0},
        {"DrsCwHistAccUnCorr", 'X', 0x3015, 0, DemoMotion::Fixed, 0},
        {"vdslOtPerfDataInits", 'X', 0x3016, 0, DemoMotion::Fixed, 0},
        {"vdslRtPerfDataInits", 'X', 0x3017, 0, DemoMotion::Fixed, 0},
        {"vdslRtFirmwareVer", 'X', 0x3018, 0x030102, DemoMotion::Fixed, 0},
        {"vdslOtFirmwareVer", 'X', 0x3019, 0x030102, DemoMotion::Fixed, 0},
        {"SystemFlag3", 'X', 0x301A, 0x000001, DemoMotion::Fixed, 0},
        {"SystemFlag4", 'X', 0x301B, 0x000040, DemoMotion::Fixed, 0},
        {"CfgDisableStRecovery", 'X', 0x301C, 0, DemoMotion::Fixed, 0},
        {"vdslRtPhysCurrAtn", 'X', 0x301D, 0x0000B4, DemoMotion::Fixed, 0},
        {"IntCrcErrsD", 'X', 0x301E, 0, DemoMotion::Fixed, 0},
        {"vdslTwConfig", 'X', 0x301F, 0x000001, DemoMotion::Fixed, 0},
        // Training details the connection report shows at its events.
        {"PeakSignal", 'X', 0x3020, 0x003A20, DemoMotion::Fixed, 0},
        {"RxPgaSelect", 'X', 0x3021, 0x000005, DemoMotion::Fixed, 0},
        {"RxPgaCurrent", 'X', 0x3022, 0x000004, DemoMotion::Fixed, 0},
        {"RxTdPower", 'X', 0x3023, 0x0001F4, DemoMotion::Fixed, 0, 3},
        {"FifoTxWrDelta", 'X', 0x3026, 0x000010, DemoMotion::Fixed, 0},
        {"MinPilotNoiseIndex", 'X', 0x3027, 0x00002A, DemoMotion::Fixed, 0},
        {"ElectricLen", 'X', 0x3028, 0x0000C8, DemoMotion::Fixed, 0},
        {"byEcTrainingFlag", 'X', 0x3029, 0x000001, DemoMotion::Fixed, 0},
        {"InitLoadMargin", 'X', 0x302A, 0x00003C, DemoMotion::Fixed, 0},
        {"nMarginAdj", 'X', 0x302B, 0x000000, DemoMotion::Fixed, 0},
        {"uMarginFudge", 'X', 0x302C, 0x000010, DemoMotion::Fixed, 0},
        {"uBitsToLoad", 'X', 0x302D, 0x003000, DemoMotion::Fixed, 0},
        {"uMaxBits", 'X', 0x302E, 0x00000F, DemoMotion::Fixed, 0},
        {"byInterleaverDelay", 'X', 0x302F, 0x000008, DemoMotion::Fixed, 0},
        {"nR_DsInterleaverSetting", 'X', 0x3030, 0x000010, DemoMotion::Fixed, 0},
        {"nR_DsFastPathRsSetting", 'X', 0x3031, 0x000000, DemoMotion::Fixed, 0},
        // The boot parameters: the line profile the last training took.
        {"vdslLineConfDownMaxInterDelay", 'X', 0x3038, 0x000008, DemoMotion::Fixed, 0},
        {"vdslLineConfDownSlowMaxDataRate", 'X', 0x3039, 0x030D40, DemoMotion::Fixed, 0},
        {"vdslLineConfDownTargetSnrMgn", 'X', 0x303A, 0x00003C, DemoMotion::Fixed, 0},
        {"vdslLineConfUpMaxInterDelay", 'X', 0x303B, 0x000008, DemoMotion::Fixed, 0},
        {"vdslLineConfUpSlowMaxDataRate", 'X', 0x303C, 0x030D40, DemoMotion::Fixed, 0},
        {"vdslLineConfUpTargetSnrMgn", 'X', 0x303D, 0x00003C, DemoMotion::Fixed, 0},
        // The line profile the host writes; the next training takes it.
        {"xdsl2LConfProfTargetSnrmDs", 'X', 0x3040, 0x00003C, DemoMotion::Fixed, 0},
        {"xdsl2LConfProfTargetSnrmUs", 'X', 0x3041, 0x00003C, DemoMotion::Fixed, 0},
        {"xdsl2LConfProfMsgMinUs", 'X', 0x3042, 0x000004, DemoMotion::Fixed, 0},
        {"xdsl2LConfProfMsgMinDs", 'X', 0x3043, 0x000004, DemoMotion::Fixed, 0},
        {"xdsl2ChConfProfMaxDelayDs0", 'X', 0x3044, 0x000008, DemoMotion::Fixed, 0},
        {"xdsl2ChConfProfMaxDelayUs0", 'X', 0x3045, 0x000008, DemoMotion::Fixed, 0},
        {"xdsl2ChConfProfMaxDataRateDs0", 'X', 0x3046, 0x030D40, DemoMotion::Fixed, 0},
        {"xdsl2ChConfProfMaxDataRateUs0", 'X', 0x3047, 0x030D40, DemoMotion::Fixed, 0},
        {"xdsl2ChConfProfMinProtectionDs0", 'X', 0x3048, 0x000001, DemoMotion::Fixed, 0},
        {"xdsl2ChConfProfMinProtectionUs0", 'X', 0x3049, 0x000001, DemoMotion::Fixed, 0},
        {"xdsl2ChConfProfMinProtection8Ds0", 'X', 0x304A, 0x000001, DemoMotion::Fixed, 0},
        {"xdsl2ChConfProfMinProtection8Us0", 'X', 0x304B, 0x000001, DemoMotion::Fixed, 0},
        // The band plan (998, profile 17a): downstream is the office's
        // transmit side, upstream its receive side; both namings.
        {"vdslLineMCMConfProfileTxBandStart1", 'X', 0x3050, 33, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileTxBandStop1", 'X', 0x3051, 859, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileTxBandStart2", 'X', 0x3052, 1206, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileTxBandStop2", 'X', 0x3053, 1971, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileTxBandStart3", 'X', 0x3054, 2783, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileTxBandStop3", 'X', 0x3055, 4083, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileTxBandStart4", 'X', 0x3056, 0, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileTxBandStop4", 'X', 0x3057, 0, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileRxBandStart1", 'X', 0x3058, 6, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileRxBandStop1", 'X', 0x3059, 32, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileRxBandStart2", 'X', 0x305A, 860, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileRxBandStop2", 'X', 0x305B, 1205, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileRxBandStart3", 'X', 0x305C, 1972, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileRxBandStop3", 'X', 0x305D, 2782, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileRxBandStart4", 'X', 0x305E, 0, DemoMotion::Fixed, 0},
        {"vdslLineMCMConfProfileRxBandStop4", 'X', 0x305F, 0, DemoMotion::Fixed, 0},
        {"CfgDsPb0FirstTone", 'X', 0x3060, 33, DemoMotion::Fixed, 0},
        {"CfgDsPb0LastTone", 'X', 0x3061, 859, DemoMotion::Fixed, 0},
        {"CfgDsPb1FirstTone", 'X', 0x3062, 1206, DemoMotion::Fixed, 0},
        {"CfgDsPb1LastTone", 'X', 0x3063, 1971, DemoMotion::Fixed, 0},
        {"CfgDsPb2FirstTone", 'X', 0x3064, 2783, DemoMotion::Fixed, 0},
        {"CfgDsPb2LastTone", 'X', 0x3065, 4083, DemoMotion::Fixed, 0},
        {"CfgDsPb3FirstTone", 'X', 0x3066, 0, DemoMotion::Fixed, 0},
        {"CfgDsPb3LastTone", 'X', 0x3067, 0, DemoMotion::Fixed, 0},
        {"CfgUsPb0FirstTone", 'X', 0x3068, 6, DemoMotion::Fixed, 0},
        {"CfgUsPb0LastTone", 'X', 0x3069, 32, DemoMotion::Fixed, 0},
        {"CfgUsPb1FirstTone", 'X', 0x306A, 860, DemoMotion::Fixed, 0},
        {"CfgUsPb1LastTone", 'X', 0x306B, 1205, DemoMotion::Fixed, 0},
        {"CfgUsPb2FirstTone", 'X', 0x306C, 1972, DemoMotion::Fixed, 0},
        {"CfgUsPb2LastTone", 'X', 0x306D, 2782, DemoMotion::Fixed, 0},
        {"CfgUsPb3FirstTone", 'X', 0x306E, 0, DemoMotion::Fixed, 0},
        {"CfgUsPb3LastTone", 'X', 0x306F, 0, DemoMotion::Fixed, 0},
        // The far-end read mailbox.
        {"VmeDslCmd", 'X', 0x3070, 0, DemoMotion::Fixed, 0},
        {"VmeDslCmdReg", 'X', 0x3071, 0, DemoMotion::Fixed, 0, 3},
        {"VmeRxNsfRdId", 'X', 0x3074, 0, DemoMotion::Fixed, 0},
        {"CfgParamsTempBuf", 'X', 0x3100, 0, DemoMotion::Fixed, 0},
        // The SOC message buffer (4096 words, see demoSocWord); an analysis
        // dump gives it the size it reads.
        {"ptbuf", 'Y', 0x4000, 0, DemoMotion::Fixed, 0},
        {"DipSettings", 'P', 0x7FDF, 0x180800, DemoMotion::Fixed, 0},
    };
    return vars;
}

// Linear search in table order; the first entry whose name matches exactly wins, and the pointer
// aims into the static table.
const DemoVariable* demoVariable(const std::string& name) {
    for (const DemoVariable& v : demoVariables()) {
        if (name == v.name) {
            return &v;
        }
    }
    return nullptr;
}

// Any letter but 'Y' or 'P', lower case included, falls to X space.
int demoSpace(char memType) {
    return memType == 'Y' ? kSpaceY : memType == 'P' ? kSpaceP : kSpaceX;
}

// Each eight-word message is a header word followed by seven payload words, all recomputed from k
// alone.
std::uint32_t demoSocWord(std::uint32_t k) {
    // A header (5A, the message number) and seven payload words.
    if (k % 8 == 0) {
        // For k = 16 this is message 2, giving 0x5A0002; the 16-bit mask never bites within the
        // 4096 words loadDemoImage writes (512 messages).
        return 0x5A0000 | ((k / 8) & 0xFFFF);
    }
    // The fixed offset keeps these hashes apart from the Wander hashes in demoValue; the same k
    // always gives the same word.
    return mix(0x50C0000ULL + k) & 0xFFFFFF;
}

// Every result is masked to 24 bits, the box's word width; the step is the caller's count, so the
// same step always gives the same value.
std::uint32_t demoValue(const DemoVariable& v, std::uint64_t step) {
    switch (v.motion) {
        case DemoMotion::Counter:
            // The sum is done in 64 bits and then truncated, so counters wrap at 24 bits:
            // FrameCounter (start 0x100, span 17) at step 10 gives 0x100 + 170 = 0x1AA.
            return static_cast<std::uint32_t>(v.start + step * v.span) & 0xFFFFFF;
        case DemoMotion::Triangle: {
            // Up and down over 2 * 20 steps by at most span.
            const std::uint64_t phase = step % 40;
            // Phase climbs 0 to 20 and falls back over the next 20 steps, peaking at start + span
            // on phase 20.
            const std::uint64_t up = phase < 20 ? phase : 40 - phase;
            // Integer division floors: SnrMarginDs (start 0x5A, span 12) at step 25 has up = 15,
            // giving 0x5A + 180 / 20 = 0x63.
            return static_cast<std::uint32_t>(v.start + up * v.span / 20) & 0xFFFFFF;
        }
        case DemoMotion::Wander:
            // The value holds for five steps at a time (step / 5) and lies between start and start
            // + span; the address is mixed in so entries with equal span do not move together.
            return (v.start + mix(step / 5 * 131 + v.address) % (v.span + 1)) & 0xFFFFFF;
        case DemoMotion::Toggle:
            // Flips every ten steps between start and its 24-bit complement: DebugFlags 0x000A5A
            // reads 0xFFF5A5 on steps 10 to 19.
            return (step / 10) % 2 == 0 ? v.start : (~v.start & 0xFFFFFF);
        case DemoMotion::Fixed:
            break;
    }
    // Fixed entries always read their start value here; whatever moves them is outside this
    // function.
    return v.start;
}

namespace {

// The information block, its pointer and the MIB layout, as one modem keeps them.
void loadInfoAndMibLayout(BoxModel& model, int port, const std::uint32_t (&info)[6]) {
    // Header at kDemoMibBase, the six group bases at kDemoMibBase + 2 to + 7, and the end mark;
    // kDemoMibBase + 1 is not written here.
    model.firmwareWrite(port, kSpaceX, kDemoMibBase, kDemoMibHeader);
    for (std::size_t g = 0; g < kDemoMibGroupBases.size(); ++g) {
        model.firmwareWrite(port, kSpaceX, kDemoMibBase + 2 + static_cast<std::uint32_t>(g), kDemoMibGroupBases[g]);
    }
    model.firmwareWrite(port, kSpaceX, kDemoMibEndMarkAddress, kDemoMibEndMark);
    // Group 2, table 1 starts at its group's base: parameters 1 to 6 are its first six words.
    for (std::uint32_t i = 0; i < 6; ++i) {
        // The same six words land both at group 2's base (parameters 1 to 6 of table 1) and at
        // kDemoInfoBase, which the P-space pointer word points to.
        model.firmwareWrite(port, kSpaceX, kDemoMibGroupBases[2] + i, info[i]);
        model.firmwareWrite(port, kSpaceX, kDemoInfoBase + i, info[i]);
    }
    // The pointer word in P space carries the X-space selector and kDemoInfoBase, so a reader can
    // find the block through it.
    model.firmwareWrite(port, kSpaceP, kDemoInfoPointer, kPointerWord);
    model.firmwareWrite(port, kSpaceP, kDemoPackageWord, kPackageV2A);
}

}  // namespace

// Far-end memory ports get only the information block and MIB layout; the variables and the SOC
// buffer go to line ports 1 to kDemoPorts only.
void loadDemoImage(BoxModel& model) {
    for (int port = 1; port <= kDemoPorts; ++port) {
        loadInfoAndMibLayout(model, port, kInfoBlock);
        // Line port p's far end is memory port kDemoFarEnd + p, e.g. 0x81 for port 1.
        loadInfoAndMibLayout(model, kDemoFarEnd + port, kFarInfoBlock);
        for (std::uint32_t i = 0; i < 6; ++i) {
            // Key order follows the header: port, group 2, table 1, index, parameter i + 1; index
            // 1 and index 0 get the same near-end values, and the 24-bit words fit in int32.
            model.setMib({port, 2, 1, 1, static_cast<std::int32_t>(i + 1)}, static_cast<std::int32_t>(kInfoBlock[i]));
            // The workbench's index picker offers "0-Near" for this table.
            model.setMib({port, 2, 1, 0, static_cast<std::int32_t>(i + 1)}, static_cast<std::int32_t>(kInfoBlock[i]));
        }
        for (const DemoVariable& v : demoVariables()) {
            // Step 0 gives v.start for every motion except Wander, which already adds its hash
            // offset; a multi-word entry gets only its first word written here.
            model.firmwareWrite(port, demoSpace(v.memType), v.address, demoValue(v, 0));
        }
        // The result is dereferenced at once, so ptbuf has to stay in demoVariables.
        const DemoVariable& soc = *demoVariable("ptbuf");
        // Words go to consecutive addresses from ptbuf's base, kSocWords of them, regardless of
        // the entry's size field.
        for (std::uint32_t k = 0; k < kSocWords; ++k) {
            model.firmwareWrite(port, demoSpace(soc.memType), soc.address + k, demoSocWord(k));
        }
    }
}

// Fixed entries are skipped so the values DemoFirmware and the host set are not overwritten; each
// moving value is computed once and written to every line port, never to the far ends.
void advanceDemo(BoxModel& model, std::uint64_t step) {
    for (const DemoVariable& v : demoVariables()) {
        if (v.motion == DemoMotion::Fixed) {
            continue;
        }
        const std::uint32_t value = demoValue(v, step);
        for (int port = 1; port <= kDemoPorts; ++port) {
            // animate rather than firmwareWrite, so words the host wrote since its last connect
            // are left as they are.
            model.animate(port, demoSpace(v.memType), v.address, value);
        }
    }
}

std::string demoVariableList() {
    std::string text;
    // snprintf truncates a line longer than 95 characters; the longest name in the table fits well
    // within that.
    char line[96];
    for (const DemoVariable& v : demoVariables()) {
        // Address in hex without leading zeros, size in decimal words: e.g. "X 3071 3
        // VmeDslCmdReg".
        std::snprintf(line, sizeof line, "%c %X %u %s\n", v.memType, v.address, static_cast<unsigned>(v.size),
                      v.name);
        text += line;
    }
    // Lines follow table order, each ending in a single LF.
    return text;
}

}  // namespace qsim
