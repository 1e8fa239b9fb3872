#pragma once
// MonitorRows: the monitor's grid of rows, without widgets. One row shows
// one 24-bit word of one variable on one line port (an L variable gets one
// row per half); each row is named by its RowKey ("3:abc", "3:abc+2",
// "3:abc+X", "3:abc+Y2"), which is also the name of the row's variable in
// Vars.
//
// build() lays the rows out in columns 4400 twips apart inside the frame,
// creates the row variables that Vars lacks and marks the picked variables
// last-saved. The rows hold the word last shown and the format it was shown
// in (not a display text); the poll pass fills them, the window mirrors them
// and repaints when revision() moves on.
//
// Positions are twips inside the frame. At most kMaxMonitorRows rows.
// User-interface thread only.

#include "UI/core/vars/clsVars.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qdesk {

inline constexpr int kMaxMonitorRows = 32768;  // row indices are 16-bit
inline constexpr int kRowColumnTwips = 4400;
inline constexpr int kRowStepTwips = 370;
inline constexpr int kRowLabelHeightTwips = 216;

// half: 0 for no half, else 'X' or 'Y'.
std::string RowKey(int port, const std::string& name, int word, char half);

struct MonitorRow {
    std::string key;
    std::string caption;
    std::string toolTip;
    int labelLeft = 0;
    int labelTop = 0;
    int boxLeft = 0;
    int boxTop = 0;
    bool labelVisible = false;
    bool boxVisible = false;
    // What the value box shows: nothing, or the word in shownFormat.
    std::optional<std::uint32_t> word;
    int shownFormat = 0;
    bool changed = false;  // the box has the change colour
    int labelFormat = 0;   // the row variable's own format, for the label colour
    // The row variable as the poll last found it, and the generation of the
    // set it was found in (0: not looked up).
    clsVar* var = nullptr;
    std::uint64_t varGeneration = 0;
};

struct RowBuildInput {
    std::vector<std::string> destNames;  // lstDest, in list order
    std::vector<std::string> portItems;  // cmbPort items ("1-P01")
    int selectedPort = 0;                // cmbPort's selected index
    int mode = 1;                        // 1 the selected port, 2 every listed port
    int windowHeightTwips = 0;
    int frameWidthTwips = 0;
    int varDisp = 1;  // 1 name captions, 2 address captions
};

enum class RowBuildResult {
    NoRows,     // the destination list was empty
    Built,
    Truncated,  // stopped at kMaxMonitorRows
};

class MonitorRows {
public:
    RowBuildResult build(clsVars& vars, const RowBuildInput& in);

    int iRowCount() const { return static_cast<int>(m_rows.size()); }
    int iLastRow() const { return m_lastRow; }
    const MonitorRow& row(int i) const { return m_rows.at(static_cast<std::size_t>(i)); }
    bool hasRow(int i) const { return i >= 0 && i < iRowCount(); }

    int iPage = 0;       // column page, 0 or negative
    int iFocusRow = -1;  // the row whose value box has the focus

    // ">" moves the grid one column left; "<" back, never past page 0.
    // A page whose columns would not fit the frame's coordinates is refused
    // with DeskError Overflow, and the page stays.
    void pageForward();
    void pageBack();
    // Enter in the page box: a number not below 0 sets the page; false for
    // any other text. A number too large for a page throws DeskError
    // Overflow, and the page stays.
    bool setPageText(const std::string& text);

    // The value box's text by the rules of FormatWord; "" when empty.
    std::string text(int i) const;
    // Sets a row's shown word; returns whether its text changed.
    bool show(int i, std::uint32_t word, int format, int labelFormat);
    // Empties a row's box (after a write, or when the operator typed in it).
    void clearValue(int i);

    // The row variable found in the set of generation generation; nullptr
    // when it was not looked up in that set. A set never drops single
    // variables, so one found there stays there.
    clsVar* knownVar(int i, std::uint64_t generation) const;
    void rememberVar(int i, clsVar* var, std::uint64_t generation);

    // Moves on whenever a row's value, colour or the rows themselves change.
    std::uint64_t revision() const { return m_revision; }

private:
    std::vector<MonitorRow> m_rows;
    int m_lastRow = 0;
    std::uint64_t m_revision = 0;
};

// The display text of a word: 1 unsigned decimal, 2 six upper-case hex
// digits, any other signed 24-bit decimal.
std::string formatRowWord(std::uint32_t word, int format);

}  // namespace qdesk
