#pragma once
// The small MIB header file the workbench tests put in the program folder:
// one group, one table, two parameters; and the ports they enable.

#include "UI/core/base/SysSetting.h"

#include <string>

namespace qdesk {

inline const std::string kHeader =
    "/* MIB objects %group% */\r\n"
    "#define KV_MIB_LINE 0\r\n"
    "/* %table% */\r\n"
    "/* %LINE% */\r\n"
    "#define KV_MIB_LineStatus 2\r\n"
    "/* %entrys% */\r\n"
    "/* %LineStatus% */\r\n"
    "#define KV_MIB_Rate 5\r\n"
    "#define KV_MIB_Margin 6\r\n"
    "/* %End% */\r\n";

// Ports 1 and 3 of five enabled, port 1 current: the port picker lists
// "1-P01" and "3-P03".
inline void enableBenchPorts(SysSetting& s) {
    s.iPorts = 5;
    s.iPortEnable[1] = 1;
    s.iPortEnable[3] = 1;
    s.iPort = 1;
}

}  // namespace qdesk
