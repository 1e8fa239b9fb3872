/*
 * Writes snapshots of MIB values, read over the module's link, to text files, either once on a
 * click or repeatedly on a timer. btnRepeatDump_Click checks the connection, lets the user clear
 * or annotate the value file, and then either calls DumpToFile at once (period 0) or arms Timer3.
 * Each Timer3_Timer tick decides from the clock's minute of the day whether to call DumpToFile.
 * DumpToFile picks a kind from cmbDump's number, builds the lines in memory and appends them in
 * one write. The session comment, the first-dump flag and the last dumped minute are shared
 * between the click and the ticks.
 */
#include "UI/workbench/mib/MibDump.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/TextHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace qdesk {
namespace {

// Fourteen digits: four for the year and two each for month, day, hour, minute and second, each
// zero-padded, so stamps sort as text in time order.
std::string stampOf(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

// Six digits, hour, minute and second zero-padded: 09:05:03 gives "090503".
std::string timeOf(const LocalTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.hour, t.minute, t.second);
    return buf;
}

// A read's value: the number its hexadecimal text gives (blank gives 0), or
// nothing when the text holds more than 32 bits, as an object of several
// words does; text that is not hexadecimal throws.
std::optional<std::int32_t> hexValue(const std::string& text) {
    // Only Overflow is turned into nothing; every other result, error or not, goes through
    // valueOrThrow.
    const Converted<std::int32_t> v = tryHexToLong(text);
    if (v.error == ErrorNumber::Overflow) {
        return std::nullopt;
    }
    return valueOrThrow(v);
}

void appendOrThrow(const std::string& path, const std::string& bytes) {
    // An empty dump makes no call to appendFile, so it leaves the file as it was.
    if (bytes.empty()) {
        return;
    }
    // A failed append is raised as the returned error itself, so callers catch it like any other
    // DeskError from the dump.
    if (FileError e = appendFile(path, bytes)) {
        throw *e;
    }
}

}  // namespace

MibDump::MibDump(DeskModule& module, MibPicker& pickers, MibWatch& watch, MibWorkbenchHost& host)
    : m_module(module), m_pickers(pickers), m_watch(watch), m_host(host) {}

void MibDump::loadLists() {
    // Both lists are cleared first, so calling loadLists again does not duplicate items. Index 0
    // selects kind 1 and period 0, which means a single dump.
    m_dump.clear();
    for (const char* item : {"1-DumpAllToFile", "2-DumpUIMIBToFile", "3-DumpUIHisToFile", "4-DumpByUISettingToFile",
                             "5-DumpRateToPlot"}) {
        m_dump.add(item);
    }
    m_dump.select(0);
    m_mins.clear();
    for (const char* item : {"0", "1", "5", "15", "30", "60", "1440"}) {
        m_mins.add(item);
    }
    m_mins.select(0);
}

void MibDump::stopSchedule() {
    // Only the timer and the caption change: m_bFirstDump is set again by the next start, while
    // m_iLastDumpMinute carries over into it.
    m_timer3.enabled = false;
    m_btnRepeat.caption = kRepeatCaption;
}

void MibDump::showDumpProblem(const DeskError& e) {
    m_module.ctx.prompter().message("DumpToFile have problem,err=" + std::to_string(e.number()) +
                                    ",Desc=" + e.description());
}

