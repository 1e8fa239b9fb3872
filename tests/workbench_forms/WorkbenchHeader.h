#pragma once
// The small MIB header file the workbench window tests put in the program
// folder: one group, one table, two parameters.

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

}  // namespace qdesk
