#pragma once
// The front-end test's logic: one-bit commands to the firmware through the
// first word of its variable MessageFlag, tone samples made by the outside
// tone tool "wavecraft.exe" (tools folder) and written into the firmware's
// txBuffer, and the capture of its rxBuffer into "afedata.txt". Every access
// goes to line port 1.
//
// Files in the program folder: "run.bat" (one line: the tool's path and its
// four arguments, written for whoever runs the tool by hand), "wavecraft.txt"
// (the tool's output, one hex word a line; a line holding "lipping" reports
// clipping) and "afedata.txt" (8192 words as QuelbrinLink's decimal dump).
// The tool is started from an argument list, never through a shell; the
// desk waits for it at most 1000 ms per 60 bins of the range.
//
// Failures are messages through the prompter; a library that cannot be
// reached throws DeskError to the caller. User-interface thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/base/ProgramLauncher.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

// The MessageFlag commands, as the hexadecimal text written.
namespace afe {
inline constexpr const char* kApply = "1";
inline constexpr const char* kCapture = "2";
inline constexpr const char* kTxDisable = "4";
inline constexpr const char* kTxEnable = "8";
inline constexpr const char* kStopTx = "10";
inline constexpr const char* kStartTx = "20";
inline constexpr const char* kWriteAfe8 = "40";
inline constexpr const char* kReadAfe8 = "80";
}  // namespace afe

// The tone levels 0, -0.5, -1, ... -500 as decimal texts.
std::vector<std::string> toneLevels();

// The longest the desk waits for the tone tool over a bin range: (last -
// first) / 60 seconds, 0 when not above 0.
std::int32_t toneToolWaitMs(double firstBin, double lastBin);

class FrontEndTest {
public:
    FrontEndTest(DeskModule& module, ProgramLauncher& launcher);

    // Writes the command to MessageFlag; the result is not checked.
    void SendFlag(const std::string& hexValue);
    // Writes run.bat and starts the tone tool, then waits for it.
    void GenerateSample(const std::string& level, const std::string& firstBin, const std::string& lastBin,
                        const std::string& missingBin);
    // Copies wavecraft.txt into txBuffer, one word a line from offset 0.
    void WriteSamples();
    // Sends the capture command, then dumps rxBuffer to afedata.txt.
    void Capture();

private:
    DeskModule& m_module;
    ProgramLauncher& m_launcher;
};

}  // namespace qdesk
