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

// The header text.
std::string demoMibHeader();

}  // namespace qsim
