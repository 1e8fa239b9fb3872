#pragma once
// MonitorPoll: one pass of the monitor's read timer, without widgets.
//
// A pass reads every visible row but the focus row through its row variable
// (clsVar::GetCurrentValue, one ReadMemory each), shows the word in the
// row's format, marks rows whose display text changed, writes the change log
// (and the program log), then runs the production link check on the port of
// the last row read. It lets window messages run by time, not per row: after
// a read once timing.pumpIntervalMs have passed since they last ran, and
// after every timing.rowsPerClockCheck rows it passes over without a read,
// so the window stays responsive and hidden or skipped rows cost nothing.
// A Stop, a rebuild, a map load or a closing window can happen inside a
// pass: before every row it checks that the rows, the poll and the
// connection are still there, and it never holds a variable across the
// message pump: a row keeps the variable it was read through only with the
// generation of the set it came from, and looks it up again once the set
// was replaced. A pass started while one runs (a timer tick inside the
// pump) does nothing.
//
// Program-log lines of a pass are held by the log writer and written in one
// go when window messages are let through and when the pass ends.
//
// Any error ends the pass with a log line naming the step reached; the poll
// stays on, so the next tick tries again. User-interface thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/vars/FwInfo.h"
#include "UI/core/desk/LinkCheck.h"
#include "UI/monitor/MonitorLog.h"
#include "UI/monitor/MonitorRows.h"

#include <cstdint>
#include <string>

namespace qdesk {

// What the window tells the pass.
class MonitorPollHost {
public:
    virtual ~MonitorPollHost() = default;
    // The read timer is on and the window is not closing.
    virtual bool pollEnabled() const = 0;
};

// The poll's fixed waits; tests shorten them.
struct MonitorPollTiming {
    int pumpIntervalMs = 4;          // window messages at most this often
    int rowsPerClockCheck = 4096;    // rows passed over between clock looks
    // A pass held this long where it lets messages run (a box they opened
    // waits for OK) lets the next pass run above it.
    int heldPassMs = 500;
};

struct PollOptions {
    int port = 1;           // the number of cmbPort's item
    bool log = true;        // chkLog
    bool onlyChange = true; // chkOnly
};

enum class PassOutcome {
    Completed,  // every row visited, link check run
    Ended,      // stopped before a row (poll off, rows gone, disconnected)
    Failed,     // an error; its line is in the log
    Busy,       // a pass was already running
};

class MonitorPoll {
public:
    MonitorPoll(DeskModule& module, MonitorRows& rows, MonitorLog& log, FwInfo& fwInfo, LinkState& linkState,
                MonitorPollHost& host)
        : m_module(module), m_rows(rows), m_log(log), m_fwInfo(fwInfo), m_linkState(linkState), m_host(host) {}

    // One pass. A pass asked for while another runs is Busy, except when
    // that one has been held for timing.heldPassMs where it lets window
    // messages run (something they started, a box that waits for OK or
    // another window's long run, holds it there): the new pass runs above
    // it, and the held one ends (Ended) once it is back, its rows read
    // meanwhile.
    PassOutcome runPass(const PollOptions& options);
    MonitorPollTiming timing;
    bool inPass() const { return m_passDepth > 0; }

    // "Monitoring -- update completed: HH:MM:SS" of the last completed pass.
    const std::string& completedMessage() const { return m_completed; }
    // Passes completed since the window opened.
    std::uint64_t passesCompleted() const { return m_passes; }

    // A change-log line: "MM/dd hh:mm:ss:" key " : " value.
    static std::string MonitorLogLine(const LocalTime& t, const std::string& key, const std::string& value);

private:
    // Reads row i; false when the row was passed over without a read.
    bool readRow(int i, const PollOptions& options, int& passPort);
    void letMessagesRunWhenDue();
    void logLine(const std::string& text);

    DeskModule& m_module;
    MonitorRows& m_rows;
    MonitorLog& m_log;
    FwInfo& m_fwInfo;
    LinkState& m_linkState;
    MonitorPollHost& m_host;
    int m_passDepth = 0;          // passes on the stack
    bool m_pumping = false;       // the innermost pass lets messages run
    std::uint64_t m_pumpSinceMs = 0;  // since when
    std::uint64_t m_passStarts = 0;
    int m_codePos = 0;
    std::uint64_t m_lastPumpMs = 0;
    std::uint64_t m_passes = 0;
    std::string m_completed;
    std::string m_programLog;  // the program log's path, once known
    std::string m_entry;       // a changed row's program-log text
};

}  // namespace qdesk
