/*
 * Runs one line of the workbench's command language. CommandRunner::GUIRun builds a
 * BuiltinCommands for the line from its own module, firmware info, view, services and timing.
 * BuiltinCommands::GUIRun lower-cases the line, asks findKeyword for the first table keyword it
 * holds and passes that hit to run, which switches on the keyword and reads its arguments as
 * blank-separated fields. A rungrp hit runs the group through the runner first, then searches the
 * same line again past RunGrp. The waits hold a CommandRunner::StoppableWait on the runner and
 * poll through waitPumping, which pumps window messages between short sleeps.
 */
#include "UI/workbench/runner/BuiltinCommands.h"
#include "UI/core/base/DeskFolder.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/DeskLogs.h"
#include "UI/core/vars/FwInfo.h"
#include "UI/core/desk/LinkCheck.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/core/vars/VarAccess.h"
#include "UI/workbench/runner/CommandRunner.h"

#include <cerrno>
#include <sys/stat.h>

namespace qdesk {
namespace {

// The sleep between two message pumps in waitPumping, so a stop or a closing window is seen within
// about one slice: a 1000 ms wait pumps about 100 times.
constexpr int kPumpSliceMs = 10;

// Field n (counted from 1, as run uses it) of the blank-separated arguments.
std::string field(const std::string& args, int n) {
    return GetField(args, " ", n);
}

}  // namespace

// A fresh BuiltinCommands for each line; it holds only references to the runner's members, so
// nothing of its own survives from one line to the next.
int CommandRunner::GUIRun(std::string& line) {
    return BuiltinCommands(*this, m_module, m_fwInfo, m_view, m_services, m_timing).GUIRun(line);
}

int BuiltinCommands::GUIRun(std::string& line) {
    // The caller's line is changed too, so it sees the lower-cased text after the call.
    line = lowerAscii(line);
    Keyword from = Keyword::Sleep;
    for (;;) {
        const std::optional<KeywordHit> hit = findKeyword(line, from);
        // No keyword left: 0. A line that held only "rungrp <name>" also ends here, so it returns
        // 0 although its group ran.
        if (!hit) {
            return 0;
        }
        if (hit->keyword == Keyword::RunGrp) {
            // A group line may hold a command after the group's name
            // ("rungrp avgtest" also averages): search on after rungrp.
            m_r.RunGrp(trimBlanks(hit->args));
            // A stop during the group ends the line as well: the group's name
            // may hold a keyword ("rungrp g_touch"), which must not run now.
            if (m_r.stopRequested()) {
                // -1 even though no later command ran: the stop counts as the line having run.
                return -1;
            }
            // Restarting after RunGrp keeps rungrp from matching itself again, which would loop
            // for ever; Sleep is skipped too. For "rungrp avgtest" the next search finds "avg"
            // inside the name and averages.
            from = Keyword::DumpMemory;
            continue;
        }
        // run answers false only for a stopwhen on an unknown variable, which gives 0; every other
        // command gives -1.
        return run(*hit) ? -1 : 0;
    }
}

bool BuiltinCommands::run(const KeywordHit& hit) {
    const std::string& a = hit.args;
    switch (hit.keyword) {
    case Keyword::Sleep: {
        const CommandRunner::StoppableWait wait(m_r);
        // The first field is whole seconds; WaitSecs asks the lambda whether to end early, so a
        // stop or a closing window cuts the sleep short.
        WaitSecs(m_module.ctx, ToInt(field(a, 1)), [&wait] { return wait.mustEnd(); });
        break;
    }
    case Keyword::RunGrp:
        // Never reached with a hit: GUIRun handles rungrp before calling run.
        break;
    case Keyword::DumpMemory: {
        const std::int32_t port = ToLong(field(a, 1));
        const std::int32_t spaceField = ToLong(field(a, 2));
        // Field 2 picks the space code: 0 gives 0x40, 1 gives 0x80, any other number gives 0x00.
        const int space = spaceField == 0 ? 0x40 : (spaceField == 1 ? 0x80 : 0x00);
        const std::string address = field(a, 3);
        const std::int32_t count = ToLong(field(a, 4));
        const std::string path = m_r.programPath(field(a, 5));
        const std::int32_t format = ToLong(field(a, 6));
        requireLinkValue(m_module.link.DumpMemory(port, space, address, count, path, format));
        break;
    }
    case Keyword::WaitShowtime:
        waitShowtime(field(a, 1));
        break;
    case Keyword::Matlab: {
        // Run reads "Stop" while the tool works; a click interrupts it.
        const CommandRunner::StoppableWait wait(m_r, true);
        m_services.RunMatlab(a);
        break;
    }
    case Keyword::Plot: {
        const PlotOutcome drawn = m_services.plot(field(a, 1), m_r.programPath("work"));
        if (drawn.failed) {
            // gnuplot's own line says what is wrong with the script or its data.
            throw CommandCauseError(ErrorNumber::FileNotFound, drawn.message);
        }
        // On success the plot's message, when it has one, goes to the history list.
        if (!drawn.message.empty()) {
            m_view.addHistory(drawn.message);
        }
        break;
    }
    case Keyword::ToFreq:
        // Any third field other than 0 passes true.
        m_services.ToFreq(field(a, 1), ToLong(field(a, 2)), ToLong(field(a, 3)) != 0);
        break;
    case Keyword::MkDir: {
        const std::string path = throughHeldFolder(m_r.programPath(field(a, 1)));
        struct stat st {};
        // mkdir is tried only when stat fails, so an existing path, even one naming a file, passes
        // without error.
        if (::stat(path.c_str(), &st) != 0 && ::mkdir(path.c_str(), 0777) != 0) {
            throw fileError(errno, errno == ENOENT);
        }
        break;
    }
    case Keyword::Avg:
        m_view.addHistory("mib Average=" + std::to_string(m_services.CalAvg()));
        break;
    case Keyword::Touch:
        // Resets the touch file and writes "1" into it; a failed write throws, because another
        // program waits for this file.
        appendLogOrThrow(kTouchFile, "1", true);
        break;
    case Keyword::WaitExist:
        waitTouchFile(true);
        break;
    case Keyword::WaitNotExist:
        waitTouchFile(false);
        break;
    case Keyword::StopWhen:
        return stopWhen(a);
    case Keyword::UiAction:
        uiAction(a);
        break;
    case Keyword::MemAction:
        ModemAction(m_module, ToLong(field(a, 1)), field(a, 2));
        break;
    case Keyword::MemOp:
        ModifyVar(m_module, ToLong(field(a, 1)), field(a, 2), field(a, 3));
        break;
    case Keyword::WriteMib:
        // A refused write ends the line with the runner's failure message.
        if (requireLinkValue(m_module.link.WriteMIB(ToLong(field(a, 1)), ToLong(field(a, 2)), ToLong(field(a, 3)),
                                                    ToLong(field(a, 4)), ToLong(field(a, 5)), field(a, 6))) == 0) {
            throw DeskError(ErrorNumber::DeviceIo, "The box did not take the MIB write");
        }
        break;
    case Keyword::PdTest:
        m_services.PD_Matrix();
        break;
    case Keyword::Power:
        // "power 0" switches off, pauses and switches on again; any other first field switches on
        // twice, so the power ends on in both cases.
        m_services.SetPower(field(a, 1) != "0");
        m_module.ctx.clock().sleepMs(m_timing.powerPauseMs);
        m_services.SetPower(true);
        break;
    case Keyword::SetupLineSim:
        // The first argument is always 1; fields 1 and 2 follow, then the line pauses for
        // lineSimPauseMs.
        m_services.SetupLineSim(1, ToLong(field(a, 1)), ToLong(field(a, 2)));
        m_module.ctx.clock().sleepMs(m_timing.lineSimPauseMs);
        break;
    case Keyword::MsgCr:
        m_services.AddReportLine(a);
        break;
    case Keyword::Msg:
        appendLog("", a);
        break;
    case Keyword::WaitUserInput: {
        const std::string text =
            "user input:" + m_module.ctx.prompter().input("please input memo of the test", "", "").value_or("");
        appendLog("", text);
        const std::string file = field(a, 1);
        // Always logged with an empty file name; when field 1 names a file, logged there as well.
        if (!file.empty()) {
            appendLog(file, text);
        }
        break;
    }
    case Keyword::FwInfo: {
        const std::string file = field(a, 1);
        // Without a file name fwinfo does nothing: the firmware information is not even read.
        if (!file.empty()) {
            ReadFwInfo(m_module, m_fwInfo);
            appendLog(file, "fwinfo:" + GetFwInfoText(m_fwInfo, 1));
        }
        break;
    }
    case Keyword::FerroxInit:
        m_services.SetTrafficTester(true);
        break;
    case Keyword::Check:
        check(a);
        break;
    }
    // Every command except stopwhen reaches this and counts as run.
    return true;
}

std::string BuiltinCommands::appendLog(const std::string& file, const std::string& text, bool reset,
                                       bool callerSaysFailure) {
    // An empty name stays empty for AppendLog; any other name goes through the runner's
    // programPath first.
    std::string path = file.empty() ? std::string() : m_r.programPath(file);
    return AppendLog(m_module.ctx, path, text, reset, callerSaysFailure);
}

void BuiltinCommands::appendLogOrThrow(const std::string& file, const std::string& text, bool reset) {
    // The failure is thrown, and said where the command's failures are.
    const std::string failure = appendLog(file, text, reset, true);
    if (!failure.empty()) {
        throw DeskError(ErrorNumber::PathFileAccess, failure);
    }
}

bool BuiltinCommands::waitPumping(int ms, const CommandRunner::StoppableWait& wait) {
    Clock& clock = m_module.ctx.clock();
    // A negative ms counts as 0. The do-while still pumps and checks once, so even ms 0 lets
    // messages through and can see a stop.
    const std::uint64_t until = clock.tickMs() + static_cast<std::uint64_t>(ms > 0 ? ms : 0);
    do {
        m_r.pumpEvents();
        if (wait.mustEnd()) {
            return true;
        }
        clock.sleepMs(kPumpSliceMs);
    } while (clock.tickMs() < until);
    // false: the time ran out with no stop and no closing window.
    return false;
}

// No time limit: the modem may take as long as the line needs. The wait
// ends on the stop request and when the window closes.
void BuiltinCommands::waitShowtime(const std::string& portText) {
    const std::int32_t port = ToLong(portText);
    const CommandRunner::StoppableWait wait(m_r);
    for (;;) {
        bool done = false;
        if (m_module.ctx.settings().bNetwork) {
            // The MIB read writes its result into this 256-blank buffer; NULs are stripped before
            // "&H" is prepended and the text is read as hex.
            std::string value(256, ' ');
            requireLinkValue(m_module.link.ReadMIB(port, 2, 2, 0, 1, 0, value));
            done = ToLong("&H" + StripNulls(value)) == 5;
        } else {
            // Without the network setting the ModemStatus variable is read instead; an empty
            // answer also counts as done.
            const std::string status = trimBlanks(AccessVarByName(m_module, port, true, "ModemStatus", "", 0, 2));
            done = status.empty() || ToLong("&H" + status) == 0xF;
        }
        // Messages are pumped after every poll, and only then is done checked, so the window stays
        // live even when the first poll succeeds.
        m_r.pumpEvents();
        if (done || wait.mustEnd()) {
            return;
        }
        // One poll a second until done, a stop or the window closing.
        if (waitPumping(1000, wait)) {
            return;
        }
    }
}

// The touch file lets a script meet another program: one side touches, the
// other waits. The wait keeps the window responsive and ends on the stop
// request and when the window closes.
void BuiltinCommands::waitTouchFile(bool forExistence) {
    const std::string path = m_module.ctx.localPath(kTouchFile);
    const CommandRunner::StoppableWait wait(m_r);
    for (;;) {
        const bool exists = fileExists(path);
        if (forExistence && exists) {
            // A touch that was waited for is removed, so the next waitexist waits for a fresh
            // touch; a failed removal throws.
            if (const FileError e = removeFile(path)) {
                throw *e;
            }
            return;
        }
        if (!forExistence && !exists) {
            return;
        }
        // Polled every touchPollMs until the wanted state, a stop or the window closing.
        if (waitPumping(m_timing.touchPollMs, wait)) {
            return;
        }
    }
}

bool BuiltinCommands::stopWhen(const std::string& args) {
    // Field 1 names the variable; a name missing from the set returns false, so GUIRun returns 0.
    clsVar* v = m_module.Vars.vars.find(field(args, 1));
    if (v == nullptr) {
        return false;
    }
    const std::string op = field(args, 2);
    v->GetCurrentValue(m_module.ctx, m_module.link);
    // Reads the current value, then takes the newest history entry (index count - 1) as hex text.
    const std::int32_t value = ToLong("&H" + v->GetHisValue(v->iHisCount() - 1));
    const std::int32_t limit = ToLong(field(args, 3));
    // Only ">" and ">=" can fire; any other operator never fires. Example: "stopwhen snr >= 10"
    // with newest value "0C" gives 12 >= 10, so it fires.
    const bool fire = (op == ">" && value > limit) || (op == ">=" && value >= limit);
    if (fire) {
        // A limit reached ends a repeat; it never starts one, so a repeated
        // line that fires does not turn its own repeat on again.
        m_r.stopRepeat();
        m_r.abortScript();
    }
    // true whether or not it fired: the variable was found.
    return true;
}

void BuiltinCommands::check(const std::string& args) {
    const std::int32_t port = ToLong(field(args, 1));
    const std::string kind = field(args, 2);
    const std::string arg = field(args, 3);
    if (kind == "1") {
        const std::string distance = m_view.distanceText();
        // A distance that is not a number shows a message and returns without throwing, so the
        // line still counts as run.
        if (!isNumericText(distance)) {
            m_module.ctx.prompter().message("Line rate check's distance must be numeric");
            return;
        }
        const std::string text = CheckLineRate(m_module, port, arg, m_view.noiseTicked(), ToLong(distance));
        if (!text.empty()) {
            m_view.addHistory(text);
        }
    } else if (kind == "2") {
        // Kind "2" is the one-way packet check and "3" the two-way one; any other kind does
        // nothing.
        m_services.PacketChecker(port, arg);
    } else if (kind == "3") {
        m_services.PacketChecker2Way(port, arg);
    }
}

}  // namespace qdesk
