#pragma once
// The demo box's firmware loop over its image (DemoImage): each line port's
// modem trains up to showtime after every host connect and every retrain
// request, raising its line-diagnostic bits and modem states on the way,
// then runs with its line rates, clock word and counters. The firmware
// mailbox answers as the desk's modem actions and far-end reads expect:
//
// - VmeDslCmd 81407D reads VmeDslCmdReg word 2 words from the far end's
//   memory at VmeDslCmdReg word 1 into CfgParamsTempBuf, echoes the request
//   tag (word 0) in VmeRxNsfRdId and answers 51407D (49407D when the count
//   is 0 or above 128);
// - VmeDslCmd 810007 answers 510007 and retrains softly (from the handshake);
//   any other command answers 49 in its top byte;
// - bit 000100 of SystemFlag3 drops the line and retrains from the start;
//   the firmware clears the bit when it takes the request.
//
// A training takes the line profile the host wrote (xdsl2LConfProf...,
// xdsl2ChConfProf...): the line rates are capped by its maximum data rates
// and the boot-parameter words show it. Words the host wrote since its last
// connect are left alone (BoxModel::animate); the mailbox answers always
// take.
//
// Mailbox commands are answered on the writing front end's thread, before
// the write's reply goes out; step() runs on the caller's thread. Stop the
// front ends before the firmware goes away.

#include <array>
#include <cstdint>
#include <mutex>

#include "sim/box/BoxModel.h"
#include "sim/box/DemoImage.h"

namespace qsim {

// Steps a training takes from a (re)start to showtime, and per stage.
constexpr int kDemoStageSteps = 2;

class DemoFirmware {
public:
    explicit DemoFirmware(BoxModel& model);
    ~DemoFirmware();
    DemoFirmware(const DemoFirmware&) = delete;
    DemoFirmware& operator=(const DemoFirmware&) = delete;

    // One firmware tick (100 ms in quelbrin-boxsim).
    void step();
    // Steps from a restart until showtime.
    static int trainingSteps();
    // Whether line port (1 to 4) is in showtime.
    bool showtime(int port) const;

private:
    struct Line {
        int stage = -1;     // training stage; -1 idle (no connect yet)
        int stageStep = 0;  // steps spent in the stage
        bool restartHard = false;
        bool restartSoft = false;
        std::uint64_t showtimeSteps = 0;
        std::uint32_t initBits = 0, trnBits = 0, stBits = 0;
    };

    void onHostWrite(int port, int space, std::uint32_t address, std::uint32_t value);
    void answerMailbox(int port, std::uint32_t command);
    void restart(int port, bool hard);
    void enterStage(int port, int stage);
    void runShowtime(int port);
    std::uint32_t attainable(int port, std::uint32_t base, const char* targetMargin) const;
    std::uint32_t read(int port, const char* name, std::uint32_t offset = 0) const;
    void set(int port, const char* name, std::uint32_t value, std::uint32_t offset = 0);
    void answer(int port, const char* name, std::uint32_t value, std::uint32_t offset = 0);

    BoxModel& m_model;
    mutable std::mutex m_mutex;
    std::array<Line, kDemoPorts + 1> m_lines{};  // [1] to [kDemoPorts]
    std::uint64_t m_connects = 0;
    std::uint64_t m_steps = 0;
};

}  // namespace qsim
