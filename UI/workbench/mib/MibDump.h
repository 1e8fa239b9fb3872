#pragma once
// The workbench's MIB dumps and their scheduler (the "Monitor MIB" frame:
// cmbDump, cmbMins, btnRepeatDump and Timer3).
//
// Kinds 1 to 4 append to "mibvalue.txt" in the program folder, after the
// session comment when there is one: 1 every object of the pickers on every
// port, 2 the watch list as shown, 3 the history list, 4 the watch list read
// afresh. Kind 5 appends the current port's line rates to
// "work/24<N|C><length>.txt" for plotting against line length. Lines end in
// CR LF; stamps come from the context's clock, once per dump.
//
// Repeat with period 0 dumps once; another period starts Timer3 (10 s),
// whose ticks dump at the first tick and then in every minute of the day that
// is a multiple of the period, at most once a minute. The window hosts
// Timer3 and mirrors the state below.
//
// Holds the module, the pickers, the watch list and the host by reference.
// User-interface thread only. Kind 1 changes the pickers and the current
// port as it walks them. A value too long for a 32-bit number (an object of
// several words) is written as its hexadecimal text in kinds 1 and 5, as
// kind 4 writes it as read, and the dump goes on. DumpToFile and DumpRatebyPort throw DeskError; the
// click and the tick show failures through the prompter.

#include "UI/core/vars/DeskModule.h"
#include "UI/workbench/mib/MibCombo.h"
#include "UI/workbench/mib/MibPicker.h"
#include "UI/workbench/mib/MibWatch.h"
#include "UI/workbench/mib/MibWorkbenchHost.h"

#include <string>

namespace qdesk {

inline constexpr const char* kMibValueDumpFile = "mibvalue.txt";
inline constexpr int kDumpTimerMs = 10000;

class MibDump {
public:
    MibDump(DeskModule& module, MibPicker& pickers, MibWatch& watch, MibWorkbenchHost& host);
    MibDump(const MibDump&) = delete;
    MibDump& operator=(const MibDump&) = delete;

    // Fills cmbDump (first selected) and cmbMins ("0" selected).
    void loadLists();
    bool selectDump(int index) { return m_dump.select(index); }
    void setDumpText(const std::string& text) { m_dump.text = text; }
    bool selectMins(int index) { return m_mins.select(index); }
    void setMinsText(const std::string& text) { m_mins.text = text; }

    void btnRepeatDump_Click();
    // Timer3's tick.
    void Timer3_Timer();

    // One dump of the kind chosen in cmbDump.
    void DumpToFile();
    // Kind 1: appends one line per object to out.
    void DumpMIBvalue(std::string& out, const std::string& stamp);
    // Kind 4: appends one line per watch row to out, or nothing when a read
    // fails (shown in the caption) or another failure occurs (a message).
    bool GetMIBsAll(std::string& out);
    // Kind 5: appends "<port> TAB <rate 1> TAB <rate 0>" to the file.
    void DumpRatebyPort(std::int32_t port, const std::string& path);

    // The rate file of the current test condition (throws DeskError for a
    // line length that would leave the work folder).
    std::string rateDumpPath() const;
    std::string mibValuePath() const { return m_module.ctx.programFile(kMibValueDumpFile); }
    // A rate in kbps as megabits in the "###.#" pattern: 0 gives ".", 512 ".5".
    static std::string formatRate(std::int32_t kbps);

    const ComboState& cmbDump() const { return m_dump; }
    const ComboState& cmbMins() const { return m_mins; }
    const ButtonState& btnRepeatDump() const { return m_btnRepeat; }
    const std::string& repeatCaption() const { return m_btnRepeat.caption; }
    const TimerSwitch& timer3() const { return m_timer3; }
    bool timer3Enabled() const { return m_timer3.enabled; }
    int timer3IntervalMs() const { return kDumpTimerMs; }
    const std::string& strSessionComment() const { return m_strSessionComment; }
    bool bFirstDump() const { return m_bFirstDump; }
    std::int32_t iLastDumpMinute() const { return m_iLastDumpMinute; }

private:
    void stopSchedule();
    void showDumpProblem(const DeskError& e);
    // ",value=..." (and ",Hex=...") of a read's text in the display format.
    std::string objectValue(const std::string& text) const;

    DeskModule& m_module;
    MibPicker& m_pickers;
    MibWatch& m_watch;
    MibWorkbenchHost& m_host;
    ComboState m_dump;
    ComboState m_mins;
    ButtonState m_btnRepeat{kRepeatCaption, true};
    TimerSwitch m_timer3{false, kDumpTimerMs};
    std::string m_strSessionComment;
    bool m_bFirstDump = false;
    std::int32_t m_iLastDumpMinute = 0;
};

}  // namespace qdesk
