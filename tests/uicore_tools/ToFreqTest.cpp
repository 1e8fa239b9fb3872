/*
 * Tests ToFreq, which rewrites a tone dump file in place using a band plan read from modem
 * variables, and also tests GetConfProfValue's reading of ConfProf.ini. FreqRig registers band
 * start and stop variables in fake memory. It writes the dump as lines v0, v1, … ending in CRLF,
 * records captions through the callback, and splits the rewritten file back into lines. With fill
 * on, each band tone lands on the line of its tone number and the tones outside every band are
 * written as 0. With fill off, only the band tones remain, in order.
 */
#include "UI/core/tools/AnalysisTools.h"

#include "tests/support/FakeLinkApi.h"

#include "tests/support/DeskTestContext.h"
#include "tests/support/MemorySpaces.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace qdesk {
namespace {

using Lines = std::vector<std::string>;
using qtest::kX;

// Every call reports failure, so nothing ToFreq does here comes from a numeric tool.
class NoNumericTool final : public NumericTool {
public:
    bool connect() override { return false; }
    bool Execute(const std::string&) override { return false; }
};

struct FreqRig {
    test::DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    RecordingLauncher launcher;
    NoNumericTool numeric;
    Lines captions;
    // Keeps only the caption text and ignores the flag.
    AnalysisTools tools{m, launcher, numeric, [this](const std::string& text, bool) { captions.push_back(text); }};
    std::uint32_t nextAddress = 0x100;

    FreqRig() { t.ctx->settings().iPort = 1; }

    // Same scheme as ReportRig, with addresses counting up from 0x100.
    void addVar(const std::string& name, std::uint32_t value) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", nextAddress);
        m.Vars.vars.emplace(name, "X", hex, 1, "");
        link.setWord(1, kX, nextAddress++, value);
    }
    // Downstream band plan of chip 0.
    void bandPlan(const std::array<std::uint32_t, 8>& bounds) {
        for (int band = 1; band <= 4; ++band) {
            addVar("vdslLineMCMConfProfileTxBandStart" + std::to_string(band), bounds[(band - 1) * 2]);
            addVar("vdslLineMCMConfProfileTxBandStop" + std::to_string(band), bounds[(band - 1) * 2 + 1]);
        }
    }
    void input(int count) {
        std::string bytes;
        for (int i = 0; i < count; ++i) {
            bytes += "v" + std::to_string(i) + "\r\n";
        }
        test::writeBytes(t.file("tones.txt"), bytes);
    }
    // Downstream with fill over that plan and that many input lines.
    void run(const std::array<std::uint32_t, 8>& plan, int lines) {
        bandPlan(plan);
        input(lines);
        tools.ToFreq("tones.txt", 2, true);
    }
    // Each entry is the text before a CRLF, so the file is expected to end in one.
    Lines output() const {
        const std::string bytes = test::readBytes(t.file("tones.txt"));
        Lines out;
        for (std::size_t pos = 0; pos < bytes.size();) {
            const std::size_t end = bytes.find("\r\n", pos);
            out.push_back(bytes.substr(pos, end - pos));
            pos = end + 2;
        }
        return out;
    }
};

// Both ends of the range are included.
void expectZeros(const Lines& out, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i <= to; ++i) {
        ASSERT_EQ(out.at(i), "0") << "tone " << i;
    }
}

// The bands hold 827, 766 and 1301 tones, 2894 in all. The caption's size=2891 is 2894 less the
// three bands in use. With fill, the output runs from tone 0 to tone 4083, which is 4084 lines, so
// v826 ends band 1 at tone 859 and v827 opens band 2 at tone 1206.
TEST(ToFreq, FillPutsEveryToneOnItsOwnLine) {
    FreqRig r;
    r.bandPlan({33, 859, 1206, 1971, 2783, 4083, 0, 0});
    r.input(2894);
    r.tools.ToFreq("tones.txt", 2, true);
    EXPECT_EQ(r.captions, Lines{"Bandplan=33,859,1206,1971,2783,4083,0,0,size=2891 +band_number"});
    const Lines out = r.output();
    ASSERT_EQ(out.size(), 4084u);
    expectZeros(out, 0, 32);
    expectZeros(out, 860, 1205);
    expectZeros(out, 1972, 2782);
    EXPECT_EQ(out[33], "v0");
    EXPECT_EQ(out[859], "v826");
    EXPECT_EQ(out[1206], "v827");
    EXPECT_EQ(out[4083], "v2893");
    EXPECT_TRUE(r.t.prompter->messages().empty());
}

// The runner lower-cases its line: the dump is found whatever the case of
// its name, and the tones go back into it.
TEST(ToFreq, TheDumpIsFoundWhateverTheCaseOfItsName) {
    FreqRig r;
    r.bandPlan({33, 859, 1206, 1971, 2783, 4083, 0, 0});
    r.input(2894);
    std::filesystem::rename(r.t.file("tones.txt"), r.t.file("Tones.TXT"));
    r.tools.ToFreq("tones.txt", 2, true);
    EXPECT_TRUE(r.t.prompter->messages().empty()) << r.t.prompter->messages()[0];
    // The tones go back into Tones.TXT, and no lower-case copy is created.
    EXPECT_FALSE(std::filesystem::exists(r.t.file("tones.txt")));
    std::filesystem::rename(r.t.file("Tones.TXT"), r.t.file("tones.txt"));
    EXPECT_EQ(r.output().size(), 4084u);
}

