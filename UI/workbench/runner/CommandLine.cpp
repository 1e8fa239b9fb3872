/*
 * Implements the command language's pure text helpers. kKeywords is indexed by the Keyword value
 * minus one, so keywordText and findKeyword depend on its rows following the enum order. The "##"
 * functions cut the macro's reference at the first blank after it and split off a "+offset".
 */
#include "UI/workbench/runner/CommandLine.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskError.h"
#include "UI/core/base/TextHelpers.h"

#include <array>
#include <cstdio>
#include <limits>

namespace qdesk {
namespace {

// Entries up to "tofreq " carry their separating blank in the text; the others do not, and
// findKeyword skips one character after them instead.
struct KeywordEntry {
    Keyword keyword;
    std::string_view text;
};

// The search order decides between keywords that hold each other ("msgcr"
// before "msg") and between commands on one line ("touch avg" averages).
constexpr std::array<KeywordEntry, kKeywordCount> kKeywords{{
    {Keyword::Sleep, "sleep "},
    {Keyword::RunGrp, "rungrp "},
    {Keyword::DumpMemory, "dumpmemory "},
    {Keyword::WaitShowtime, "waitshowtime "},
    {Keyword::Matlab, "matlab "},
    {Keyword::Plot, "plot "},
    {Keyword::ToFreq, "tofreq "},
    {Keyword::MkDir, "mkdir"},
    {Keyword::Avg, "avg"},
    {Keyword::Touch, "touch"},
    {Keyword::WaitExist, "waitexist"},
    {Keyword::WaitNotExist, "waitnotexist"},
    {Keyword::StopWhen, "stopwhen"},
    {Keyword::UiAction, "uiaction"},
    {Keyword::MemAction, "memaction"},
    {Keyword::MemOp, "memop"},
    {Keyword::WriteMib, "writemib"},
    {Keyword::PdTest, "pd_test"},
    {Keyword::Power, "power"},
    {Keyword::SetupLineSim, "setuplinesim"},
    {Keyword::MsgCr, "msgcr"},
    {Keyword::Msg, "msg"},
    {Keyword::WaitUserInput, "waituserinput"},
    {Keyword::FwInfo, "fwinfo"},
    {Keyword::FerroxInit, "ferroxinit"},
    {Keyword::Check, "check"},
}};

}  // namespace

// Only ASCII letters change; other bytes are copied as they are.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = toLowerAscii(c);
    }
    return out;
}

// An empty what matches at 0, as std::string::find does. Both sides are lowered copies, so the
// inputs stay unchanged.
std::size_t findNoCase(std::string_view text, std::string_view what) {
    if (what.empty()) {
        return 0;
    }
    const std::string lowText = lowerAscii(text);
    const std::string lowWhat = lowerAscii(what);
    return lowText.find(lowWhat);
}

bool isNumericText(std::string_view text) {
    return tryToFloat(text).ok();
}

// pos must not exceed the line's length. The two characters at pos are dropped. Example: "set %1",
// pos 4, value "7" gives "set 7 "; one blank is always appended.
std::string replaceMacroAt(std::string_view line, std::size_t pos, std::string_view value) {
    std::string out(line.substr(0, pos));
    out += value;
    if (pos + 2 < line.size()) {
        out += line.substr(pos + 2);
    }
    out += ' ';
    return out;
}

// Example: "read ##snr+4 x" gives "snr"; the offset and the rest of the line are dropped.
std::string varMacroName(std::string_view line) {
    const std::size_t at = line.find("##");
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t blank = line.find(' ', at + 2);
    const std::string reference = trimBlanks(
        blank == std::string_view::npos ? line.substr(at + 2) : line.substr(at + 2, blank - at - 2));
    return trimBlanks(reference.substr(0, reference.find('+')));
}

VarMacroResult expandVarMacro(std::string_view line,
                              const std::function<std::optional<std::string>(const std::string&)>& lookup) {
    VarMacroResult result;
    const std::size_t at = line.find("##");
    if (at == std::string_view::npos) {
        result.line = std::string(line);
        return result;
    }
    const std::size_t refStart = at + 2;
    const std::size_t blank = line.find(' ', refStart);
    const std::string_view refText =
        blank == std::string_view::npos ? line.substr(refStart) : line.substr(refStart, blank - refStart);
    const std::string reference = trimBlanks(refText);
    const std::size_t plus = reference.find('+');
    result.name = trimBlanks(reference.substr(0, plus));
    const std::optional<std::string> address = lookup(result.name);
    if (!address) {
        result.kind = VarMacroResult::Kind::UnknownVariable;
        return result;
    }
    std::string value = *address;
    if (plus != std::string::npos) {
        // The sum is taken in 64 bits, so a result outside the int32 range is caught before
        // narrowing and throws Overflow. Example: address "1000" plus "10" gives 0x1000 + 10 =
        // 0x100A.
        const std::int64_t sum = static_cast<std::int64_t>(ToLong("&H" + *address)) +
                                 static_cast<std::int64_t>(ToLong(trimBlanks(reference.substr(plus + 1))));
        if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max()) {
            throw DeskError(ErrorNumber::Overflow);
        }
        // A negative sum is written as its 32-bit two's complement, so -1 becomes the hex text of
        // 0xFFFFFFFF.
        value = upperHexText(static_cast<std::uint32_t>(static_cast<std::int32_t>(sum)));
    }
    result.kind = VarMacroResult::Kind::Expanded;
    // The text after the reference starts with its blank, so the spacing is kept; with no blank
    // the line ends at the value and, unlike replaceMacroAt, nothing is appended.
    result.line = std::string(line.substr(0, at)) + value;
    if (blank != std::string_view::npos) {
        result.line += line.substr(blank);
    }
    return result;
}

// Example: "5 #sleep 1#x" gives count "5 #sleep" cut at the blank, that is "5", and command "sleep
// 1".
RunEvery parseRunEvery(std::string_view rest) {
    RunEvery r;
    r.count = GetField(rest, " ", 1);
    r.command = GetField(rest, "#", 2);
    return r;
}

std::string_view keywordText(Keyword k) {
    // Keyword values start at 1, hence the minus one.
    return kKeywords[static_cast<std::size_t>(static_cast<int>(k) - 1)].text;
}

std::optional<KeywordHit> findKeyword(std::string_view lowerLine, Keyword first) {
    // Table order wins over position in the line: "touch avg" hits avg, because avg comes before
    // touch. Each entry is searched from the line's start.
    for (std::size_t i = static_cast<std::size_t>(static_cast<int>(first) - 1); i < kKeywords.size(); ++i) {
        const KeywordEntry& e = kKeywords[i];
        const std::size_t pos = lowerLine.find(e.text);
        if (pos == std::string_view::npos) {
            continue;
        }
        KeywordHit hit;
        hit.keyword = e.keyword;
        hit.pos = pos;
        std::size_t argStart = pos + e.text.size();
        // One character is skipped whatever it is. Example: "mkdir work" gives args "work",
        // starting at 0 + 5 + 1.
        if (e.text.back() != ' ') {
            ++argStart;  // the separating blank
        }
        // With nothing after the keyword, args stays empty.
        if (argStart < lowerLine.size()) {
            hit.args = std::string(lowerLine.substr(argStart));
        }
        return hit;
    }
    return std::nullopt;
}

}  // namespace qdesk
