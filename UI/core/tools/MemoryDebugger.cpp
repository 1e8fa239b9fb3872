/*
 * Keeps named copies of the ten capture logs per model and loop, puts them back, and drives the
 * numeric tool and the link for plots and fresh captures. A backup reads each current capture and
 * swaps its memo lines for ones made from the detail text. It then rewrites the capture with them
 * and copies it into the model-and-loop folder under a version label. Versions are found later by
 * listing that folder's NoiseFloor files. DumpLogs shares the stop flag with requestStop, which
 * sets it only while the dump's busy guard holds m_dumping true.
 */
#include "UI/core/tools/MemoryDebugger.h"
#include "UI/core/base/DeskFolder.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/FileLines.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace qdesk {

namespace {

// The order the backup takes the kinds in; a missing capture ends it there.
constexpr std::array<const char*, kCaptureKinds> kBackupOrder = {
    "NoiseFloor", "ChannelResp", "ReverbNoCpNoise", "ReverbCpNoise", "MedleyNoise",
    "RxFiFo",     "FFTout",      "Ftbuf",           "tbuf2",         "ChannelPhase"};


std::string twoDigits(int v) {
    char buf[8];
    // The remainder by 100 keeps two digits, e.g. 7 gives "07" and 123 gives "23".
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return buf;
}

// rfind from position 0 only tests a match at the start, so it never scans the rest of the string.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::vector<std::string> lineSimModels() { return {"N400", "UserModel"}; }

std::vector<std::string> modelLoops(const std::string& model) {
    if (model == "N400") {
        return {"Bypass",          "EIA LOOP 1",      "EIA LOOP 2",      "EIA LOOP 3",    "EIA LOOP 4",
                "EIA LOOP 5",      "ANSI LOOP 1",     "ANSI LOOP 2",     "ANSI LOOP 5",   "ANSI LOOP 7",
                "ANSI LOOP 8",     "ANSI LOOP 9",     "ANSI LOOP 13",    "MID-ANSI LOOP 7", "CSA LOOP 4",
                "CSA LOOP 6",      "CSA LOOP 7",      "CSA LOOP 8",      "MID-CSA LOOP6", "VARIABLE 24 AWG",
                "VAR 24 AWG+TAPS", "VARIABLE 26 AWG", "VAR 26 AWG+TAPS"};
    }
    if (model == "UserModel") {
        return {"UserChannel"};
    }
    return {};
}

std::string versionLabel(const std::string& memo, const LocalTime& now) {
    if (!memo.empty()) {
        return memo;
    }
    // With no memo the label comes from the clock, e.g. month 3, day 9, minute 5 gives "03090509".
    return twoDigits(now.month) + twoDigits(now.day) + twoDigits(now.minute) + twoDigits(now.day);
}

std::vector<std::string> SplitDetailMemo(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) {
        return lines;
    }
    // Without a CR LF the whole text is one line: only trailing spaces are cut, leading ones stay,
    // and a text of only spaces leaves the bare prefix.
    if (text.find("\r\n") == std::string::npos) {
        const auto end = text.find_last_not_of(' ');
        lines.push_back(kMemoPrefix + (end == std::string::npos ? std::string() : text.substr(0, end + 1)));
        return lines;
    }
    std::size_t pos = 0;
    // Each CR LF closes a piece and the text after the last one is a piece too, so "a\r\n" yields
    // two lines, the second holding only the prefix.
    for (;;) {
        const std::size_t end = text.find("\r\n", pos);
        const std::string piece = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        lines.push_back(kMemoPrefix + trimBlanks(piece));
        if (end == std::string::npos) {
            break;
        }
        pos = end + 2;
    }
    return lines;
}

std::optional<std::string> versionOfBackupName(const std::string& fileName) {
    std::size_t pos = std::string::npos;
    // Finds the third underscore, e.g. "NoiseFloor_N400_Bypass_A1.log" gives "A1". The first
    // search starts at 0, and each later one starts just past the previous underscore.
    for (int i = 0; i < 3; ++i) {
        pos = fileName.find('_', pos == std::string::npos ? 0 : pos + 1);
        if (pos == std::string::npos) {
            return std::nullopt;
        }
    }
    const std::size_t dot = fileName.find('.', pos + 1);
    if (dot == std::string::npos) {
        return std::nullopt;
    }
    return fileName.substr(pos + 1, dot - pos - 1);
}

