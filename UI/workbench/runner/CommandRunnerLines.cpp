// CommandRunner: one command line (CmdRun) and the linesim form.

#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskLogs.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/core/binding/LinkApi.h"
#include "UI/workbench/runner/CommandLine.h"
#include "UI/workbench/runner/CommandRunner.h"
#include "UI/workbench/runner/TestLogDir.h"

#include <algorithm>
#include <string>
#include <utility>

namespace qdesk {
namespace {

// Pause between polls of the noise button in waitForNoiseScript, so the wait does not spin; a Stop
// click or the deadline is seen within about this long plus one pump of messages.
constexpr int kNoisePollMs = 10;

// Shared by all three catches in CmdRun; varName is what expandMacros recorded at its start, so it
// is empty when the failure came before that.
std::string cmdRunFailure(const std::string& varName, const std::string& line) {
    return "CmdRun Exception: maybe Variable(" + varName + ")  not exist, or Cmd(" + line + ") error";
}

}  // namespace

// A blank line returns before DepthGuard, so it neither counts as work in hand nor replaces
// m_currentLine.
void CommandRunner::CmdRun(const std::string& line) {
    if (trimBlanks(line).empty()) {
        return;
    }
    const DepthGuard depth(*this);
    // Nested CmdRun calls (a script run from GUIRun) each put their own line here and give the
    // outer one back below, so placeText always quotes the innermost line.
    const std::string outerLine = std::exchange(m_currentLine, trimBlanks(line));
    std::string work = line;
    std::string varName;
    try {
        m_services.ShowCaption(work, true);
        // Only the text before the first apostrophe runs; a line starting with ' becomes empty and
        // nothing runs.
        work = GetField(work, "'", 1);
        if (!work.empty() && expandMacros(work, varName)) {
            // With "#p" the line goes out as a raw command once per port, and GUIRun still gets
            // the unexpanded line; without it a blank is appended, matching the blank
            // sendRawPerPort appends to each raw command.
            const std::size_t portsAt = findNoCase(work, "#p");
            if (portsAt == std::string::npos) {
                work += ' ';
            } else {
                sendRawPerPort(work, portsAt);
            }
            GUIRun(work);
        }
    } catch (const LinkFaultError& e) {
        // The usual text alone would not say that a library of the program
        // folder (or one it needs) could not be loaded, nor which.
        ctx().prompter().message(cmdRunFailure(varName, work) + "\n" + e.description());
    } catch (const CommandCauseError& e) {
        // The specific handlers come before the generic one so their description follows the usual
        // text.
        ctx().prompter().message(cmdRunFailure(varName, work) + "\n" + e.description());
    } catch (const std::exception&) {
        ctx().prompter().message(cmdRunFailure(varName, work));
    }
    m_currentLine = outerLine;
}

// The macros of one line, in their fixed order. False when the line is done
// with: a "##" variable the set lacks, the "#r" macro, or a runevery whose
// turn has not come.
bool CommandRunner::expandMacros(std::string& line, std::string& varName) {
    // Taken before the expansion rewrites the line, so the failure message still names the
    // variable.
    varName = varMacroName(line);
    const VarMacroResult var = expandVarMacro(line, [this](const std::string& name) -> std::optional<std::string> {
        const clsVar* v = m_module.Vars.vars.find(name);
        if (v == nullptr) {
            return std::nullopt;
        }
        return v->addr;
    });
    if (var.kind == VarMacroResult::Kind::UnknownVariable) {
        return false;
    }
    line = var.line;

    const auto replace = [&](std::size_t pos, const std::string& value) {
        line = replaceMacroAt(line, pos, value);
        m_services.ShowCaption(line, true);
    };
    // The macros run in this fixed order, and each one replaces only its first occurrence, found
    // whatever its case; every replacement is shown in the caption at once.
    std::size_t pos = findNoCase(line, "#a");
    if (pos != std::string::npos) {
        // The port's number is the first "-" field of the port text.
        replace(pos, GetField(m_view.portText(), "-", 1));
    }
    pos = findNoCase(line, "#r");
    if (pos != std::string::npos) {
        const auto items = static_cast<double>(m_view.portItems().size());
        const double r = ctx().random().next();
        // Scales the random value into 1..port count; with 4 port items a value of 0 gives 1.
        replace(pos, std::to_string(ToInt((items - 1) * r + 1)));
        return false;
    }
    pos = findNoCase(line, "#l");
    if (pos != std::string::npos) {
        replace(pos, std::to_string(m_state.testLogDir.Counter));
    }
    pos = findNoCase(line, "#d");
    if (pos != std::string::npos) {
        // In mode 1 (loop and linesim forms) the folder is rebuilt from the test condition frame,
        // so it follows the distance now selected; SetupDumpParByUI also makes it and can throw.
        if (m_state.testLogDir.Mode == 1) {
            SetupDumpParByUI();
        }
        replace(pos, m_state.testLogDir.currentDir());
    }
    pos = findNoCase(line, "runevery ");
    if (pos != std::string::npos) {
        // The text before "runevery " is dropped and only its command remains. With a count of 3
        // the command runs when nRunCount is 1, 4, 7 and so on.
        const RunEvery every = parseRunEvery(std::string_view(line).substr(pos + 9));
        const std::int32_t n = ToLong(every.count);
        if (n == 0) {
            throw DeskError(ErrorNumber::InvalidCall, "Division by zero");
        }
        if (m_state.nRunCount % n != 1) {
            return false;
        }
        line = every.command;
        m_services.ShowCaption(line, true);
    }
    pos = findNoCase(line, "#t");
    if (pos != std::string::npos) {
        replace(pos, m_fwInfo.bRT ? "RT" : "OT");
    }
    return true;
}

void CommandRunner::sendRawPerPort(const std::string& line, std::size_t pos) {
    const std::string before = line.substr(0, pos);
    // The two characters of "#p" are cut out; the guard covers "#p" at the line's end. For
    // example, "set #p on" and port 2 send "set 2 on ".
    const std::string after = pos + 2 < line.size() ? line.substr(pos + 2) : std::string();
    for (const std::string& item : m_view.portItems()) {
        const std::int32_t port = ToLong(GetField(item, "-", 1));
        requireLinkValue(m_module.link.RawCommand(before + std::to_string(port) + after + " "));
    }
}

void CommandRunner::runLineSim(const std::string& rest) {
    const FormShowsStop form(*this);
    const std::string script = GetField(rest, " ", 1);
    // Mode 1 makes a "#d" in the script rebuild the log folder for each length.
    m_state.testLogDir.Mode = 1;
    bool memoWritten = false;
    // Two sweeps over every length, first without noise and then with it; the generator's reset
    // script is sent only before the first sweep, and never while the loop is disabled.
    for (const bool noise : {false, true}) {
        m_view.setNoiseTicked(noise);
        if (!noise && !m_view.disableLoopTicked()) {
            m_services.SetupNoiseGenerator(1, programPath("5500_reset.scr"));
        }
        const std::vector<std::string> lengths = m_view.distanceItems();
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            m_view.selectDistance(static_cast<int>(i));
            // The distance is selected before the stop check so that SetupDumpParByUI, reading the
            // frame, sees this length.
            pumpEvents();
            if (stopRequested()) {
                return;
            }
            if (!isNumericText(lengths[i])) {
                continue;
            }
            const PlaceGuard place(*this, "length " + lengths[i] + (noise ? " with" : " without") +
                                              " noise of linesim " + trimBlanks(rest));
            // lineSimLength turns a skipped length into Next, so only EndRun ends the sweep here.
            const LengthStep step = lineSimLength(script, lengths[i], memoWritten);
            if (step == LengthStep::EndRun) {
                return;
            }
        }
    }
}