void MibDump::btnRepeatDump_Click() {
    AppContext& ctx = m_module.ctx;
    // Not being connected also stops a running schedule, so the button does not stay in its Stop
    // state without a link.
    if (!ctx.settings().bConnected) {
        ctx.prompter().message("Please connect first");
        stopSchedule();
        return;
    }
    // The previous session's comment is dropped on every click, including one that stops the
    // schedule or is cancelled below.
    m_strSessionComment.clear();
    // The caption doubles as the running state: the Stop caption means Timer3 is armed, so this
    // click ends the schedule.
    if (m_btnRepeat.caption == kStopCaption) {
        stopSchedule();
        return;
    }
    const std::string path = mibValuePath();
    // The delete question is asked only in interactive use; in a script run new dumps are appended
    // to the existing file. Yes deletes it, No keeps it and asks for a comment that heads each
    // dump, and Cancel starts nothing.
    if (fileExists(path) && !ctx.settings().bScriptRun) {
        const PromptAnswer a =
            ctx.prompter().message("Are you sure to delete " + path, {}, PromptButtons::YesNoCancel, PromptIcon::Question);
        if (a == PromptAnswer::Cancel) {
            return;
        }
        if (a == PromptAnswer::Yes) {
            if (FileError e = removeFile(path)) {
                showDumpProblem(*e);
                return;
            }
        } else {
            // value_or("") makes a dismissed input box mean no comment.
            m_strSessionComment =
                ctx.prompter().input("Input your comment about this session", "QuelbrinUI", {}).value_or("");
        }
    }
    // The period is parsed from cmbMins' text, which setMinsText can set to anything, rather than
    // assumed to be one of the listed items.
    const Converted<std::int32_t> minutes = tryToLong(m_mins.text);
    // A period that is not a whole number of minutes, or below 0, starts nothing.
    if (!minutes.ok() || minutes.value < 0) {
        showDumpProblem(minutes.ok() ? DeskError(ErrorNumber::InvalidCall, "Dump period must be 0 or more minutes")
                                     : DeskError(minutes.error));
        return;
    }
    // Period 0 is one immediate dump; a failure is shown and no schedule is started.
    if (minutes.value == 0) {
        try {
            DumpToFile();
        } catch (const std::exception& ex) {
            const DeskError e = toDeskError(ex);
            showDumpProblem(e);
        }
        return;
    }
    // Setting m_bFirstDump makes the next tick dump whatever the minute, so a 60-minute period
    // does not wait up to an hour for its first lines.
    m_bFirstDump = true;
    m_timer3.enabled = true;
    m_btnRepeat.caption = kStopCaption;
}

void MibDump::Timer3_Timer() {
    AppContext& ctx = m_module.ctx;
    // Ticks while disconnected are skipped silently and the schedule stays armed.
    if (!ctx.settings().bConnected) {
        return;
    }
    const Converted<std::int32_t> n = tryToLong(m_mins.text);
    // A period changed to nothing usable while running would fail every tick;
    // the schedule ends with one message instead.
    if (!n.ok() || n.value <= 0) {
        stopSchedule();
        showDumpProblem(n.ok() ? DeskError(ErrorNumber::InvalidCall, "Dump period must be above 0 minutes")
                               : DeskError(n.error));
        return;
    }
    const LocalTime t = ctx.clock().localTime();
    // Minute of the day: at 13:45 m is 825, and with period 15, 825 % 15 is 0, so a tick dumps.
    // Ticks come every 10 s, so m_iLastDumpMinute stops the other five ticks of that minute from
    // dumping again. Period 1440 dumps only at minute 0.
    const std::int32_t m = t.hour * 60 + t.minute;
    if (!((m % n.value == 0 && m != m_iLastDumpMinute) || m_bFirstDump)) {
        return;
    }
    // The flag and the minute are updated only after a successful dump, so a failed dump is tried
    // again on the next tick.
    try {
        DumpToFile();
        m_bFirstDump = false;
        m_iLastDumpMinute = m;
    } catch (const std::exception& ex) {
        const DeskError e = toDeskError(ex);
        showDumpProblem(e);
    }
}

std::string MibDump::rateDumpPath() const {
    const std::string length = m_host.distanceText();
    // The length text becomes part of a file name, so separators, NUL and ".." are refused. The
    // explicit length 3 is needed for the NUL to be part of the set.
    if (length.find_first_of(std::string("/\\\0", 3)) != std::string::npos || length.find("..") != std::string::npos) {
        throw DeskError(ErrorNumber::BadFileName, "Bad line length for a rate file: " + length);
    }
    // With noise ticked and length 300, the file is work/24N300.txt in the program folder; C
    // replaces N when noise is not ticked.
    return m_module.ctx.programFile("work/24" + std::string(m_host.noiseTicked() ? "N" : "C") + length + ".txt");
}

