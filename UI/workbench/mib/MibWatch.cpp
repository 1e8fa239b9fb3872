/*
 * Keeps the MIB watch list. Add and Go build row keys from the picker texts through pickerRow and
 * DispToList, and Repeat switches Timer2 on and off. Each tick runs GetMIBs, which reads the
 * object named by one row and rewrites that row as its key, "=" and the value. rowKey, rowFields
 * and rowNumbers take a row apart again, so every reader depends on the key layout that DispToList
 * writes. A write takes its target from the selected row, or from the pickers when no row is
 * selected, and its value from txtMIB. The poll position m_iWatchPos and the selection are shared
 * by polling, deleting and writing.
 */
#include "UI/workbench/mib/MibWatch.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/vars/MibRead.h"
#include "UI/core/base/TextHelpers.h"

#include <cstdio>

namespace qdesk {
namespace {

// Width that a single-word value is padded to after the "=". A longer multi-word text is kept as
// read.
constexpr int kValueWidth = 8;
// Joiner in DispToList and splitter in rowFields. A picker text that itself contains " | " splits
// into more than six fields, and that row then fails with Type mismatch.
constexpr const char* kSeparator = " | ";

// History time stamp as six digits with no separators, e.g. 9:05:07 gives "090507".
std::string hhmmss(const LocalTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.hour, t.minute, t.second);
    return buf;
}

// Formats 0 (a settings file without DISPLAYFORMAT, offered as "1-Dec") and
// 3 ("3-Signed Dec") show and take decimal values like format 1.
bool isHexFormat(std::int32_t format) {
    return format == 2;
}

// Shows a message only for the negative codes -1, -2 and -3. Any other code shows nothing.
void showMibWriteResult(AppContext& ctx, int code) {
    if (code == -1) {
        ctx.prompter().message("MIB version not compatible, data may not correct.Please update driver");
    } else if (code == -2) {
        ctx.prompter().message(
            "MIB end marker not correct, please update driver,It still work well when you access old MIB");
    } else if (code == -3) {
        ctx.prompter().message("Data size too big in this MIB");
    }
}

}  // namespace

MibWatch::MibWatch(DeskModule& module, MibPicker& pickers, MibWorkbenchHost& host)
    : m_module(module), m_pickers(pickers), m_host(host) {}

// Each field goes through PadRight to its fixed width, so rows line up in the list.
std::string MibWatch::DispToList(const std::string& port, const std::string& interval, const std::string& group,
                                 const std::string& table, const std::string& index, const std::string& param) {
    return PadRight(port, 5) + kSeparator + PadRight(interval, 8) + kSeparator + PadRight(group, 5) + kSeparator +
           PadRight(table, 18) + kSeparator + PadRight(index, 4) + kSeparator + PadRight(param, 36);
}

// A row that has never been polled has no "=", so find gives npos and the whole row is the key.
std::string MibWatch::rowKey(const std::string& row) {
    return row.substr(0, row.find('='));
}

// Only the field count is checked here. The fields keep their padding, and pickerNumber reads
// them.
std::vector<std::string> MibWatch::rowFields(const std::string& row) {
    std::vector<std::string> fields = SplitToArray(rowKey(row), kSeparator);
    if (fields.size() != 6) {
        throw DeskError(ErrorNumber::TypeMismatch);
    }
    return fields;
}

// Each field gives its number before "-", e.g. a port field "1-..." padded to five characters
// gives 1.
MibObjectNumbers MibWatch::rowNumbers(const std::string& row) {
    const std::vector<std::string> f = rowFields(row);
    MibObjectNumbers n;
    n.port = pickerNumber(f[0]);
    n.interval = pickerNumber(f[1]);
    n.group = pickerNumber(f[2]);
    n.table = pickerNumber(f[3]);
    n.index = pickerNumber(f[4]);
    n.param = pickerNumber(f[5]);
    return n;
}

// btnMulti_Click reads the number before "-" of the cmbMulti text, so the leading digits of these
// labels choose the multi-add kind.
void MibWatch::loadLists() {
    m_multi.clear();
    for (const char* item : {"1-Add Table", "2-Add Idx", "3-Add Port", "4-Add Idx,Port"}) {
        m_multi.add(item);
    }
    m_multi.select(0);
    m_time2.clear();
    for (const char* item : {"100", "500", "1000", "5000"}) {
        m_time2.add(item);
    }
    // Index 2 is "1000". Selecting it through selectTime2 also applies it to Timer2, which starts
    // at 100 ms.
    selectTime2(2);
}

// Interval, group and table always come from the pickers; only port, index and param vary between
// the rows that Go adds.
std::string MibWatch::pickerRow(const std::string& port, const std::string& index, const std::string& param) const {
    return DispToList(port, m_pickers.cmbInterval().text, m_pickers.cmbGroup().text, m_pickers.cmbTable().text,
                      index, param);
}

