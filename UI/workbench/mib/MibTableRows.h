#pragma once
// The fixed row lists of the MIB-2 table listings: for each table the
// objects shown, in order, with their labels, value forms and descriptions.
// Pure data, read through mibTableLayout(); no state, any thread.

#include <span>
#include <string_view>

namespace qdesk {

enum class MibRowKind {
    Number,    // read as a decimal number (GetMIBValue mode 0)
    Text,      // read as the value text (mode 1)
    VendorId,  // read as text, shown through DecodeVendorID
    FwVar,     // a firmware variable read by name (vendor block only)
};

struct MibTextRow {
    const char* name;  // object name; the label is name followed by "="
    MibRowKind kind;
    const char* description;  // begins with "|"
    // Firmware-variable rows only: the variable, word offset and format
    // (0 signed 24-bit decimal, 1 the word as read).
    const char* varName = nullptr;
    int offset = 0;
    int format = 0;
};

struct MibTableLayout {
    std::string_view name;
    int blocks = 1;          // index blocks read one after another
    bool blockLine = false;  // each block starts with its "Index=" line
    int firstParam = 1;      // parameter of the first row, one up per row
    int bandPlanParam = 0;   // a band-plan row before the others (0: none)
    bool vendorBlock = false;  // firmware variables, local side only
    std::span<const MibTextRow> rows;
};

// The layout of a table by its exact (case-sensitive) name; nullptr for a
// name without a row list.
const MibTableLayout* mibTableLayout(std::string_view tableName);

// Every layout, in the order of the listing's tables (for checks).
std::span<const MibTableLayout> mibTableLayouts();

}  // namespace qdesk
