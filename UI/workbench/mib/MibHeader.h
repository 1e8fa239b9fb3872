#pragma once
// The MIB header file (vdsl2mib.h in MIB2 mode, else vdslmib3.h, in the
// program folder) read into the catalogue of MIB nodes that the workbench's
// pickers offer: groups (level 1), tables and parameters, tied together by
// the parent text in force when each define was read.
//
// Only define lines ("#define KV_MIB_<Name> <number>") and markers between
// "%" signs count; "%end%" (any case) ends the reading. Pure functions of
// the text; the file is opened, read and closed in one call.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qdesk {

struct MibNode {
    std::string Name;         // after "KV_MIB_", case as written
    std::int32_t Number = 0;  // 0 when the number is not numeric
    std::string Parent;       // parent text in force
    std::int32_t Level = 0;   // 1 group, 2 table, 3 parameter, 0 before any marker
    std::int32_t IdxCount = 1;  // number of the last "%idx=" marker
    bool operator==(const MibNode&) const = default;
};

inline constexpr const char* kMib2HeaderFile = "vdsl2mib.h";
inline constexpr const char* kMibHeaderFile = "vdslmib3.h";

// The catalogue of a header's text (lines end in CR LF, LF or CR). An "%idx="
// marker without a number throws DeskError (Type mismatch). A "#define"
// line without the "KV_MIB_" prefix (an include guard, a helper macro) adds
// no node.
std::vector<MibNode> parseMibHeader(std::string_view text);

// Reads the catalogue afresh from a file (a Linux path). Throws DeskError:
// File not found (53) for a missing file, its description followed by ": "
// and the path (as for any file that cannot be read), or the parser's error.
std::vector<MibNode> Getnode(const std::string& path);

}  // namespace qdesk
