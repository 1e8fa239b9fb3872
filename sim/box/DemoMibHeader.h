#pragma once
// The demo box's MIB layout and the MIB header file that names it: one
// define per group, table and parameter of the layout the box's firmware
// keeps in X memory, with the markers the workbench's reader follows
// ("%group%", "%table%", "%entrys%", the parent text between "%" signs and
// "%idx=").
//
// The workbench reads the header from its program folder (vdslmib3.h, or
// vdsl2mib.h in MIB-2 mode) to fill its object pickers; the demo writes it
// there. Pure functions; CR LF line ends like the desk's other text files.

#include <string>
#include <vector>

namespace qsim {

struct DemoMibTable {
    int entries;             // rows selected by the index
    std::vector<int> sizes;  // words of each parameter, parameter 1 first
    int params() const { return static_cast<int>(sizes.size()); }
    int wordsPerEntry() const;
};

// The tables of groups 0 to 5, in table order (table 1 first).
const std::vector<std::vector<DemoMibTable>>& demoMibTables();

// Objects past the memory layout that the box answers itself when the host
// asks for an object by its place (TCP command 3, without the MIB setting):
// the line rates the workbench's rate dump reads from group 0, table 2,
// parameter 10 (index 1 downstream, index 0 upstream, in kbit/s). The link
// finds no words for them in memory, so with the MIB setting they read as
// nothing. The header names them after the table's own parameters.
struct DemoMibExtra {
    int group;
    int table;
    int param;
};
const std::vector<DemoMibExtra>& demoMibExtras();

// The header text.
std::string demoMibHeader();

}  // namespace qsim
