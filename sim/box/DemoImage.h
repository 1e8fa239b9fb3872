#pragma once
// The demo box's memory image: the firmware information block the desk reads
// for its caption, the firmware variables the desk reads by name (modem
// state, line diagnostics, rates and counters, the mailbox, the line
// profile, the band plan, the SOC message buffer ptbuf) and a few dozen
// generic variables that move, so a desk connected to quelbrin-boxsim has
// something to watch. DemoFirmware runs the firmware over this image.
//
// The image is the same on line ports 1 to 4; each port's far end (the
// modem at the other end of its line, read through the mailbox) is memory
// port kDemoFarEnd + port. Pure functions of the model and a step count;
// the caller decides the pace. The image also carries the MIB layout the
// link checks before it reads MIB objects from memory.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/box/BoxModel.h"

namespace qsim {

enum class DemoMotion { Fixed, Counter, Triangle, Wander, Toggle };

struct DemoVariable {
    const char* name;
    char memType;           // 'X', 'Y' or 'P'
    std::uint32_t address;
    std::uint32_t start;    // value at step 0
    DemoMotion motion;      // Fixed: written at load, then the firmware's
    std::uint32_t span;     // counter step, triangle height or wander range
    std::uint32_t size = 1; // words
};

// The box's memory space codes.
constexpr int kSpaceX = 0x40;
constexpr int kSpaceY = 0x80;
constexpr int kSpaceP = 0x00;

constexpr int kDemoPorts = 4;
// Memory port of line port p's far end: kDemoFarEnd + p.
constexpr int kDemoFarEnd = 0x80;

constexpr std::uint32_t kDemoInfoPointer = 0x7FFF;   // P space: pointer to the block
constexpr std::uint32_t kDemoPackageWord = 0x7FEF;   // P space: package version code
constexpr std::uint32_t kDemoInfoBase = 0x004A0;     // X space: version, date, time, board, terminal, extra

// The MIB layout in X space: header word, group base table, end mark.
constexpr std::uint32_t kDemoMibBase = 0x6C00;
constexpr std::uint32_t kDemoMibHeader = 0x000600;
constexpr std::uint32_t kDemoMibEndMarkAddress = kDemoMibBase + 0x1292;
constexpr std::uint32_t kDemoMibEndMark = 0xEAEAEA;
// Bases of groups 0 to 5 (the words at kDemoMibBase + 2 to + 7), each far
// enough from the next for its tables.
constexpr std::array<std::uint32_t, 6> kDemoMibGroupBases = {0x8000, 0x9000, 0x9100, 0x9300, 0x9400, 0x9600};

const std::vector<DemoVariable>& demoVariables();
// The variable of that exact name; nullptr when the image has none.
const DemoVariable* demoVariable(const std::string& name);
// The box's memory space code of a memory type letter (X, Y, P).
int demoSpace(char memType);

// Writes the firmware information block, the MIB layout with the firmware
// information objects (group 2, table 1, index 1, parameters 1 to 6, in
// memory and as the TCP box's MIB objects), the variables' start values,
// the SOC message buffer and, at the far ends, the information block of a
// remote-side modem and the same MIB layout. Firmware writes: nothing the
// host wrote is kept.
void loadDemoImage(BoxModel& model);
// Moves every moving variable to its value at the given step, leaving the
// words the host wrote since its last connect alone.
void advanceDemo(BoxModel& model, std::uint64_t step);
// The value of one variable at a step (what advanceDemo writes).
std::uint32_t demoValue(const DemoVariable& v, std::uint64_t step);
// Word k of the SOC message buffer ptbuf.
std::uint32_t demoSocWord(std::uint32_t k);
// The variables as a plain variable list file: "X 1000 1 name" lines, LF ends.
std::string demoVariableList();

}  // namespace qsim