void MibDump::DumpToFile() {
    // The kind is the text before the first dash, so a typed "4-anything" still means kind 4. A
    // kind not handled below writes only the session comment, if there is one.
    const std::string kind = GetField(m_dump.text, "-", 1);
    if (kind == "5") {
        // Kind 5 writes to its own rate file and uses neither the session comment nor the stamp.
        DumpRatebyPort(pickerNumber(m_pickers.cmbPort().text), rateDumpPath());
        return;
    }
    std::string out;
    if (!m_strSessionComment.empty()) {
        out += m_strSessionComment + kCrLf;
    }
    // One stamp per dump, so every line of a dump carries the same time, even though kind 1 makes
    // many reads.
    const std::string stamp = stampOf(m_module.ctx.clock().localTime());
    const std::string path = mibValuePath();
    try {
        if (kind == "1") {
            DumpMIBvalue(out, stamp);
        } else if (kind == "2") {
            for (const std::string& row : m_watch.lstMIB()) {
                out += "T=" + stamp + "," + row + kCrLf;
            }
        } else if (kind == "3") {
            for (const std::string& line : m_watch.lstHis()) {
                out += "T=" + stamp + "," + line + kCrLf;
            }
        } else if (kind == "4") {
            GetMIBsAll(out);
        }
    } catch (...) {
        // What was read before the failure still reaches the file.
        appendOrThrow(path, out);
        throw;
    }
    appendOrThrow(path, out);
}

// With display format 0 and text "1F", the result is ",value=31".
std::string MibDump::objectValue(const std::string& text) const {
    const std::optional<std::int32_t> number = hexValue(text);
    if (!number) {
        // Too long for a number: the words' hexadecimal text, whole, in the
        // fields this display format writes.
        const std::string hex = toUpperAscii(text);
        return m_module.ctx.settings().iDisplayFormat == 2 ? ",value=" + hex + ",Hex=" + hex : ",value=" + hex;
    }
    const std::int32_t v = *number;
    switch (m_module.ctx.settings().iDisplayFormat) {
    case 1:
        return ",value=" + upperHexText(v);
    case 2:
        return ",value=" + std::to_string(v) + ",Hex=" + upperHexText(v);
    default:
        // 0, and 3 ("3-Signed Dec"), which the watch list also shows in decimal.
        return ",value=" + std::to_string(v);
    }
}

void MibDump::DumpMIBvalue(std::string& out, const std::string& stamp) {
    // The interval is read once and used for every object; the walk below moves every other
    // picker.
    const std::int32_t interval = pickerNumber(m_pickers.cmbInterval().text);
    // Each level's items are copied before its loop because selecting an entry refills the combos
    // below it. The copy keeps each loop's bound fixed while the selection changes.
    const std::vector<std::string> ports = m_pickers.cmbPort().items;
    for (int p = 0; p < static_cast<int>(ports.size()); ++p) {
        // selectPort also stores the chosen port in the settings' iPort, so after the walk the
        // current port is the last one listed.
        m_pickers.selectPort(p);
        const std::vector<std::string> groups = m_pickers.cmbGroup().items;
        for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
            m_pickers.selectGroup(g);
            const std::vector<std::string> tables = m_pickers.cmbTable().items;
            for (int t = 0; t < static_cast<int>(tables.size()); ++t) {
                m_pickers.selectTable(t);
                const std::vector<std::string> indexes = m_pickers.cmbIndex().items;
                for (int i = 0; i < static_cast<int>(indexes.size()); ++i) {
                    m_pickers.selectIndex(i);
                    const std::vector<std::string> params = m_pickers.cmbParam().items;
                    for (int q = 0; q < static_cast<int>(params.size()); ++q) {
                        m_pickers.selectParam(q);
                        const MibObjectNumbers n = m_pickers.numbers();
                        // The 256 blanks are the room the link writes its answer into; StripNulls
                        // turns the filled buffer into the value text.
                        std::string buffer(256, ' ');
                        // An exception from the read leaves the whole walk, and DumpToFile's catch
                        // still appends the lines already in out.
                        requireLinkValue(
                            m_module.link.ReadMIB(n.port, n.group, n.table, n.index, n.param, interval, buffer));
                        const std::string text = StripNulls(buffer);
                        // Fixed pad widths line the fields up in columns from one line to the
                        // next.
                        out += "T=" + stamp + ",P=" + PadRight(m_pickers.cmbPort().text, 5) + ",ivl=" +
                               PadRight(m_pickers.cmbInterval().text, 5) + ",Grp=" +
                               PadRight(m_pickers.cmbGroup().text, 20) + ",Tbl=" +
                               PadRight(m_pickers.cmbTable().text, 20) + ",idx=" +
                               PadRight(m_pickers.cmbIndex().text, 10) + ",param=" +
                               PadRight(m_pickers.cmbParam().text, 40) + objectValue(text) + kCrLf;
                    }
                }
            }
        }
    }
}