MemoryDebugger::MemoryDebugger(DeskModule& module, NumericTool& numericTool)
    : m_module(module), m_numericTool(numericTool) {}

std::string MemoryDebugger::backupFolder(const std::string& model, const std::string& loop) const {
    return m_module.ctx.programFile(model + "_" + loop);
}

std::string MemoryDebugger::backupFile(const std::string& kindName, const std::string& model,
                                       const std::string& loop, const std::string& version) const {
    return backupFolder(model, loop) + "/" + kindName + "_" + model + "_" + loop + "_" + version + ".log";
}

std::vector<std::string> MemoryDebugger::versions(const std::string& model, const std::string& loop) const {
    std::vector<std::string> found;
    std::error_code ec;
    // The error_code overloads keep filesystem failures from throwing; a missing or unreadable
    // folder just yields no versions.
    const std::filesystem::path folder = throughHeldFolder(backupFolder(model, loop));
    if (!std::filesystem::is_directory(folder, ec)) {
        return found;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // NoiseFloor comes first in the backup order, so one entry per version is counted. The
        // length 15 is "NoiseFloor_" (11) plus ".log" (4), the shortest name with both ends.
        if (!startsWith(name, "NoiseFloor_") || name.size() < 15 || name.substr(name.size() - 4) != ".log") {
            continue;
        }
        if (auto v = versionOfBackupName(name)) {
            found.push_back(*v);
        }
    }
    // The directory listing has no set order, so the labels are put in plain string order.
    std::sort(found.begin(), found.end());
    return found;
}

std::string MemoryDebugger::versionMemo(const std::string& model, const std::string& loop,
                                        const std::string& version) {
    std::vector<std::string> lines;
    // Only the prefixed memo lines of the version's NoiseFloor file are read; a missing or
    // unreadable file gives an empty memo.
    if (!ReadDumpLog(true, backupFile("NoiseFloor", model, loop, version), lines)) {
        return "";
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Every line kept here starts with the prefix, so cutting its length leaves the memo text.
        // Joining with CR LF gives the form SplitDetailMemo cuts again.
        text += (i == 0 ? "" : "\r\n") + lines[i].substr(std::string(kMemoPrefix).size());
    }
    return text;
}

bool MemoryDebugger::ReadDumpLog(bool memo, const std::string& path, std::vector<std::string>& lines) {
    // A missing file is reported only by the false result; a read failure also gets a message.
    if (!fileExists(path)) {
        return false;
    }
    std::string bytes;
    if (readFile(path, bytes)) {
        m_module.ctx.prompter().message(path + " operation error, can't backup");
        return false;
    }
    for (auto& line : fileLines(bytes)) {
        // memo picks the side kept: true keeps only lines starting with the prefix, false only the
        // rest, so together the two calls cover every line.
        if (startsWith(line, kMemoPrefix) == memo) {
            lines.push_back(std::move(line));
        }
    }
    return true;
}

int MemoryDebugger::BackupCurrent(const std::string& model, const std::string& loop, const std::string& memo,
                                  const std::string& detail) {
    AppContext& ctx = m_module.ctx;
    const std::string version = versionLabel(memo, ctx.clock().localTime());
    // The label becomes part of a file name: a separator would put the
    // backup into another folder, or outside the backups altogether.
    if (version.find_first_of("/\\") != std::string::npos || version.find('\0') != std::string::npos) {
        ctx.prompter().message("Backup Memo can't hold / or \\: " + version);
        return -1;
    }
    std::error_code ec;
    // All missing parent folders are made; an existing folder is no error.
    std::filesystem::create_directories(throughHeldFolder(backupFolder(model, loop)), ec);
    if (ec) {
        ctx.prompter().message(backupFolder(model, loop) + " operation error, can't backup");
        return 0;
    }
    int done = 0;
    // Kinds go in the fixed backup order. The first capture that is missing or unreadable ends the
    // loop, so the count covers only a leading run of kinds.
    for (const char* kind : kBackupOrder) {
        // Each file starts from the new memo lines, and ReadDumpLog then appends the capture's
        // data lines after them, dropping its old memo.
        std::vector<std::string> lines = SplitDetailMemo(detail);
        const std::string current = ctx.programFile(std::string(kind) + ".log");
        if (!ReadDumpLog(false, current, lines)) {
            break;
        }
        std::string bytes;
        for (const auto& line : lines) {
            // Blank lines are dropped, and every kept line ends in CR LF.
            if (!line.empty()) {
                bytes += line;
                bytes += "\r\n";
            }
        }
        const std::string target = backupFile(kind, model, loop, version);
        // The current capture is rewritten with the new memo before it is copied, so it and its
        // backup carry the same memo. A nonzero result from either call stops the backup.
        if (writeFileAtomically(current, bytes) || copyFileAtomically(current, target)) {
            ctx.prompter().message(current + " operation error, can't backup");
            break;
        }
        ++done;
    }
    // Counts kinds fully written, e.g. 3 when the fourth capture is missing; 0 also comes back
    // when the folder cannot be made.
    return done;
}

