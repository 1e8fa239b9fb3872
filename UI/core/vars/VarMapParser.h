#pragma once
// The two variable map formats, parsed from text with no I/O:
//
// MapListing, an assembler listing: lines of fields separated by runs of
// blanks or TABs (f1 the listing's line number, f2 a location "X:001A2B" or
// a label, f3 a label or directive, ...). A variable is a labelled storage
// line (f2 location, f3 name, f4 "ds"/"dc"/"dsm", f5 the "ds" size), or a
// storage line without label (f2 location, f3 directive, f4 size) right
// after a label line (f2 the label, f3 empty or ";"). Comment lines (f2
// starting with ";") and IF/ELSE/ENDIF lines in between keep the label.
//
// VarListFile: lines "<memtype> <hex address> <size> <name>[,<name>...]"
// with single blanks; each name is one variable at that address.
//
// Lines may end in CR LF, CR or LF. A "ds" size that is not a number gives
// size 1 and the memo "Size:" & operand; one too large for a Long stops the
// parse with an error naming the variable. Pure functions.

#include "UI/core/base/DeskError.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qdesk {

struct VarDefinition {
    std::string_view name;
    std::string_view memtype;
    std::string_view addr;
    std::int32_t memsize = 1;
    std::string memo;
};

struct MapParseResult {
    ErrorNumber error = ErrorNumber::None;
    std::string errorName;   // the variable being defined when it failed
    std::size_t defined = 0; // definitions handed to the sink
    bool ok() const { return error == ErrorNumber::None; }
};

// Called for each definition in file order; the views live until the call
// returns.
using VarSink = std::function<void(const VarDefinition&)>;

// True when the line has the VarListFile layout: memtype X, Y or L, a
// hexadecimal address, a size and at least one name, single blanks between.
bool isVarListLine(std::string_view line);

// The first line of a text (up to CR or LF).
std::string_view firstLine(std::string_view text);

// True when the bytes hold control characters that no text map has (NUL and
// the others below 32 except TAB, LF, FF, CR and the DOS end mark 26).
bool hasBinaryBytes(std::string_view bytes);

MapParseResult parseMapListing(std::string_view text, const VarSink& sink);
MapParseResult parseVarList(std::string_view text, const VarSink& sink);

}  // namespace qdesk