bool MibDump::GetMIBsAll(std::string& out) {
    AppContext& ctx = m_module.ctx;
    // All rows of one call share one hhmmss time.
    const std::string time = timeOf(ctx.clock().localTime());
    // Rows collect in a local string and reach out only when every row was read, so a failure
    // leaves out as it was.
    std::string lines;
    try {
        for (const std::string& row : m_watch.lstMIB()) {
            const std::vector<std::string> f = MibWatch::rowFields(row);
            const MibObjectNumbers n = MibWatch::rowNumbers(row);
            // The buffer is 4096 characters here rather than 256, leaving room for watched objects
            // of several words.
            std::string buffer(4096, ' ');
            const int code =
                requireLinkValue(m_module.link.ReadMIB(n.port, n.group, n.table, n.index, n.param, n.interval, buffer));
            // A code of 0 marks a failed read. It is shown in the caption with the row's own index
            // and interval text, and the call returns false without appending any row.
            if (code == 0) {
                m_host.ShowCaption("ReadMIB ERROR: Port=" + std::to_string(n.port) + ",Group=" +
                                       std::to_string(n.group) + ",Table=" + std::to_string(n.table) +
                                       ",Idx=" + std::string(trimBlanksAndTabs(f[4])) + ",Param=" +
                                       std::to_string(n.param) + ",Interval=" + std::string(trimBlanksAndTabs(f[1])),
                                   true);
                return false;
            }
            std::string text = StripNulls(buffer);
            std::string value;
            // Short text is read as hex through the "&H" prefix and shown in decimal for format 0,
            // otherwise in upper hex, padded to 8. Longer text is also shown in a message and kept
            // as read.
            if (text.size() <= kShortValue) {
                const std::int32_t v = ToLong("&H" + text);
                value = PadRight(ctx.settings().iDisplayFormat == 0 ? std::to_string(v) : upperHexText(v), 8);
            } else {
                ctx.prompter().message(text);
                value = text;
            }
            lines += time + "," + MibWatch::rowKey(row) + "=" + value + kCrLf;
        }
    } catch (const std::exception& ex) {
        const DeskError e = toDeskError(ex);
        ctx.prompter().message("Error happen in application, ignore it,err desc=" + e.description());
        return false;
    }
    out += lines;
    return true;
}

std::string MibDump::formatRate(std::int32_t kbps) {
    // "###.#" of kbps / 1000: no leading zero, the tenth rounded half away
    // from zero and left out when it is 0.
    const std::int64_t magnitude = std::llabs(static_cast<long long>(kbps));
    // Traced: 1549 gives tenths (1549+50)/100 = 15 and "1.5"; 1550 gives 16 and "1.6"; 2000 gives
    // 20 and "2."; -40 gives 0, so no sign and ".".
    const std::int64_t tenths = (magnitude + 50) / 100;
    std::string text = kbps < 0 && tenths != 0 ? "-" : "";
    if (tenths / 10 != 0) {
        text += std::to_string(tenths / 10);
    }
    text += ".";
    if (tenths % 10 != 0) {
        text += std::to_string(tenths % 10);
    }
    return text;
}

void MibDump::DumpRatebyPort(std::int32_t port, const std::string& path) {
    // Both reads come before any text is built, so if either throws, nothing is appended. The line
    // writes index 1's rate first, then index 0's.
    std::string index0(20, ' ');
    std::string index1(20, ' ');
    requireLinkValue(m_module.link.ReadMIB(port, 0, 2, 0, 10, 0, index0));
    requireLinkValue(m_module.link.ReadMIB(port, 0, 2, 1, 10, 0, index1));
    // A read of hex "200" is 512 kbps and is written ".5".
    const auto rate = [](std::string& buffer) {
        const std::string text = StripNulls(buffer);
        const std::optional<std::int32_t> kbps = hexValue(text);
        // A value too long for a rate is written as read, for the plot to show.
        return kbps ? formatRate(*kbps) : toUpperAscii(text);
    };
    appendOrThrow(path, std::to_string(port) + "\t" + rate(index1) + "\t" + rate(index0) + kCrLf);
}

}  // namespace qdesk
