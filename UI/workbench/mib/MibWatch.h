#pragma once
// The workbench's MIB watch list (lstMIB), writing to the window's history
// list (lstHis, kept by the host).
//
// Rows are fixed-width texts (WatchRow): the six picker items cut or padded
// to 5, 8, 5, 18, 4 and 36 characters joined by " | ", then, once polled,
// "=" and the value. Repeat starts Timer2, whose every tick (GetMIBs) reads
// one row's object and moves on, so k rows are all read every k ticks. With
// history on, a change to a value other than 0 adds "hhmmss,<line length>,
// <row>" to lstHis. The window hosts Timer2 and mirrors the state below
// after each call.
//
// Holds the module, the pickers and the host by reference. User-interface
// thread only. The handlers show their failures through the prompter and
// never throw, except DispToList and rowNumbers (DeskError).

#include "UI/core/vars/DeskModule.h"
#include "UI/workbench/mib/MibCombo.h"
#include "UI/workbench/mib/MibPicker.h"
#include "UI/workbench/mib/MibWorkbenchHost.h"

#include <optional>
#include <string>
#include <vector>

namespace qdesk {

// The longest value text that is one word; a longer one holds several.
inline constexpr int kShortValue = 6;
inline constexpr const char* kRepeatCaption = "Repeat";
inline constexpr const char* kStopCaption = "Stop";

class MibWatch {
public:
    MibWatch(DeskModule& module, MibPicker& pickers, MibWorkbenchHost& host);
    MibWatch(const MibWatch&) = delete;
    MibWatch& operator=(const MibWatch&) = delete;

    // The key of a row from six picker texts (no value part).
    static std::string DispToList(const std::string& port, const std::string& interval, const std::string& group,
                                  const std::string& table, const std::string& index, const std::string& param);
    // A row's text before its first "=".
    static std::string rowKey(const std::string& row);
    // The six field texts of a row's key, as shown (padded); throws
    // DeskError (Type mismatch) when the key has not six fields.
    static std::vector<std::string> rowFields(const std::string& row);
    // The six numbers of a row (each field's part before "-").
    static MibObjectNumbers rowNumbers(const std::string& row);

    // Fills cmbMulti and cmbTime2 as the window's load does; "1000" is
    // selected, which sets Timer2 to 1000 ms.
    void loadLists();

    void btnGetMIB_Click();   // Add
    void btnMulti_Click();    // Go: rows by the multi-add kind of cmbMulti
    void btnRepeatMIB_Click();
    void btnDelete_Click();
    void btnClear_Click();
    void cmdWriteMIB_Click();  // also the Enter key in txtMIB
    // Timer2's tick: polls one row.
    void GetMIBs();
    // The average of the row values (0 when it cannot be formed).
    std::int32_t CalAvg();

    // Poll period: a click or the Enter key applies cmbTime2's text; setting
    // the text alone (as the uiaction command does) changes nothing.
    bool selectTime2(int index);
    void setTime2Text(const std::string& text) { m_time2.text = text; }
    void cmbTime2_Click();
    bool selectMulti(int index) { return m_multi.select(index); }
    void setMultiText(const std::string& text) { m_multi.text = text; }
    void setTxtMIB(const std::string& text) { m_txtMIB = text; }

    // Row selection of lstMIB (nullopt: none).
    void selectRow(std::optional<int> row);
    std::optional<int> selectedRow() const { return m_selected; }

    // The main window's menu: which list shows, and clearing the history.
    void showMIB() { m_historyVisible = false; }
    void showHistory() { m_historyVisible = true; }
    void clearHistory() { m_host.clearHistory(); }
    // Rows added by other tools (scripts) go through here.
    void addRow(const std::string& row) { m_lstMIB.push_back(row); }

    const std::vector<std::string>& lstMIB() const { return m_lstMIB; }
    const std::vector<std::string>& lstHis() const { return m_host.history(); }
    bool historyVisible() const { return m_historyVisible; }
    const ComboState& cmbMulti() const { return m_multi; }
    const ComboState& cmbTime2() const { return m_time2; }
    const std::string& txtMIB() const { return m_txtMIB; }
    const ButtonState& btnRepeatMIB() const { return m_btnRepeat; }
    const std::string& repeatCaption() const { return m_btnRepeat.caption; }
    const TimerSwitch& timer2() const { return m_timer2; }
    bool timer2Enabled() const { return m_timer2.enabled; }
    int timer2IntervalMs() const { return m_timer2.intervalMs; }
    std::int32_t iWatchPos() const { return m_iWatchPos; }

private:
    std::string pickerRow(const std::string& port, const std::string& index, const std::string& param) const;
    std::string shownValue(const std::string& value, std::int32_t& v) const;
    void writeMib(const std::string& t);

    DeskModule& m_module;
    MibPicker& m_pickers;
    MibWorkbenchHost& m_host;
    std::vector<std::string> m_lstMIB;
    std::optional<int> m_selected;
    bool m_historyVisible = false;
    ComboState m_multi;
    ComboState m_time2;
    std::string m_txtMIB = "0";
    ButtonState m_btnRepeat{kRepeatCaption, true};
    TimerSwitch m_timer2{false, 100};
    std::int32_t m_iWatchPos = 0;
};

}  // namespace qdesk
