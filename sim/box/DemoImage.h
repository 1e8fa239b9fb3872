#pragma once
// The demo box's memory image: the firmware information block the desk reads
// for its caption, and a few dozen firmware variables that move, so a desk
// connected to quelbrin-boxsim has something to watch.
//
// The image is the same on line ports 1 to 4. Pure functions of the model and
// a step count; the caller decides the pace.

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

const std::vector<DemoVariable>& demoVariables();

// Writes the firmware information block and the variables' start values.
void loadDemoImage(BoxModel& model);
// Moves every variable to its value at the given step.
void advanceDemo(BoxModel& model, std::uint64_t step);
// The value of one variable at a step (what advanceDemo writes).
std::uint32_t demoValue(const DemoVariable& v, std::uint64_t step);
// The variables as a plain variable list file: "X 1000 1 name" lines, LF ends.
std::string demoVariableList();

}  // namespace qsim
