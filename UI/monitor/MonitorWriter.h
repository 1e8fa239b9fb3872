#pragma once
// MonitorWriter: the monitor's memory editor (frame "Misc") and the row
// tools, without widgets: Write, Write 0, Add and Minus on an address in the
// selected variable's memory space; the data base cycle HEX, DEC, BIN; a
// row loaded into the editor; a value typed into a row written back; Set
// Variable; the repeated-read dump; the history plot through gnuplot.
//
// Words are 24 bits: Add past FFFFFF and Minus below 0 wrap around. Texts
// that cannot be read in their base are refused with a message before
// anything is written; a write the library refuses is said ("Update value
// have problem"), as a refused row write is. Messages are results; the
// window shows them. A library that cannot be reached throws DeskError to
// the window's handler.
// User-interface thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/base/ProgramLauncher.h"

#include <array>
#include <cstdint>
#include <string>

namespace qdesk {

enum class DataBase { Hex, Dec, Bin };

// The editor's fields, as the window's controls hold them.
struct EditorFields {
    std::string addr = "0";                   // txtAddr
    std::string data;                         // txtData
    DataBase base = DataBase::Hex;            // Label8(0)
    std::array<std::string, 2> step{"1", "1"};  // txtValue(0), txtValue(1)
    std::string size;                         // txtSize
    std::string type = "X";                   // cmbType
    int format = 0;                           // cmbFormat's position
};

struct WriteOutcome {
    bool applied = false;  // the mode becomes the current one, the monitor tab shows
    std::string message;   // to show, when not empty
};

enum class RowWrite {
    Written,      // the box empties, the focus leaves the rows
    NotNumeric,   // nothing written; IsHexNum has told the operator
    NotWritable,  // the row's format is not one that can be typed back; the focus leaves
    Problem,      // "Update value have problem"; also when the library refused the write
};

inline constexpr int kDefaultRepeatMs = 30000;

class MonitorWriter {
public:
    MonitorWriter(DeskModule& module, ProgramLauncher& launcher) : m_module(module), m_launcher(launcher) {}

    // mode 0 Write, 1 Write 0, 2 Add, 3 Minus; port: cmbPort's number;
    // variable: lstSrc's current item (its memory type picks the space).
    WriteOutcome Write(int mode, EditorFields& f, int port, const std::string& variable);

    static const char* dataBaseCaption(DataBase base);
    // The next base, with txtData converted ("" when it cannot be).
    static void cycleDataBase(EditorFields& f);

    // A row label's click: the row's variable into the editor and its word
    // read into txtData. false when the set lacks the row's variable.
    bool loadRow(const std::string& key, EditorFields& f, std::string& info, std::string& group);

    // Enter in a row's value box with the row's key and the typed text.
    RowWrite writeRowValue(const std::string& key, const std::string& text);

    // Set Variable on the selected variable and its word-0 rows.
    void SetVariable(const std::string& selVar, const EditorFields& f);

    // Dump Memory of the variable; "" when the dump ran, else the message.
    std::string DumpMemory(const std::string& variable, const std::string& count, bool selected);

    // Plot History of the variable; "" when a plot window was opened (or the
    // set lacks the variable), else the message: where the picture was
    // written without a display, or why nothing was drawn.
    std::string PlotHistory(const std::string& selVar, const std::string& plotTypeText);

    // Timer2's interval for txtSecs (tens of milliseconds); the default when
    // the text is not a positive number.
    static int repeatIntervalMs(const std::string& secsText);
    static bool isNumber(const std::string& text);

private:
    enum class StepResult { Written, NotRead, NotWritten };
    WriteOutcome writeWords(int mode, EditorFields& f, int port, const std::string& memtype);
    StepResult stepWord(int port, const std::string& address, int space, std::int64_t delta);

    DeskModule& m_module;
    ProgramLauncher& m_launcher;
};

}  // namespace qdesk