TEST(ToFreq, ShortInputWritesWhatWasGatheredAndSaysSo) {
    FreqRig r;
    r.bandPlan({33, 859, 1206, 1971, 2783, 4083, 0, 0});
    r.input(1000);
    r.tools.ToFreq("tones.txt", 2, true);
    EXPECT_EQ(r.t.prompter->messages(),
              Lines{"toFreq data count not correct! Need dump more data,tone total-band number=2891"});
    const Lines out = r.output();
    // 1000 inputs give 33 leading zeros, 827 band-1 tones, 346 zeros in the gap and the remaining
    // 173 tones of band 2. Nothing follows, even though the message asks for the full 2891.
    ASSERT_EQ(out.size(), 33u + 827u + 346u + 173u);
    EXPECT_EQ(out.back(), "v999");
}

TEST(ToFreq, WithoutFillOnlyBandTonesInOrder) {
    FreqRig r;
    r.bandPlan({33, 859, 1206, 1971, 2783, 4083, 0, 0});
    r.input(3000);
    r.tools.ToFreq("tones.txt", 2, false);
    const Lines out = r.output();
    ASSERT_EQ(out.size(), 2894u);
    EXPECT_EQ(out.front(), "v0");
    EXPECT_EQ(out.back(), "v2893");
}

// A band whose edges are both 0 takes no tones. In the first case, bands 10-12 and 20-21 take v0
// to v4 and the file ends at tone 21, giving 22 lines. In the second case, bands 5-6 and 10-11
// take v0 to v3 and give 12 lines.
TEST(ToFreq, AnAbsentBandKeepsLinesOnTheirTones) {
    const struct {
        const char* name;
        std::array<std::uint32_t, 8> plan;
        std::size_t lines;
        std::size_t firstData;
    } cases[] = {
        {"first band absent", {0, 0, 10, 12, 20, 21, 0, 0}, 22, 10},
        {"middle band absent", {5, 6, 0, 0, 10, 11, 0, 0}, 12, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreqRig r;
        r.run(c.plan, 10);
        const Lines out = r.output();
        ASSERT_EQ(out.size(), c.lines);
        expectZeros(out, 0, c.firstData - 1);
        EXPECT_EQ(out[c.firstData], "v0");
        EXPECT_EQ(out.back(), "v" + std::to_string(out.size() == 22 ? 4 : 3));
    }
}

// Direction 3 reads no plan, writes an all-zero caption and empties the file. Direction 1 with no
// band variables reports Type mismatch and leaves the input as it was. With iChip 1, direction 1
// reads the CfgUsPb first and last tones instead, and tones 1-2 without fill keep v0 and v1.
TEST(ToFreq, OtherDirectionsAndFailures) {
    {
        FreqRig r;
        r.input(5);
        r.tools.ToFreq("tones.txt", 3, true);
        EXPECT_EQ(r.captions, Lines{"Bandplan=0,0,0,0,0,0,0,0,size=0 +band_number"});
        EXPECT_EQ(test::readBytes(r.t.file("tones.txt")), "");
    }
    {
        FreqRig r;  // no band variables in the map
        r.input(5);
        r.tools.ToFreq("tones.txt", 1, true);
        EXPECT_EQ(r.t.prompter->messages(), Lines{"ToFreq exception:Type mismatch"});
        EXPECT_EQ(r.output().size(), 5u);  // the input is left as it was
    }
    {
        FreqRig r;
        r.t.ctx->settings().iChip = 1;
        for (int pb = 0; pb < 4; ++pb) {
            r.addVar("CfgUsPb" + std::to_string(pb) + "FirstTone", pb == 0 ? 1 : 0);
            r.addVar("CfgUsPb" + std::to_string(pb) + "LastTone", pb == 0 ? 2 : 0);
        }
        r.input(5);
        r.tools.ToFreq("tones.txt", 1, false);
        EXPECT_EQ(r.output(), (Lines{"v0", "v1"}));
    }
}

// Tone 4095 is accepted as an edge, giving 4096 lines. Any edge above it is refused with a message
// naming that edge, and the dump is left untouched.
TEST(ToFreq, ABandEdgeBeyondEveryKnownBandPlanIsRefused) {
    const struct {
        const char* name;
        std::array<std::uint32_t, 8> plan;
        const char* refusal;  // nullptr: taken
    } cases[] = {
        {"last tone of the largest plan", {33, 4095, 0, 0, 0, 0, 0, 0}, nullptr},
        {"one past it", {33, 4096, 0, 0, 0, 0, 0, 0},
         "ToFreq exception:band edge 4096 is beyond tone 4095 of every known band plan"},
        {"a box's wild word", {33, 859, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0},
         "ToFreq exception:band edge 16777215 is beyond tone 4095 of every known band plan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreqRig r;
        r.run(c.plan, 5000);
        if (c.refusal == nullptr) {
            EXPECT_EQ(r.output().size(), 4096u);
            EXPECT_TRUE(r.t.prompter->messages().empty());
        } else {
            EXPECT_EQ(r.t.prompter->messages(), Lines{c.refusal});
            EXPECT_EQ(r.output().size(), 5000u) << "the file is left as it was";
        }
    }
}

// With no file, the result is empty. Keys match without regard to case or surrounding spaces, and
// values are trimmed. The last of two matching lines wins, a second = ends the value, and a line
// ending in LF alone is still read.
TEST(GetConfProfValue, KeysWithoutCaseTheLastLineWins) {
    test::DeskTestContext t;
    EXPECT_EQ(GetConfProfValue(*t.ctx, "PCONF_1_0_5_1"), "");
    test::writeBytes(t.file("ConfProf.ini"),
                     "# profiles\r\n  PCONF_1_0_5_1 =  12 34  \r\nTWICE=1\r\ntwice=2\r\nEQ=a=b\r\nlast=lf\n");
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"pconf_1_0_5_1", "12 34"}, {" Twice ", "2"}, {"EQ", "a"}, {"LAST", "lf"}, {"missing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetConfProfValue(*t.ctx, c.key), c.value);
    }
}

}  // namespace
}  // namespace qdesk
