#pragma once
// The demo box's memory image: the firmware information block the desk reads
// for its caption, and a few dozen firmware variables that move, so a desk
// connected to quelbrin-boxsim has something to watch.
//
// The image is the same on line ports 1 to 4. Pure functions of the model and
// a step count; the caller decides the pace. The image also carries the
// MIB layout the link checks before it reads MIB objects from memory.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/box/BoxModel.h"

namespace qsim {

enum class DemoMotion { Fixed, Counter, Triangle, Wander, Toggle };

struct DemoVariable {
    const char* name;
    char memType;           // 'X' or 'Y'
    std::uint32_t address;
    std::uint32_t start;    // value at step 0
    DemoMotion motion;
    std::uint32_t span;     // counter step, triangle height or wander range
};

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

// Writes the firmware information block, the MIB layout with the firmware
// information objects (group 2, table 1, index 1, parameters 1 to 6, in
// memory and as the TCP box's MIB objects) and the variables' start values.
void loadDemoImage(BoxModel& model);
// Moves every variable to its value at the given step.
void advanceDemo(BoxModel& model, std::uint64_t step);
// The value of one variable at a step (what advanceDemo writes).
std::uint32_t demoValue(const DemoVariable& v, std::uint64_t step);
// The variables as a plain variable list file: "X 1000 1 name" lines, LF ends.
std::string demoVariableList();

}  // namespace qsim