CommandRunner::LengthStep CommandRunner::lineSimLength(const std::string& script, const std::string& length, bool& memoWritten) {
    const bool disabled = m_view.disableLoopTicked();
    if (!disabled) {
        // With the loop disabled nothing is set up, but the script still runs at each length.
        m_services.SetupLineSim(1, ToLong(m_view.simText()), ToLong(length));
    }
    if (m_view.noiseTicked() && !disabled) {
        // The button is cleared before the generator starts, so the wait below sees only the
        // script's own end enabling it again.
        m_view.setSetupNoiseEnabled(false);
        const std::string noiseScript = programPath("5500_" + length + ".scr");
        m_services.SetupNoiseGenerator(1, noiseScript);
        const LengthStep waited = waitForNoiseScript(noiseScript, length);
        if (waited == LengthStep::Skip) {
            return LengthStep::Next;
        }
        if (waited != LengthStep::Next) {
            return waited;
        }
    }
    // The memo is written once per linesim run, at the first length that reaches this point.
    if (!memoWritten) {
        const std::string logPath = m_view.logPath();
        const std::string folder = trimBlanks(logPath).empty() ? ctx().programFolder() : logPath;
        std::string path = folder + "\\TestCondition.txt";
        // A new Log Path's folders are made first, or the memo is lost. One
        // that cannot be written is lost, and said in the history (so it
        // makes no notice); the sweep goes on with its lengths.
        try {
            CreateDirTree(ctx(), folder);
        } catch (const DeskError&) {
            // said below, as the memo's own failure
        }
        // A non-empty result is the failure's text.
        const std::string failure = AppendLog(ctx(), path, m_view.memo(), true, true);
        if (!failure.empty()) {
            m_view.addHistory("TestCondition.txt not written: " + failure);
        }
        memoWritten = true;
    }
    // The last stop check before the pause and the script.
    pumpEvents();
    if (stopRequested()) {
        return LengthStep::EndRun;
    }
    ctx().clock().sleepMs(m_timing.lineSimScriptPauseMs);
    ScriptRun(script);
    return LengthStep::Next;
}

// Waits, letting messages through, until the noise script's end enables
// btnSetupNoise again; Run reads "Stop" meanwhile. A stop request (or the
// close) ends the script's play and the sweep; a generator that never
// finishes costs this length only, after the limit.
CommandRunner::LengthStep CommandRunner::waitForNoiseScript(const std::string& scriptPath, const std::string& length) {
    // A negative limit is clamped to 0, which makes the deadline now, so the first poll after the
    // tick moves on skips the length.
    const std::uint64_t deadline =
        ctx().clock().tickMs() + static_cast<std::uint64_t>(std::max<std::int64_t>(m_timing.noiseScriptLimitMs, 0));
    // Not a tool wait: a stop ends it without calling InterruptTool.
    const StoppableWait wait(*this);
    while (!m_view.setupNoiseEnabled()) {
        pumpEvents();
        if (wait.mustEnd()) {
            // The stopped generator's EndRun goes up through lineSimLength and ends both sweeps.
            m_services.StopNoiseGenerator();
            return LengthStep::EndRun;
        }
        if (ctx().clock().tickMs() > deadline) {
            // The script never enabled the button, so it is enabled here for the next length and
            // for the operator.
            m_view.setSetupNoiseEnabled(true);
            m_view.addHistory("Noise script " + scriptPath + " did not end within " +
                              std::to_string(m_timing.noiseScriptLimitMs / 1000) + " s; length " + length +
                              " skipped");
            return LengthStep::Skip;
        }
        ctx().clock().sleepMs(kNoisePollMs);
    }
    return LengthStep::Next;
}

}  // namespace qdesk
