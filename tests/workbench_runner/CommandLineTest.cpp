// The text work of the command language: keyword order, arguments, macros.

#include "UI/core/base/DeskError.h"
#include "UI/workbench/runner/CommandLine.h"

#include <gtest/gtest.h>

#include <map>

namespace qdesk {
namespace {

// findKeyword returns the first keyword in table order that the line contains, with the text after
// it as args. That is why "touch avg " gives Avg with empty args. A keyword's trailing blank is
// part of its text, so "sleep2 " matches nothing. Yet "fwinfo" with no blank still matches.
TEST(CommandLineKeywords, FirstInTableOrderDecides) {
    struct Case {
        const char* line;
        std::optional<Keyword> expected;
        const char* args;
    };
    const Case cases[] = {
        {"sleep 2 ", Keyword::Sleep, "2 "},
        {"msg power on ", Keyword::Power, "on "},        // power comes before msg
        {"touch avg ", Keyword::Avg, ""},                 // avg comes before touch
        {"msgcr line one ", Keyword::MsgCr, "line one "}, // msgcr before msg
        {"msg hello world ", Keyword::Msg, "hello world "},
        {"waitnotexist ", Keyword::WaitNotExist, ""},
        {"rungrp setup ", Keyword::RunGrp, "setup "},
        {"mkdir logs ", Keyword::MkDir, "logs "},
        {"fwinfo", Keyword::FwInfo, ""},
        {"check 1 1 t ", Keyword::Check, "1 1 t "},
        {"hello ", std::nullopt, ""},
        {"sleep2 ", std::nullopt, ""},  // the blank belongs to the keyword
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto hit = findKeyword(c.line);
        ASSERT_EQ(hit.has_value(), c.expected.has_value());
        if (hit) {
            EXPECT_EQ(hit->keyword, *c.expected);
            EXPECT_EQ(hit->args, c.args);
        }
    }
}

// The second argument starts the search after DumpMemory in table order. Avg is found inside
// "avgtest", and "rungrp setup " holds no later keyword.
TEST(CommandLineKeywords, SearchGoesOnAfterAGivenKeyword) {
    const auto hit = findKeyword("rungrp avgtest ", Keyword::DumpMemory);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->keyword, Keyword::Avg);
    EXPECT_FALSE(findKeyword("rungrp setup ", Keyword::DumpMemory));
}

// ##Name+offset adds a decimal offset, or a hex one written with &H, to the variable's hex value:
// 1A00 + 16 = 1A10, and 1A00 + &H10 = 1A10. Only the first macro on a line is expanded. A
// non-numeric offset, or 7FFFFFFF + 1, throws DeskError.
TEST(CommandLineMacros, VariableAddress) {
    const std::map<std::string, std::string> vars{{"TraceBuffer", "1A00"}, {"Big", "7FFFFFFF"}};
    const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    struct Case {
        const char* line;
        VarMacroResult::Kind kind;
        const char* expected;
        const char* name;
    };
    const Case cases[] = {
        {"dump ##TraceBuffer+16 rest", VarMacroResult::Kind::Expanded, "dump 1A10 rest", "TraceBuffer"},
        {"dump ##TraceBuffer+&H10", VarMacroResult::Kind::Expanded, "dump 1A10", "TraceBuffer"},
        {"dump ##TraceBuffer x", VarMacroResult::Kind::Expanded, "dump 1A00 x", "TraceBuffer"},
        {"dump ##Nothing+1 x", VarMacroResult::Kind::UnknownVariable, "", "Nothing"},
        {"plain line", VarMacroResult::Kind::NoMacro, "plain line", ""},
        {"a ##TraceBuffer ##Big", VarMacroResult::Kind::Expanded, "a 1A00 ##Big", "TraceBuffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const VarMacroResult r = expandVarMacro(c.line, lookup);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.name, c.name);
        // For an unknown variable the result's line is not compared, only its kind and name.
        if (r.kind != VarMacroResult::Kind::UnknownVariable) {
            EXPECT_EQ(r.line, c.expected);
        }
    }
    EXPECT_THROW(expandVarMacro("##TraceBuffer+abc", lookup), DeskError);
    EXPECT_THROW(expandVarMacro("##Big+1", lookup), DeskError);  // past 32 bits
}

// replaceMacroAt swaps the two-character macro at the given position and leaves the line ending in
// a blank. parseRunEvery takes the count before the first '#' and the command up to the next '#',
// giving an empty command when there is no '#'. trimBlanks strips spaces but keeps the tab.
TEST(CommandLineMacros, ReplacementAndRunEvery) {
    EXPECT_EQ(replaceMacroAt("x #a y", 2, "3"), "x 3 y ");
    EXPECT_EQ(replaceMacroAt("#a", 0, "12"), "12 ");
    const RunEvery r = parseRunEvery("3 #rungrp x#tail");
    EXPECT_EQ(r.count, "3");
    EXPECT_EQ(r.command, "rungrp x");
    EXPECT_EQ(parseRunEvery("2 1vg ").command, "");
    EXPECT_EQ(findNoCase("RunEvery 2", "runevery "), 0u);
    EXPECT_EQ(trimBlanks("  a b \t "), "a b \t");
}

}  // namespace
}  // namespace qdesk
