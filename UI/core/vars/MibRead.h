#pragma once
// GetMIBValue: the operator program's one way of reading a MIB object.
// Near-end objects (index below 128) come from ReadMIB; far-end objects
// (index 128 + n is the far end's object n) are located with DescMIB and
// read from far-end memory through the firmware mailbox, at most 100 words
// a request. User-interface thread only.

#include "UI/core/vars/DeskModule.h"

#include <cstdint>
#include <string>

namespace qdesk {

// mode 0: unsigned decimal ("123456" when the value has more than six hex
// digits); 1: the hex text; other: the text exactly as read. "NA" for the
// firmware's not-available markers (7FFFFF, 7FFFFE, C69A53, either case).
// A blank value is "0" in modes 0 and 1. A far-end read whose mailbox
// fails gives "" (nothing was read). In MIB2 mode the library's layout
// warnings are shown at every read. A far-end object that DescMIB cannot
// describe, a mode-0 value that is not hex, and a library that cannot be
// reached throw DeskError.
std::string GetMIBValue(DeskModule& m, std::int32_t port, std::int32_t group, std::int32_t table,
                        std::int32_t index, std::int32_t param, std::int32_t interval, std::int32_t mode);

}  // namespace qdesk
