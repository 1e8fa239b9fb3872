#pragma once
// The pure text work of the workbench's command language: trimming, keyword
// and macro searches, the "##" variable-address macro, runevery and the
// keyword table of the built-in commands. No I/O, no state.
//
// Keywords and macros are found as substrings anywhere in the line (the
// language has no tokens); the first keyword of the table that the line
// holds decides which command runs.

#include "UI/core/base/AsciiText.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qdesk {

// trimBlanks (UI/core/base/AsciiText.h) trims as the language's trimming
// always did: blanks only, TABs stay.

std::string lowerAscii(std::string_view text);
// Position of what in text without regard to ASCII case, or npos.
std::size_t findNoCase(std::string_view text, std::string_view what);
// True for a text that reads as a number (decimal or "&H" hex).
bool isNumericText(std::string_view text);

// The line with the two macro characters at pos replaced by value: the text
// before, the value, the text after and one blank.
std::string replaceMacroAt(std::string_view line, std::size_t pos, std::string_view value);

// The "##" variable-address macro. A line without "##" is kept.
struct VarMacroResult {
    enum class Kind { NoMacro, Expanded, UnknownVariable } kind = Kind::NoMacro;
    std::string line;  // the line after expansion (Expanded, NoMacro)
    std::string name;  // the variable's name as written
};
// The name the first "##" macro refers to ("" when the line has none).
std::string varMacroName(std::string_view line);
// lookup gives a variable's address text, or nullopt when the variable set
// lacks the name. An offset that is not a number throws DeskError.
VarMacroResult expandVarMacro(std::string_view line,
                              const std::function<std::optional<std::string>(const std::string&)>& lookup);

// runevery: the text after "runevery " has the form "<n> #<command>[#...]".
struct RunEvery {
    std::string count;    // first blank-separated field
    std::string command;  // between the first "#" and the next, or the end
};
RunEvery parseRunEvery(std::string_view rest);

// The built-in commands, in the order they are searched.
enum class Keyword : int {
    Sleep = 1, RunGrp, DumpMemory, WaitShowtime, Matlab, Plot, ToFreq, MkDir, Avg, Touch,
    WaitExist, WaitNotExist, StopWhen, UiAction, MemAction, MemOp, WriteMib, PdTest, Power,
    SetupLineSim, MsgCr, Msg, WaitUserInput, FwInfo, FerroxInit, Check,
};
inline constexpr int kKeywordCount = 26;

struct KeywordHit {
    Keyword keyword = Keyword::Sleep;
    std::size_t pos = 0;
    // The arguments: the text right after the keyword and one separating
    // blank (keywords searched with their trailing blank have it already).
    std::string args;
};

std::string_view keywordText(Keyword k);
// The first keyword from first (in table order) that the lower-case line
// holds, case-sensitively.
std::optional<KeywordHit> findKeyword(std::string_view lowerLine, Keyword first = Keyword::Sleep);

}  // namespace qdesk
