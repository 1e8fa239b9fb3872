#pragma once
// The view-window words of the modem's sample stream: four firmware words in
// space X that choose what the sample display shows (bin 000600, scale
// 000601, offset X 000602, offset Y 000603), read into and written from the
// settings window, and the offset stepping of its arrow keys.
//
// Calls block for as long as the library does. A library that cannot be
// reached throws DeskError to the caller. User-interface thread only.

#include "UI/core/vars/DeskModule.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qdesk {

struct ViewWindowValues {
    std::string bin;      // decimal
    std::string scale;    // decimal
    std::string offsetX;  // hexadecimal
    std::string offsetY;  // hexadecimal
};

// The line port the view-window words go to: the text as a number; a text
// that is not numeric gives port 1 (the caller shows "1" in its box).
struct ViewWindowPort {
    std::int32_t port = 1;
    bool replaced = false;
};
ViewWindowPort viewWindowPort(const std::string& text);

// Reads the four words in address order. Bin and scale come back as
// decimal, the offsets as the six digits read. nullopt when the first
// refused read ended it; the values read before it are in `partial`.
std::optional<ViewWindowValues> ReadViewWinWords(DeskModule& module, int port, ViewWindowValues* partial = nullptr);

// Writes the four words in address order: bin and scale (decimal texts)
// and the offsets (hexadecimal texts) as hexadecimal. Results are not
// looked at. Throws DeskError when a text is not a number of its kind; no
// word is written then.
void WriteViewWinWords(DeskModule& module, int port, const ViewWindowValues& values);

// Steps a six-digit hexadecimal offset by a hexadecimal step in 24-bit
// signed arithmetic: sums stop at +0x800000 and -0x7FFFFF; a text of 7 or
// more characters gives "0"; the result is upper-case hexadecimal, the
// last six digits of a negative one. nullopt when the step or the offset
// is not hexadecimal.
std::optional<std::string> StepOffset(const std::string& text, const std::string& step, bool add);

}  // namespace qdesk
