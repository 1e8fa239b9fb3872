#pragma once
// The desk's outside analysis tools: the numeric tool (RunMatlab), the
// named analyses that dump a firmware buffer and run a parser over it
// (RunAnalysis), the per-tone reshaping of a dump by the band plan
// (ToFreq) and the line-profile settings file (GetConfProfValue).
//
// Files lie in the program folder: "run.out" (the dump, one six-digit word
// a line), "run.bat" (the two lines that run a parser and turn its log's
// line ends into CR LF, written before each start for tools that read it),
// "run.log" (the parser's output) and "ConfProf.ini". Parsers are started
// from an argument list (ProgramLauncher), the dump's path as their one
// argument and their output going to run.log; the desk waits for a parser
// up to AnalysisTiming.toolWaitMs and then reads run.log as it stands.
//
// Failures are messages through the prompter (texts in the .cpp).
// User-interface thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/tools/NumericTool.h"
#include "UI/core/base/ProgramLauncher.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qdesk {

struct AnalysisTiming {
    int toolWaitMs = 1000;
    int converterWaitMs = 1000;
};

// The most tones a band plan the desk knows has: VDSL2 up to profile 17a
// at 4.3125 kHz spacing uses tones 0 to 4095 (30a, at twice the spacing,
// fewer), as the per-tone data's 8 segments of 512 show. ToFreq refuses a
// band edge beyond the last of them, so a box's wild word cannot make it
// write millions of lines.
inline constexpr std::int32_t kBandPlanTones = 4096;

// The caption and log line of the main window (text, bLog).
using CaptionFn = std::function<void(const std::string&, bool)>;

class AnalysisTools {
public:
    AnalysisTools(DeskModule& module, ProgramLauncher& launcher, NumericTool& numericTool, CaptionFn showCaption,
                  AnalysisTiming timing = {});

    // "cd <program folder>", then the command. A command the tool refused
    // shows "Numeric tool error: " and the first line of the tool's error
    // (the tool lives on); any other failure shows
    // "Please run MatLab First,Cmd is MatLab/automation".
    void RunMatlab(const std::string& command);

    // Step 1: dump (argument: size in words); step 2: run the parser over
    // argument and return its output, each line as CR LF + line.
    std::string RunAnalysis(const std::string& name, int step, const std::string& argument);

    // direction 1 upstream, 2 downstream; fill: zeros for tones outside the
    // bands, so output line t holds tone t. A band edge outside 0 to
    // kBandPlanTones - 1 is refused with "ToFreq exception:" and the edge,
    // and the file is left alone.
    void ToFreq(const std::string& fileName, std::int32_t direction, bool fill);

private:
    std::string dumpBuffer(const std::string& varName, const std::string& argument);
    std::string runParser(const std::string& toolFile, const std::string& argument);

    DeskModule& m_module;
    ProgramLauncher& m_launcher;
    NumericTool& m_numericTool;
    CaptionFn m_showCaption;
    AnalysisTiming m_timing;
};

// The value of key in ConfProf.ini (trimmed, keys without regard to case,
// the last line wins), "" when the file or the key is absent. A file that
// exists but cannot be read throws DeskError.
std::string GetConfProfValue(AppContext& ctx, const std::string& key);

}  // namespace qdesk