bool MemoryDebugger::RestoreVersion(const std::string& model, const std::string& loop, const std::string& version) {
    AppContext& ctx = m_module.ctx;
    // The NoiseFloor backup marks a version as present, as versions() lists them.
    if (!fileExists(backupFile("NoiseFloor", model, loop, version))) {
        return false;
    }
    // Restore walks kCaptureNames and goes on past missing or failed kinds, so each kind is tried.
    for (const char* kind : kCaptureNames) {
        const std::string from = backupFile(kind, model, loop, version);
        const std::string to = ctx.programFile(std::string(kind) + ".log");
        // A kind missing from the version leaves its current capture as it is,
        // and says so, rather than passing it off as part of this version.
        if (!fileExists(from)) {
            ctx.prompter().message(from + " is missing, " + kind + ".log not restored");
            continue;
        }
        if (copyFileAtomically(from, to)) {
            ctx.prompter().message(to + " operation error, can't restore");
        }
    }
    // true means the version exists, not that every kind was restored.
    return true;
}

bool MemoryDebugger::runToneStudy(bool first, const CaptureChoice& chosen) {
    std::string flags;
    // One '1' or '0' per check box in check-box order, e.g. only the first two chosen gives
    // "1100000000".
    for (bool c : chosen) {
        flags += c ? '1' : '0';
    }
    // The cd runs on every call, so it holds even when the tool was already running; && stops at
    // the first failure.
    bool ok = m_numericTool.connect() && m_numericTool.Execute("cd " + m_module.ctx.programFolder());
    if (ok && first) {
        // On the first plot the script is called once with '1' before the plotting call.
        ok = m_numericTool.Execute("ToneStudy2('1')");
    }
    return ok && m_numericTool.Execute("ToneStudy2('0', '" + flags + "')");
}

std::string MemoryDebugger::failureText() const {
    return numericToolFailureText(m_numericTool, kNoNumericToolMessage);
}

void MemoryDebugger::PlotWithMatlab(bool first, const CaptureChoice& chosen) {
    if (!runToneStudy(first, chosen)) {
        const std::string text = failureText();
        // failureText is empty after an interrupt, and then nothing is shown.
        if (!text.empty()) {
            m_module.ctx.prompter().message(text);
        }
    }
}

int MemoryDebugger::DumpLogs(const CaptureChoice& chosen) {
    // Busy sets m_dumping for the whole call and clears it on every exit, exceptions included, so
    // requestStop takes effect only during a dump.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(m_dumping);
    int maximum = 0;
    try {
        for (int kind = 1; kind <= kCaptureKinds; ++kind) {
            // Window messages run before each kind, so a stop clicked during the previous kind is
            // seen before the next one is asked for.
            m_module.ctx.events().processEvents();
            // The link numbers kinds from 1, while the check boxes count from 0.
            if (!m_bStopDump && chosen[static_cast<std::size_t>(kind - 1)]) {
                maximum = std::max(maximum, requireLinkValue(m_module.link.QBAction(ACTION_DUMPLOG, kind)));
            }
        }
    } catch (...) {
        // The stop request is cleared even when the link throws, so it cannot carry over into the
        // next dump.
        m_bStopDump = false;
        throw;
    }
    m_bStopDump = false;
    return maximum;
}

}  // namespace qdesk
