/*
 * Runs the analysis helpers that work on files in the program folder. RunAnalysis looks an
 * analysis up by name. Its step 1 dumps that analysis's buffer variable, as lines of words, into
 * run.out. Its step 2 writes run.bat, runs the parser tool with its output sent to run.log,
 * converts the log's line ends and returns the log text. ToFreq reads the band plan edges from the
 * target and rewrites a dump so that it keeps only the in-band tones. GetConfProfValue looks a key
 * up in ConfProf.ini, and RunMatlab sends commands to the numeric tool.
 */
#include "UI/core/tools/AnalysisTools.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/FileCase.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/core/tools/MemoryDebugger.h"
#include "UI/core/vars/VarAccess.h"

#include <array>
#include <filesystem>
#include <utility>

namespace qdesk {

namespace {

constexpr const char* kDumpFile = "run.out";
constexpr const char* kAnalysisBatchFile = "run.bat";
constexpr const char* kToolLog = "run.log";
constexpr const char* kConfProfFile = "ConfProf.ini";
constexpr const char* kLineConverter = "unix2dos";
// Dump size in words, used when the argument is not a number.
constexpr std::int32_t kDefaultDumpWords = 1024;

// One analysis: the name callers use, the variable dumped at step 1, and the tool file run at step
// 2.
struct Analysis {
    const char* name;
    const char* variable;
    const char* tool;
};

constexpr std::array<Analysis, 1> kAnalyses{{{"C_SOC_MSG", "ptbuf", "msgsift.exe"}}};

// Exact, case-sensitive match; a name that is not found makes RunAnalysis return an empty string.
const Analysis* findAnalysis(const std::string& name) {
    for (const auto& a : kAnalyses) {
        if (name == a.name) {
            return &a;
        }
    }
    return nullptr;
}

// Band-plan variables: [direction 1 or 2][first/last][band].
std::string bandVariable(std::int32_t chip, std::int32_t direction, bool last, int band) {
    if (chip == 0) {
        const std::string side = direction == 2 ? "Tx" : "Rx";
        return "vdslLineMCMConfProfile" + side + (last ? "BandStop" : "BandStart") + std::to_string(band);
    }
    const std::string side = direction == 2 ? "Ds" : "Us";
    return "Cfg" + side + "Pb" + std::to_string(band - 1) + (last ? "LastTone" : "FirstTone");
}

// Only ASCII a to z are changed; all other bytes stay as they are.
std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

// Every line, the last included, ends in CRLF; no lines give an empty string.
std::string joinCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

}  // namespace

AnalysisTools::AnalysisTools(DeskModule& module, ProgramLauncher& launcher, NumericTool& numericTool,
                             CaptionFn showCaption, AnalysisTiming timing)
    : m_module(module),
      m_launcher(launcher),
      m_numericTool(numericTool),
      m_showCaption(std::move(showCaption)),
      m_timing(timing) {}

void AnalysisTools::RunMatlab(const std::string& command) {
    // The chain stops at the first step that fails, and a message appears only when the failure
    // text is not empty.
    const bool ok = m_numericTool.connect() && m_numericTool.Execute("cd " + m_module.ctx.programFolder()) &&
                    m_numericTool.Execute(command);
    if (!ok) {
        const std::string text = numericToolFailureText(m_numericTool, kNoNumericToolMessage);
        if (!text.empty()) {
            m_module.ctx.prompter().message(text);
        }
    }
}

std::string AnalysisTools::RunAnalysis(const std::string& name, int step, const std::string& argument) {
    const Analysis* analysis = findAnalysis(name);
    if (analysis == nullptr) {
        return "";
    }
    // Step 1 always returns an empty string; only step 2 returns text, and any other step number
    // returns an empty string.
    if (step == 1) {
        return dumpBuffer(analysis->variable, argument);
    }
    if (step == 2) {
        return runParser(analysis->tool, argument);
    }
    return "";
}

std::string AnalysisTools::dumpBuffer(const std::string& varName, const std::string& argument) {
    AppContext& ctx = m_module.ctx;
    const std::string dumpPath = ctx.programFile(kDumpFile);
    // The dump is rewritten from the start, so a failed read never leaves
    // an earlier dump behind for the parser to take as this one.
    if (auto err = writeFileAtomically(dumpPath, "")) {
        throw *err;
    }
    clsVar* var = m_module.Vars.vars.find(varName);
    if (var == nullptr) {
        ctx.prompter().message("Variable " + varName + " is not in the variable map");
        return "";
    }
    // "2048" dumps 2048 words and also stores 2048 as iSocSize. Text that is not a number, such as
    // "abc", uses 1024 words and leaves the setting as it was.
    const auto size = tryToLong(argument);
    if (size.ok() && size.value <= 0) {
        // A size of no words dumps nothing and, stored, would not load again.
        ctx.prompter().message("Dump size must be above 0");
        return "";
    }
    if (size.ok()) {
        // The new size stays on the variable after the dump.
        var->memsize = size.value;
        ctx.settings().iSocSize = size.value;
    } else {
        var->memsize = kDefaultDumpWords;
    }
    // GetValueAry fills the module's shared ValueAry, and that array is then written to the dump,
    // one entry per line.
    var->GetValueAry(ctx, m_module.link, m_module.ValueAry);
    if (auto err = writeFileAtomically(dumpPath, joinCrLf(m_module.ValueAry))) {
        throw *err;
    }
    return "";
}

std::string AnalysisTools::runParser(const std::string& toolFile, const std::string& argument) {
    AppContext& ctx = m_module.ctx;
    const std::string& toolsSetting = ctx.settings().strToolsDir;
    std::error_code ec;
    const std::string toolsDir = toolsSetting.empty() ? std::string() : ctx.localPath(toolsSetting);
    if (toolsDir.empty() || !std::filesystem::is_directory(toolsDir, ec)) {
        ctx.prompter().message("Please setup tools directory first,tool->setting");
        return "";
    }
    const std::string toolPath = toolsDir + "/" + toolFile;
    const std::string logPath = ctx.programFile(kToolLog);
    // For example, "<tools>/msgsift.exe arg > <program>/run.log" followed by the unix2dos line.
    // The batch is written before the tool is checked, so it exists even when the tool does not.
    const std::string batch = toolPath + " " + argument + " > " + logPath + "\r\n" + kLineConverter + " " + logPath + "\r\n";
    if (auto err = writeFileAtomically(ctx.programFile(kAnalysisBatchFile), batch)) {
        throw *err;
    }
    if (!fileExists(toolPath)) {
        ctx.prompter().message(toolPath + " must exist for analysis, Please compile it first, or setup tools dir");
        return "";
    }
    // The old log is removed first, so a log left by an earlier run is never read as this run's
    // output.
    removeFile(logPath);
    const LaunchResult started = m_launcher.start({toolPath, {argument}, ctx.programFolder(), logPath});
    if (!started.started) {
        removeFile(logPath);  // what a failed start left is no tool output
        // The launcher's reason names the program: "<path>: Permission denied".
        ctx.prompter().message("File not generated: " + started.error);
        return "";
    }
    // The line ends are converted only when the tool exited within toolWaitMs and left a log.
    // After a timeout, whatever log exists is still read below.
    const WaitResult done = m_launcher.waitForExit(started.processId, m_timing.toolWaitMs);
    if (done.state == ExitWait::Exited && fileExists(logPath)) {
        const LaunchResult conv = m_launcher.start({kLineConverter, {logPath}, ctx.programFolder(), {}});
        if (conv.started) {
            m_launcher.waitForExit(conv.processId, m_timing.converterWaitMs);
        }
    }
    if (!fileExists(logPath)) {
        ctx.prompter().message("File not generated");
        return "";
    }
    std::string result;
    // Each piece is preceded by CRLF, so the result starts with a line break; for example, "a\nb"
    // becomes "\r\na\r\nb".
    for (const auto& piece : SplitToArray(GetTextFromFile(ctx, logPath), "\n")) {
        result += "\r\n";
        result += piece;
    }
    return result;
}

void AnalysisTools::ToFreq(const std::string& fileName, std::int32_t direction, bool fill) {
    AppContext& ctx = m_module.ctx;
    try {
        std::array<std::int32_t, 4> first{};
        std::array<std::int32_t, 4> last{};
        // Each of the four bands needs two reads, the first and the last tone. Any direction other
        // than 1 or 2 skips the reads and leaves every edge at 0.
        if (direction == 1 || direction == 2) {
            for (int band = 1; band <= 4; ++band) {
                for (const bool isLast : {false, true}) {
                    const std::string word = AccessVarByName(m_module, ctx.settings().iPort, true,
                                                             bandVariable(ctx.settings().iChip, direction, isLast, band),
                                                             "", 0, 2);
                    // A value that is not hex throws here and is reported by the handlers at the
                    // end.
                    const std::int32_t v = valueOrThrow(tryHexToLong(word));
                    if (v < 0 || v >= kBandPlanTones) {
                        throw DeskError(ErrorNumber::Overflow,
                                        "band edge " + std::to_string(v) + " is beyond tone " +
                                            std::to_string(kBandPlanTones - 1) + " of every known band plan");
                    }
                    (isLast ? last : first)[static_cast<std::size_t>(band - 1)] = v;
                }
            }
        }
        // The dump the line names, whatever the case of its name: the
        // runner lower-cases the line.
        const std::string path = findFileAnyCase(ctx.programFile(fileName));
        const std::vector<std::string> input = SplitToArray(GetTextFromFile(ctx, path), "\r\n");
        std::int64_t n = 0;
        std::string caption = "Bandplan=";
        for (std::size_t j = 0; j < 4; ++j) {
            // Band edges are inclusive, so the tone count is n plus the number of bands. For
            // example, bands 33..859 and 870..1205 with two absent bands give n = 826 + 335 = 1161
            // and "Bandplan=33,859,870,1205,0,0,0,0,size=1161 +band_number".
            n += static_cast<std::int64_t>(last[j]) - first[j];
            // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict)
            // on a literal + std::to_string() concatenation.
            if (j != 0) {
                caption += ',';
            }
            caption.append(std::to_string(first[j])).append(1, ',').append(std::to_string(last[j]));
        }
        caption += ",size=" + std::to_string(n) + " +band_number";
        if (m_showCaption) {
            m_showCaption(caption, true);
        }
        std::vector<std::string> output;
        std::size_t next = 0;
        // The highest tone written so far, so that with fill line t always
        // holds tone t, also after an absent band.
        std::int64_t written = -1;
        bool shortage = false;
        for (std::size_t j = 0; j < 4 && !shortage; ++j) {
            // A band that starts at tone 0 counts as absent and takes no input lines.
            if (first[j] == 0) {
                continue;
            }
            if (fill) {
                for (std::int64_t t = written + 1; t < first[j]; ++t) {
                    output.emplace_back("0");
                }
            }
            // Input lines are used in order across all bands; a shortage stops every band that
            // follows.
            for (std::int64_t t = first[j]; t <= last[j]; ++t) {
                if (next >= input.size()) {
                    ctx.prompter().message(
                        "toFreq data count not correct! Need dump more data,tone total-band number=" + std::to_string(n));
                    shortage = true;
                    break;
                }
                output.push_back(input[next++]);
            }
            written = std::max<std::int64_t>(written, last[j]);
        }
        // The dump is overwritten in place with the selected lines, including the part that was
        // collected before a shortage.
        if (auto err = writeFileAtomically(path, joinCrLf(output))) {
            throw *err;
        }
    } catch (const DeskError& e) {
        ctx.prompter().message("ToFreq exception:" + e.description());
    } catch (const std::exception& e) {
        // Other exceptions are turned into a DeskError so that the message has the same form.
        ctx.prompter().message("ToFreq exception:" + toDeskError(e).description());
    }
}

std::string GetConfProfValue(AppContext& ctx, const std::string& key) {
    const std::string path = ctx.programFile(kConfProfFile);
    // A missing file gives an empty value, but a file that exists and cannot be read throws.
    if (!fileExists(path)) {
        return "";
    }
    std::string bytes;
    if (auto err = readFile(path, bytes)) {
        throw *err;
    }
    // Keys match after trimming and upper-casing, so " rate " matches "RATE".
    const std::string wanted = upper(trimBlanks(key));
    std::string value;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string_view line(bytes.data() + pos, end - pos);
        // The CR of a CRLF line end is stripped so that it does not become part of the value.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The loop keeps going after a match, so the last matching line wins.
        if (upper(trimBlanks(GetField(line, "=", 1))) == wanted) {
            value = trimBlanks(GetField(line, "=", 2));
        }
        pos = end + 1;
    }
    return value;
}

}  // namespace qdesk
