#pragma once
// MemoryMonitor: the memory monitor without widgets. It owns the grid of
// rows (MonitorRows), the change log (MonitorLog), the picker (VarPicker),
// the poll pass (MonitorPoll) and the write tools (MonitorWriter), loads maps
// (MonitorMaps), and holds what the operator chose: the selected variable,
// the write mode, the editor's data base, whether the poll runs. Every
// monitor action the window offers runs here; the window frmMonitor holds
// one, passes its controls' values in and repaints what the monitor tells
// it through MonitorView.
//
// A pass reads while the window's read timer runs and the window is not
// closing; it asks before every row, so a Stop, a map load, a close or a
// shutdown that stops the timer ends it.
// Messages are results: the window shows them. A library that cannot be
// reached throws DeskError to the window's handler, except where a step says
// otherwise. User-interface thread only.

#include "UI/core/desk/DeskConnection.h"
#include "UI/core/base/ProgramLauncher.h"
#include "UI/monitor/MonitorLog.h"
#include "UI/monitor/MonitorPoll.h"
#include "UI/monitor/MonitorRows.h"
#include "UI/monitor/MonitorView.h"
#include "UI/monitor/MonitorWriter.h"
#include "UI/monitor/VarPicker.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

// A row label's click: what the editor shows of the row's variable.
struct RowLoad {
    EditorFields fields;
    std::string info;   // txtInfo
    std::string group;  // cmbUnitGroup's item
};

class MemoryMonitor final : private MonitorPollHost {
public:
    MemoryMonitor(DeskModule& module, DeskConnection& connection, ProgramLauncher& launcher, MonitorView& view);

    // The window's load and unload; shown() when it shows (again).
    void open();
    void close();
    void shown();

    // Poll (Start, Stop, one pass of Timer1).
    // Start when stopped, Stop when started; "" or the message to show.
    std::string startOrStop();
    void stop();
    bool polling() const { return m_started; }
    PassOutcome pollPass(const PollOptions& options);
    bool inPass() const { return m_poll.inPass(); }
    int linkState() const { return m_connection.linkState.iState; }
    // The link check's message of the last pass.
    const std::string& checkMessage() const { return m_connection.linkState.strMsg; }

    // Rows: built from the destination names, paged, focused, written back.
    // in.varDisp is the monitor's own.
    RowBuildResult buildRows(RowBuildInput in);
    // A focus that enters a row's box keeps the poll off it; leaving with a
    // text other than the row's counts as a change at the next read.
    void enterRow(int i);
    void leaveRow(int i, const std::string& typed);
    // Enter in a row's box: the typed value written to the row's variable.
    RowWrite writeRow(int i, const std::string& typed);
    // A row label's click: the row's variable into the editor, selected.
    bool loadRow(int i, const EditorFields& current, RowLoad& out);

    // Maps: "" when loaded, else the message to show. A running poll stops
    // first while connected.
    std::string loadMap(const std::string& text, bool officeSide);
    const std::string& currentMap() const;
    std::vector<std::string> mapFilesBeside(const std::string& path) const;

    // Picker.
    void viewGroup(const std::string& view, const std::string& filter);
    void moveTo(const std::vector<std::string>& names);
    void moveAllTo();
    void removeFrom(const std::vector<std::string>& names);
    void clearDest();
    void setSortMode(const std::string& modeText);
    // "" when done, else the message; added: a new name for the group views.
    std::string setupGroup(const std::string& name, bool& added);
    void resetGroup();
    void loadGroup(const std::string& path);
    void setUnitGroup(const std::string& variable, const std::string& group);
    // A list's variable, for its details; a source list's is selected.
    const clsVar* details(const std::string& name, bool fromSource);
    // chkshowlog: the log flag of the listed variables at the editor's address.
    void setShowLog(const std::string& source, const std::string& dest, const std::string& addr, bool on);

    // Memory editor.
    // Write (mode 0 Write, 1 Write 0, 2 Add, 3 Minus); an applied write
    // becomes the write mode.
    WriteOutcome write(int mode, EditorFields& f, int port, const std::string& variable);
    // Set Variable on the selected variable; false when none is.
    bool setVariable(const EditorFields& f);
    std::string dumpMemory(const std::string& variable, const std::string& count, bool selected);
    std::string plotHistory(const std::string& plotTypeText);
    void modemAction(int port, const std::string& choiceText);

    // The change log: cleared, or the line of a display sample's tick selected.
    void clearLog();
    void selectTick(std::int32_t tick);

    // Settings the window's lists choose.
    void setPort(int port);
    void setVarDisp(int varDisp);
    void chooseRateSpec(int n);
    bool logPanelShown() const;
    void setLogPanelShown(bool shown);

    const std::string& selectedVariable() const { return m_selVar; }
    int writeMode() const { return m_writeMode; }
    DataBase dataBase() const { return m_dataBase; }
    void setDataBase(DataBase base) { m_dataBase = base; }

    MonitorRows& rows() { return m_rows; }
    MonitorLog& changeLog() { return m_log; }
    MonitorPoll& poll() { return m_poll; }
    VarPicker& picker() { return m_picker; }

private:
    // MonitorPollHost
    bool pollEnabled() const override;

    DeskModule& m_module;
    DeskConnection& m_connection;
    MonitorView& m_view;
    MonitorRows m_rows;
    MonitorLog m_log;
    VarPicker m_picker;
    MonitorPoll m_poll;
    MonitorWriter m_writer;

    bool m_started = false;  // Start pressed and not stopped since
    bool m_closing = false;
    std::string m_selVar;
    int m_writeMode = 2;
    DataBase m_dataBase = DataBase::Hex;
};

}  // namespace qdesk
