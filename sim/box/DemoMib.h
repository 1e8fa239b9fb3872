#pragma once
// The demo box's MIB objects: every object its MIB header names, laid out
// in X memory as the link reads them (group bases of the demo image), on
// line ports 1 to 4 for the near end and on each port's far end (memory port
// kDemoFarEnd + port of the demo image) for the copy the firmware mailbox reads. Per-tone data come from
// DemoPerTone; the line status and the rates follow the line's showtime.
//
// Showtime: the firmware variable "ModemStatus" of the demo image reads F;
// an image without that variable has its line in showtime for good.
//
// Over TCP without the MIB setting the box resolves an object itself
// (command 3): demoMibValue() answers it from the same memory, so both
// routes read the same values. Index 0 is the near end's first entry (the
// workbench's "0-Near"), 128 + n the far end's entry n; an index past the
// table's entries is not checked, as in the firmware. The objects past the
// memory layout (demoMibExtras: the line rates of group 0, table 2,
// parameter 10) are answered this way only.

#include <cstdint>
#include <optional>

#include "sim/box/BoxModel.h"
#include "sim/box/DemoImage.h"

namespace qsim {

struct DemoMibPlace {
    std::uint32_t address;  // first word, X space
    int size;               // words
};
// Where an object lies (index 1 to the table's entries), or nothing.
std::optional<DemoMibPlace> demoMibPlace(int group, int table, int index, int param);

// Writes every object (but the firmware information block of the demo
// image, group 2 table 1 parameters 1 to 6) on the near-end ports and the far
// end, and watches the per-tone segment selector, so that a segment written
// to SCStatusSegmentT parameter 1 is in parameter 7 when the write returns.
void loadDemoMib(BoxModel& model);
// Moves the objects that follow the line, at both of its ends: line status,
// rates, counters.
void advanceDemoMib(BoxModel& model, std::uint64_t step);
// The value TCP command 3 answers: the object's first word, or for the line
// rates of group 0, table 2, parameter 10 the line's rate in kbit/s (index 1
// downstream, index 0 upstream; 128 more for the far end's copy).
std::optional<std::int32_t> demoMibValue(const BoxModel& model, const BoxModel::MibAddress& at);
// The demo image's firmware variable of that name, if it has one.
std::optional<DemoVariable> demoVariableNamed(const char* name);
// Whether the line of a near-end port is in showtime.
bool demoShowtime(const BoxModel& model, int port);

}  // namespace qsim