void MibWatch::btnGetMIB_Click() {
    m_lstMIB.push_back(pickerRow(m_pickers.cmbPort().text, m_pickers.cmbIndex().text, m_pickers.cmbParam().text));
}

// Kind 1 adds one row per parameter item, 2 one per index item, 3 one per port item, and 4 one per
// port and index pair. E.g. 3 ports and 4 indexes add 12 rows. Rows are appended, duplicates
// included; any other kind adds nothing.
void MibWatch::btnMulti_Click() {
    const std::string kind = GetField(m_multi.text, "-", 1);
    const std::string& port = m_pickers.cmbPort().text;
    const std::string& index = m_pickers.cmbIndex().text;
    const std::string& param = m_pickers.cmbParam().text;
    if (kind == "1") {
        for (const std::string& p : m_pickers.cmbParam().items) {
            m_lstMIB.push_back(pickerRow(port, index, p));
        }
    } else if (kind == "2") {
        for (const std::string& i : m_pickers.cmbIndex().items) {
            m_lstMIB.push_back(pickerRow(port, i, param));
        }
    } else if (kind == "3") {
        for (const std::string& p : m_pickers.cmbPort().items) {
            m_lstMIB.push_back(pickerRow(p, index, param));
        }
    } else if (kind == "4") {
        for (const std::string& p : m_pickers.cmbPort().items) {
            for (const std::string& i : m_pickers.cmbIndex().items) {
                m_lstMIB.push_back(pickerRow(p, i, param));
            }
        }
    }
}

// Without a connection the timer is forced off and the caption reset, so a Stop caption cannot
// outlive the timer. Otherwise the caption itself holds the on/off state of the toggle.
void MibWatch::btnRepeatMIB_Click() {
    if (!m_module.ctx.settings().bConnected) {
        m_module.ctx.prompter().message("Please connect first");
        m_timer2.enabled = false;
        m_btnRepeat.caption = kRepeatCaption;
        return;
    }
    if (m_btnRepeat.caption == kRepeatCaption) {
        m_timer2.enabled = true;
        m_btnRepeat.caption = kStopCaption;
    } else {
        m_timer2.enabled = false;
        m_btnRepeat.caption = kRepeatCaption;
    }
}

// An index outside the list returns false and leaves the period unchanged.
bool MibWatch::selectTime2(int index) {
    if (!m_time2.select(index)) {
        return false;
    }
    cmbTime2_Click();
    return true;
}

void MibWatch::cmbTime2_Click() {
    // A period of 0 or less would stop the timer for good; it is taken as
    // not numeric.
    const Converted<std::int32_t> ms = tryToLong(m_time2.text);
    if (ms.ok() && ms.value > 0) {
        m_timer2.intervalMs = ms.value;
    }
}

// An index outside the list is stored as no selection, so delete and write never index past the
// list.
void MibWatch::selectRow(std::optional<int> row) {
    if (row && (*row < 0 || *row >= static_cast<int>(m_lstMIB.size()))) {
        row.reset();
    }
    m_selected = row;
}

// Erasing shifts the later rows down, so polling restarts from the first row.
void MibWatch::btnDelete_Click() {
    if (!m_selected) {
        return;
    }
    m_lstMIB.erase(m_lstMIB.begin() + *m_selected);
    m_selected.reset();
    m_iWatchPos = 0;
}

// Clears whichever list is shown. Clearing the watch list also drops its selection.
void MibWatch::btnClear_Click() {
    if (m_historyVisible) {
        m_host.clearHistory();
    } else {
        m_lstMIB.clear();
        m_selected.reset();
    }
}

// A text longer than kShortValue holds several words; it is shown as read with v left at 0, so it
// never adds history. A single word is read as hex and shown in the display format, e.g. "00001A"
// shows as "26" padded to eight characters in decimal format.
std::string MibWatch::shownValue(const std::string& value, std::int32_t& v) const {
    v = 0;
    if (value.size() > kShortValue) {
        return value;
    }
    // The firmware's "not available" marker shows as it is and counts as no value.
    if (value == "NA") {
        return PadRight(value, kValueWidth);
    }
    v = ToLong("&H" + value);
    const std::string shown =
        isHexFormat(m_module.ctx.settings().iDisplayFormat) ? upperHexText(v) : std::to_string(v);
    return PadRight(shown, kValueWidth);
}

