/*
 * Runs a demonstration training for each line port on top of a BoxModel. The constructor registers
 * itself as the model's host-write observer: writes to the command word are answered as mailbox
 * commands, and a disconnect bit marks the line for a hard restart. Each step() notices a new host
 * connect or a pending restart, restarts lines, walks each training through kStages one stage
 * every kDemoStageSteps steps, and in showtime moves counters. Words are changed through animate,
 * so anything the host wrote stays as written, while replies use firmwareWrite. m_mutex guards the
 * per-line state shared between step() and the front-end thread running onHostWrite.
 */
#include "sim/box/DemoFirmware.h"

#include <algorithm>
#include <iterator>

namespace qsim {
namespace {

// Commands are compared as whole 24-bit words, and a reply keeps the command's low 16 bits, e.g. a
// soft retrain is answered with kDone | 0x0007 = 0x510007.
constexpr std::uint32_t kCmdRead = 0x81407D;
constexpr std::uint32_t kCmdSoftRetrain = 0x810007;
constexpr std::uint32_t kCommandByte = 0x810000;
constexpr std::uint32_t kDone = 0x510000;
constexpr std::uint32_t kFailed = 0x490000;
// Limits the words one read command may copy into CfgParamsTempBuf.
constexpr std::uint32_t kMaxReadWords = 128;
constexpr std::uint32_t kDisconnectBit = 0x000100;

constexpr std::uint32_t kVcxo = 0x7A1200;
// The line's own capacity at a target margin of 6 dB (kbps), and the share
// of it a training plans to load.
constexpr std::uint32_t kAttainableUs = 38000;
constexpr std::uint32_t kAttainableDs = 105000;
constexpr std::uint32_t kBaseMargin = 60;  // 0.1 dB
constexpr int kCounterPeriod = 10;         // showtime steps between counter moves

// One stage of a training: the modem state it enters (-1 keeps it) and the
// line-diagnostic bits it raises. The states and bits are those of an
// office-side modem: G.hs tones and messages, then the training's receive
// adjustments and messages, then synchronisation and showtime.
struct Stage {
    // A negative modemStatus leaves ModemStatus as it is; the three bit fields are ORed into the
    // line's accumulated diagnostic bits.
    int modemStatus;
    std::uint32_t init;
    std::uint32_t trn;
    std::uint32_t st;
};

constexpr Stage kStages[] = {
    {0x00, 0, 0, 0},                        // idle modem: the start
    {-1, 0x00001F, 0, 0},                   // initialisation ...
    {-1, 0x0003E0, 0, 0},
    {-1, 0x007C00, 0, 0},
    {-1, 0x0F8000, 0, 0},                   // ... hardware initial done
    {0x11, 0x100000, 0, 0},                 // G.hs start: tones detected
    {0x12, 0x200000, 0, 0},
    {0x13, 0, 0, 0},
    {0x14, 0, 0, 0},
    {0x15, 0, 0, 0},                        // mode request: firmware versions
    {0x16, 0xC00000, 0, 0},                 // G.hs end
    {0x17, 0, 0x000007, 0},                 // receive gain adjustments
    {-1, 0, 0x000018, 0},
    {0x06, 0, 0x000060, 0},
    {0x07, 0, 0x000180, 0},
    {0x09, 0, 0x000E00, 0},
    {0x0A, 0, 0x003000, 0},
    {0x0B, 0, 0x004000, 0},                 // margins
    {0x0C, 0, 0x018000, 0},
    {0x0D, 0, 0x0E0000, 0},
    {0x0E, 0, 0, 0x000005},                 // synchronised
    {0x0F, 0, 0, 0x00000A},                 // showtime
};
// kSyncStage and kShowtimeStage are taken from the end of the table, while kHandshakeStage and
// kMarginStage index the "G.hs start" and "margins" entries, so inserting a stage means moving
// those two constants with it.
constexpr int kStageCount = static_cast<int>(std::size(kStages));
constexpr int kHandshakeStage = 5;
constexpr int kMarginStage = 17;
constexpr int kSyncStage = kStageCount - 2;
constexpr int kShowtimeStage = kStageCount - 1;
// The OR of the init bits of stages 1 to 4: 0x1F | 0x3E0 | 0x7C00 | 0xF8000 = 0x0FFFFF.
constexpr std::uint32_t kInitDoneBits = 0x0FFFFF;  // what a soft retrain keeps

std::uint32_t at(const char* name) {
    return demoVariable(name)->address;
}

}  // namespace

DemoFirmware::DemoFirmware(BoxModel& model) : m_model(model) {
    m_model.setHostWriteObserver(
        [this](int port, int space, std::uint32_t address, std::uint32_t value) { onHostWrite(port, space, address, value); });
}

DemoFirmware::~DemoFirmware() {
    m_model.setHostWriteObserver({});
}

// One step for the restart into stage 0, then kDemoStageSteps steps for each of the 21 transitions
// that reach showtime.
int DemoFirmware::trainingSteps() {
    return (kStageCount - 1) * kDemoStageSteps + 1;
}

bool DemoFirmware::showtime(int port) const {
    std::lock_guard g(m_mutex);
    return port >= 1 && port <= kDemoPorts && m_lines[static_cast<std::size_t>(port)].stage == kShowtimeStage;
}

std::uint32_t DemoFirmware::read(int port, const char* name, std::uint32_t offset) const {
    return m_model.read(port, kSpaceX, at(name) + offset);
}

// animate refuses words the host wrote since its last connect; the refusal is ignored.
void DemoFirmware::set(int port, const char* name, std::uint32_t value, std::uint32_t offset) {
    m_model.animate(port, kSpaceX, at(name) + offset, value);
}

// firmwareWrite always takes, so mailbox replies reach words the host itself wrote.
void DemoFirmware::answer(int port, const char* name, std::uint32_t value, std::uint32_t offset) {
    m_model.firmwareWrite(port, kSpaceX, at(name) + offset, value);
}

// Runs on the writing front end's thread with no model lock held; writes to other ports or spaces
// are ignored before the mutex is taken.
void DemoFirmware::onHostWrite(int port, int space, std::uint32_t address, std::uint32_t value) {
    if (port < 1 || port > kDemoPorts || space != kSpaceX) {
        return;
    }
    std::lock_guard g(m_mutex);
    if (address == at("VmeDslCmd") && (value & 0xFF0000) == kCommandByte) {
        answerMailbox(port, value);
    } else if (address == at("SystemFlag3") && (value & kDisconnectBit) != 0) {
        // Only flagged here; step() clears the bit and restarts the line.
        m_lines[static_cast<std::size_t>(port)].restartHard = true;
    }
}

void DemoFirmware::answerMailbox(int port, std::uint32_t command) {
    if (command == kCmdSoftRetrain) {
        m_lines[static_cast<std::size_t>(port)].restartSoft = true;
        answer(port, "VmeDslCmd", kDone | (command & 0xFFFF));
        return;
    }
    if (command != kCmdRead) {
        answer(port, "VmeDslCmd", kFailed | (command & 0xFFFF));
        return;
    }
    // A read takes its tag, start address and word count from the three words of VmeDslCmdReg.
    const std::uint32_t tag = read(port, "VmeDslCmdReg", 0);
    const std::uint32_t from = read(port, "VmeDslCmdReg", 1);
    const std::uint32_t count = read(port, "VmeDslCmdReg", 2);
    // A count of 0 or above 128 is refused with kFailed, and nothing is copied.
    if (count == 0 || count > kMaxReadWords) {
        answer(port, "VmeDslCmd", kFailed | (command & 0xFFFF));
        return;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        // Words come from the far-end port kDemoFarEnd + port, with the address wrapped at 24
        // bits.
        answer(port, "CfgParamsTempBuf", m_model.read(kDemoFarEnd + port, kSpaceX, (from + k) & 0xFFFFFF), k);
    }
    answer(port, "VmeRxNsfRdId", tag);
    // Done is written last, so a host polling VmeDslCmd finds the buffer and the tag already in
    // place.
    answer(port, "VmeDslCmd", kDone | (command & 0xFFFF));
}

void DemoFirmware::step() {
    std::lock_guard g(m_mutex);
    ++m_steps;
    advanceDemo(m_model, m_steps);
    const std::uint64_t connects = m_model.hostConnects();
    // Any change in the count counts as one connect, however many connects happened between two
    // steps.
    const bool connected = connects != m_connects;
    m_connects = connects;
    for (int port = 1; port <= kDemoPorts; ++port) {
        Line& line = m_lines[static_cast<std::size_t>(port)];
        if (line.restartHard) {
            // The host set this bit itself, so animate would refuse the clear; answer writes it
            // anyway.
            answer(port, "SystemFlag3", read(port, "SystemFlag3") & ~kDisconnectBit);
        }
        if (connected || line.restartHard || line.restartSoft) {
            // A soft retrain requested before the handshake stage has no finished initialisation
            // to keep, so it becomes a hard one.
            const bool hard = connected || line.restartHard || line.stage < kHandshakeStage;
            line.restartHard = line.restartSoft = false;
            restart(port, hard);
            continue;
        }
        // A line with a negative stage has not been started and waits for a restart.
        if (line.stage < 0) {
            continue;
        }
        if (line.stage == kShowtimeStage) {
            runShowtime(port);
        } else if (++line.stageStep >= kDemoStageSteps) {
            enterStage(port, line.stage + 1);
        }
    }
}

void DemoFirmware::restart(int port, bool hard) {
    Line& line = m_lines[static_cast<std::size_t>(port)];
    // The last two trainings' diagnostic words stay readable.
    for (const char* word : {"vdslLineDiagInit", "vdslLineDiagTrn", "vdslLineDiagSt"}) {
        const std::string name(word);
        set(port, (name + "DD").c_str(), read(port, (name + "D").c_str()));
        set(port, (name + "D").c_str(), read(port, word));
    }
    // Only a hard restart loses the initialisation bits.
    line.initBits = hard ? 0 : kInitDoneBits;
    line.trnBits = 0;
    line.stBits = 0;
    line.showtimeSteps = 0;
    for (const char* word : {"vdslVcxoValue", "vdslOtPhysCurrAttainableRate", "vdslRtPhysCurrAttainableRate",
                             "vdslOtPhysCurrLineRate", "vdslRtPhysCurrLineRate", "vdslOtIntlvChanBadBlks",
                             "vdslRtIntlvChanBadBlks", "vdslOtIntlvChanFixedOctets", "vdslRtIntlvChanFixedOctets",
                             "DrsCwHistAccCorr", "DrsCwHistAccUnCorr"}) {
        set(port, word, 0);
    }
    set(port, "RxTdPower", 0x0001C2, 1);
    set(port, "RxTdPower", 0x000190, 2);
    set(port, "vdslOtPerfDataInits", read(port, "vdslOtPerfDataInits") + 1);
    set(port, "vdslRtPerfDataInits", read(port, "vdslRtPerfDataInits") + 1);
    // The training takes the line profile as the host left it.
    set(port, "vdslLineConfDownMaxInterDelay", read(port, "xdsl2ChConfProfMaxDelayDs0"));
    set(port, "vdslLineConfDownSlowMaxDataRate", read(port, "xdsl2ChConfProfMaxDataRateDs0"));
    set(port, "vdslLineConfDownTargetSnrMgn", read(port, "xdsl2LConfProfTargetSnrmDs"));
    set(port, "vdslLineConfUpMaxInterDelay", read(port, "xdsl2ChConfProfMaxDelayUs0"));
    set(port, "vdslLineConfUpSlowMaxDataRate", read(port, "xdsl2ChConfProfMaxDataRateUs0"));
    set(port, "vdslLineConfUpTargetSnrMgn", read(port, "xdsl2LConfProfTargetSnrmUs"));
    // Stage 0 writes the idle status; a soft restart then sits just before the handshake, so its
    // next stage change, kDemoStageSteps steps later, enters kHandshakeStage.
    enterStage(port, 0);
    if (!hard) {
        // A soft retrain keeps the initialisation and starts at the handshake.
        line.stage = kHandshakeStage - 1;
    }
}

void DemoFirmware::enterStage(int port, int stage) {
    Line& line = m_lines[static_cast<std::size_t>(port)];
    // Valid only for 0 to kShowtimeStage; step() never advances past showtime.
    const Stage& s = kStages[stage];
    line.stage = stage;
    line.stageStep = 0;
    line.initBits |= s.init;
    line.trnBits |= s.trn;
    line.stBits |= s.st;
    set(port, "vdslLineDiagInit", line.initBits);
    set(port, "vdslLineDiagTrn", line.trnBits);
    set(port, "vdslLineDiagSt", line.stBits);
    if (s.modemStatus >= 0) {
        set(port, "ModemStatus", static_cast<std::uint32_t>(s.modemStatus));
    }
    if (stage == kSyncStage) {
        set(port, "vdslVcxoValue", kVcxo);
    }
    if (stage == kMarginStage) {
        set(port, "vdslOtPhysCurrAttainableRate", attainable(port, kAttainableUs, "xdsl2LConfProfTargetSnrmUs"));
        set(port, "vdslRtPhysCurrAttainableRate", attainable(port, kAttainableDs, "xdsl2LConfProfTargetSnrmDs"));
    }
    if (stage == kShowtimeStage) {
        // The rates are what the training planned, within the profile's
        // maximum data rates.
        const auto rate = [&](std::uint32_t capacity, const char* maxRate) {
            const std::uint32_t cap = read(port, maxRate);
            // Ninety percent of capacity, rounded down: e.g. 105000 gives 10500 * 9 = 94500; a
            // maximum rate of 0 means no limit.
            const std::uint32_t planned = capacity / 10 * 9;
            return cap == 0 ? planned : std::min(planned, cap);
        };
        set(port, "vdslOtPhysCurrLineRate",
            rate(attainable(port, kAttainableUs, "xdsl2LConfProfTargetSnrmUs"), "xdsl2ChConfProfMaxDataRateUs0"));
        set(port, "vdslRtPhysCurrLineRate",
            rate(attainable(port, kAttainableDs, "xdsl2LConfProfTargetSnrmDs"), "xdsl2ChConfProfMaxDataRateDs0"));
    }
}

std::uint32_t DemoFirmware::attainable(int port, std::uint32_t base, const char* targetMargin) const {
    // Capacity shrinks as the target margin grows.
    const std::uint64_t margin = std::max<std::uint32_t>(read(port, targetMargin), 1);
    // base * 60 / margin in 64 bits, then masked to 24 bits: a target of 60 keeps the base, and
    // 120 halves it, e.g. 105000 becomes 52500.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(base) * kBaseMargin / margin) & 0xFFFFFF;
}

void DemoFirmware::runShowtime(int port) {
    Line& line = m_lines[static_cast<std::size_t>(port)];
    // Counters move only on every tenth showtime step: 10, 20, 30 and so on.
    if (++line.showtimeSteps % kCounterPeriod != 0) {
        return;
    }
    // A clean line: corrections now and then, no bad blocks.
    set(port, "vdslOtIntlvChanFixedOctets", read(port, "vdslOtIntlvChanFixedOctets") + 3);
    set(port, "vdslRtIntlvChanFixedOctets", read(port, "vdslRtIntlvChanFixedOctets") + 5);
    set(port, "DrsCwHistAccCorr", read(port, "DrsCwHistAccCorr") + 2);
}

}  // namespace qsim