// Polls only while connected. While disconnected each tick returns at once and the position is
// kept.
void MibWatch::GetMIBs() {
    if (!m_module.ctx.settings().bConnected) {
        return;
    }
    const auto n = static_cast<std::int32_t>(m_lstMIB.size());
    // A list cleared and refilled to fewer rows than the position starts over.
    if (n <= m_iWatchPos) {
        m_iWatchPos = 0;
        return;
    }
    const std::size_t at = static_cast<std::size_t>(m_iWatchPos);
    // Whatever happens to this row, the next tick reads the next one.
    m_iWatchPos = m_iWatchPos + 1 >= n ? 0 : m_iWatchPos + 1;
    try {
        const std::string key = rowKey(m_lstMIB[at]);
        const MibObjectNumbers o = rowNumbers(m_lstMIB[at]);
        const std::string value = GetMIBValue(m_module, o.port, o.group, o.table, o.index, o.param, o.interval, 1);
        // An empty reply counts as a failed read. It is reported through the catch with the
        // module's last mailbox error, and the row keeps its old text.
        if (value.empty()) {
            throw DeskError(ErrorNumber::InvalidCall, "far-end read failed: " + m_module.lastMailboxError);
        }
        std::int32_t v = 0;
        const std::string row = key + "=" + shownValue(value, v);
        // A history line needs a changed row and a non-zero value. The first poll of a new row has
        // no "=" yet, so it always differs and logs when its value is non-zero.
        if (row != m_lstMIB[at] && v != 0 && m_module.ctx.settings().bHistory) {
            m_host.addHistory(hhmmss(m_module.ctx.clock().localTime()) + "," + m_host.distanceText() + "," + row);
        }
        m_lstMIB[at] = row;
    } catch (const std::exception& ex) {
        const DeskError e = toDeskError(ex);
        m_module.ctx.prompter().message("Error happen in application, ignore it,err desc=" + e.description());
    }
}

void MibWatch::cmdWriteMIB_Click() {
    try {
        writeMib(m_txtMIB);
    } catch (const std::exception& ex) {
        const DeskError e = toDeskError(ex);
        m_module.ctx.prompter().message("Write MIB have error,num=" + std::to_string(e.number()) +
                                        ",desc=" + e.description());
    }
}

// A single word must be numeric in the display format and is sent as upperHexText of its value. A
// longer text is sent as is and must be whole six-character words, e.g. 12 characters for two
// words but not 13.
void MibWatch::writeMib(const std::string& t) {
    AppContext& ctx = m_module.ctx;
    std::string text;
    if (t.size() <= kShortValue) {
        const Converted<std::int32_t> v = isHexFormat(ctx.settings().iDisplayFormat) ? tryToLong("&H" + t)
                                                                                       : tryToLong(t);
        if (!v.ok()) {
            ctx.prompter().message("MIB value must be numeric");
            return;
        }
        text = upperHexText(v.value);
    } else {
        if (t.size() % kShortValue != 0) {
            ctx.prompter().message("Multi-Address value must 6 char each");
            return;
        }
        text = t;
    }
    // The selected row's object takes precedence over the pickers. selectRow keeps m_selected in
    // range, and delete and clear reset it.
    const MibObjectNumbers o =
        m_selected ? rowNumbers(m_lstMIB[static_cast<std::size_t>(*m_selected)]) : m_pickers.numbers();
    const int code = requireLinkValue(m_module.link.WriteMIB(o.port, o.group, o.table, o.index, o.param, text));
    // Code 0 goes to cmdWriteMIB_Click's catch as an error. Other codes are shown only when bMIB2
    // is set.
    if (code == 0) {
        // Refused: said by the click's error message, the object unchanged.
        throw DeskError(ErrorNumber::DeviceIo, "The box did not take the MIB write; the object is unchanged");
    }
    if (ctx.settings().bMIB2) {
        showMibWriteResult(ctx, code);
    }
}

// Rows without "=", or with an empty or "NA" value, are skipped but still count in the divisor.
// E.g. values 10 and 20 plus one unpolled row give 30 / 3 = 10.
std::int32_t MibWatch::CalAvg() {
    if (m_lstMIB.empty()) {
        return 0;
    }
    // A value that does not convert, or a sum beyond a Long, makes the
    // average 0: the command shows no average of part of the list.
    const bool hex = isHexFormat(m_module.ctx.settings().iDisplayFormat);
    std::int32_t sum = 0;
    for (const std::string& row : m_lstMIB) {
        const std::size_t eq = row.find('=');
        if (row.empty() || eq == std::string::npos) {
            continue;
        }
        const std::string value = row.substr(eq + 1);
        const std::string_view trimmed = trimBlanksAndTabs(value);
        if (trimmed.empty() || trimmed == "NA") {
            continue;
        }
        Converted<std::int32_t> next;
        if (hex) {
            const Converted<std::int32_t> v = tryHexToLong(value);
            if (!v.ok()) {
                return 0;
            }
            // Hex values are added in 64 bits before the Long range check, so the running sum
            // cannot wrap.
            next = tryToLong(static_cast<double>(static_cast<std::int64_t>(sum) + v.value));
        } else {
            const Converted<double> v = tryToFloat(value);
            if (!v.ok()) {
                return 0;
            }
            next = tryToLong(static_cast<double>(sum) + v.value);
        }
        if (!next.ok()) {
            return 0;
        }
        sum = next.value;
    }
    const Converted<std::int32_t> average = tryToLong(static_cast<double>(sum) / static_cast<double>(m_lstMIB.size()));
    return average.ok() ? average.value : 0;
}

}  // namespace qdesk
