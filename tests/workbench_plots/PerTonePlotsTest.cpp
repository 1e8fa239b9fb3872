// The per-tone plots without a window: data files byte for byte, the files
// and scripts each side and mode chooses, the waits and writes of bits and
// gains, the PSD breakpoints, and the messages of short or damaged data.

#include "PlotTestBench.h"
#include "UI/workbench/mib/PerToneData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qdesk::test {
namespace {

// The first n lines of a data file.
std::string head(const std::string& file, int n) {
    // Each pass moves `at` past the next CRLF. If the file has fewer than n lines, `at` becomes
    // npos and substr returns the whole file. For example, head("a\r\nb", 2) gives "a\r\nb", and n
    // = 0 gives "".
    std::size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i) {
        at = file.find("\r\n", at);
        // Skip the two-byte terminator so the next find starts on the following line. Keep npos as
        // it is so the loop stops.
        at = at == std::string::npos ? at : at + 2;
    }
    return file.substr(0, at);
}

// Counts '\n' only, so empty break lines count but a last line without a terminator does not.
int lineCount(const std::string& file) {
    return static_cast<int>(std::count(file.begin(), file.end(), '\n'));
}

// In the signed form a leading space stands in for the sign of any non-negative value. The plain
// form has nothing in that place.
TEST(PlotNumbers, SignedAndPlainForms) {
    struct Case {
        double value;
        const char* signedForm;
        const char* plainForm;
    };
    const Case cases[] = {
        {45, " 45", "45"},
        {0, " 0", "0"},
        {-0.0, " 0", "0"},  // never "-0"
        {-23.5, "-23.5", "-23.5"},
        {6 - 0.3, " 5.7", "5.7"},  // binary noise is not written
        {32767.0 / 1024, " 31.9990234375", "31.9990234375"},
        {1.0 / 32768 / 1024, " 0.000000029802322387695312", "0.000000029802322387695312"},  // no exponent
        {4096, " 4096", "4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plainForm);
        EXPECT_EQ(signedNumber(c.value), c.signedForm);
        EXPECT_EQ(plainNumber(c.value), c.plainForm);
    }
}

// Either letter case is accepted. Texts too short for the entry, or with a non-hex character such
// as G or a space inside it, give TypeMismatch.
TEST(PlotNumbers, EntriesMustBeWholeAndHex) {
    EXPECT_EQ(hexEntry("00ABCD", 3, 4), 0xABCDu);
    EXPECT_EQ(hexEntry("00abcd", 3, 4), 0xABCDu);
    for (const char* text : {"00AB", "00ABC", "00AB G", ""}) {
        SCOPED_TRACE(text);
        try {
            hexEntry(text, 3, 4);
            ADD_FAILURE() << "no error";
        } catch (const DeskError& e) {
            EXPECT_EQ(e.errorNumber(), ErrorNumber::TypeMismatch);
        }
    }
    // Leading zeros do not count against the width. Nine significant digits, as in 123456789,
    // exceed 32 bits and give Overflow rather than TypeMismatch.
    EXPECT_EQ(hexWhole("8000"), 0x8000u);
    EXPECT_EQ(hexWhole("0000000012345678"), 0x12345678u);
    EXPECT_THROW(hexWhole("NA"), DeskError);
    try {
        hexWhole("123456789");
        ADD_FAILURE() << "no error";
    } catch (const DeskError& e) {
        EXPECT_EQ(e.errorNumber(), ErrorNumber::Overflow);
    }
}

// Traced values: y = signed 16-bit entry × scale / 0x8000 / 1024. With scale 8000 hex, 0x0400
// gives 1 and 0xFC00 gives -1. With scale 10000 hex, 0x0200 gives 512 × 2 / 1024 = 1 and 0x0001
// gives 0.001953125. The x value of entry j is 8 × (j + 1).
TEST(PerTonePlots, LinearBothSidesFourFilesFourPlots) {
    PlotBench b;
    // Scale 8000 hex: y is the signed part / 1024.
    b.texts[{4, 1, 2}] = "8000";
    // Index 129 holds the remote side; index 1 holds the local side.
    b.texts[{4, 129, 2}] = "10000";
    auto parts = [](std::uint32_t first) {
        return words([first](int j) -> std::uint32_t {
            switch (j) {
            case 0: return first;
            case 1: return 0x8000;   // no value: left out
            case 2: return 0x8001;   // -32767
            case 3: return 0x7FFF;   // +32767
            default: return 0xAB0000; // the upper byte is not part of the entry
            }
        });
    };
    b.texts[{6, 1, 2}] = parts(0x0400);
    b.texts[{6, 1, 3}] = parts(0xFC00);
    b.texts[{6, 129, 2}] = parts(0x0200);
    b.texts[{6, 129, 3}] = parts(0x0001);
    // Only the leading number of the choice string seems to select the plot; later tests pass
    // "5-x".
    b.plots.btnPlot_Click("1-xdsl2SCStatusSegmentLinRealImg");

    EXPECT_EQ(b.messages(), std::vector<std::string>{});
    // Tone group 1 carries nothing: the curve breaks there.
    EXPECT_EQ(head(b.data("SCStatusSegmentLinReal.txt"), 5),
              " 8  1\r\n\r\n 24 -31.9990234375\r\n 32  31.9990234375\r\n 40  0\r\n");
    EXPECT_EQ(head(b.data("SCStatusSegmentLinImg.txt"), 1), " 8 -1\r\n");
    EXPECT_EQ(head(b.data("SCStatusSegmentLinRealR.txt"), 1), " 8  1\r\n");  // scale twice as big
    EXPECT_EQ(head(b.data("SCStatusSegmentLinImgR.txt"), 1), " 8  0.001953125\r\n");
    // 512 entries minus the one gap give 511 point lines, plus one empty line for the break.
    EXPECT_EQ(lineCount(b.data("SCStatusSegmentLinReal.txt")), 512);  // 511 points and the break
    EXPECT_EQ(b.scripts(), (std::vector<std::string>{"SCStatusSegmentLinReal.scr", "SCStatusSegmentLinImg.scr",
                                                     "SCStatusSegmentLinRealR.scr", "SCStatusSegmentLinImgR.scr"}));
    const LaunchRequest& first = b.launcher.requests.front();
    EXPECT_EQ(first.program, "gnuplot");
    // The trailing "-" makes gnuplot read standard input after the script, and "-persist" keeps
    // the window open.
    EXPECT_EQ(first.arguments, (std::vector<std::string>{"-persist", "-e",
                                                         "set terminal x11 title 'Quelbrin plot: SCStatusSegmentLinReal'",
                                                         "SCStatusSegmentLinReal.scr", "-"}));
    EXPECT_EQ(first.workingFolder, b.t.file("work"));
}

// In standard mode only index 1 is read, so no R file is written and only two scripts run.
TEST(PerTonePlots, LinearStandardModeLocalOnly) {
    PlotBench b;
    b.t.ctx->settings().bStandard = true;
    b.texts[{4, 1, 2}] = "8000";
    b.texts[{6, 1, 2}] = words([](int) { return 0x0400u; });
    b.texts[{6, 1, 3}] = words([](int) { return 0x0400u; });
    b.plots.btnPlot_Click("1-xdsl2SCStatusSegmentLinRealImg");
    EXPECT_EQ(b.scripts(), (std::vector<std::string>{"SCStatusSegmentLinReal.scr", "SCStatusSegmentLinImg.scr"}));
    EXPECT_EQ(b.data("SCStatusSegmentLinRealR.txt"), "<missing>");
    for (const auto& r : b.reads) {
        EXPECT_EQ(std::get<1>(r), 1);
    }
}

// Choices 3 to 5: which file holds which side, and the script.
TEST(PerTonePlots, GroupPlotsChooseFilesBySideAndMode) {
    struct Case {
        const char* choice;
        int param;
        std::string local;
        std::string remote;
        const char* localLines;   // first lines written from the local text
        const char* remoteLines;  // from the remote text
        const char* base;
    };
    // Log entries give y = 6 - v/10, and 0 means no value. Traced: 1 gives 5.9 and 0x3C gives 0.
    // For 0xAB064 only the low digits 064 count, so 100 gives -4. For the remote side, 0x0FFF
    // (4095) gives -403.5.
    const std::string log = words([](int j) { return j == 0 ? 0u : j == 1 ? 1u : j == 2 ? 0x3Cu : 0xAB064u; });
    const std::string logR = words([](int j) { return j == 0 ? 0x0FFFu : 1u; });
    // Qln entries give -23 - v/2, and FF means no value. So 0 gives -23 and 1 gives -23.5.
    const std::string qln = bytes([](int j) { return j == 0 ? 0xFFu : j == 1 ? 0u : 1u; });
    // SNR bytes are written as they stand in the signed form, and FF means no value. So 1E gives
    // 30.
    const std::string snr = bytes([](int j) { return j == 0 ? 0xFFu : 0x1Eu; });
    const Case cases[] = {
        {"3-xdsl2SCStatusSegmentLog", 4, log, logR, " 16 5.9\r\n 24 0\r\n 32 -4\r\n", " 8 -403.5\r\n", "SCStatusSegmentLog"},
        {"4-xdsl2SCStatusSegmentQln", 5, qln, qln, " 16 -23\r\n 24 -23.5\r\n", " 16 -23\r\n", "SCStatusSegmentQln"},
        {"5-xdsl2SCStatusSegmentSnr", 6, snr, bytes([](int) { return 2u; }), " 16  30\r\n", " 8  2\r\n",
         "SCStatusSegmentSnr"},
    };
    for (const Case& c : cases) {
        for (const bool standard : {false, true}) {
            for (const bool rt : {false, true}) {
                SCOPED_TRACE(std::string(c.choice) + (standard ? " standard" : "") + (rt ? " RT" : ""));
                PlotBench b;
                b.t.ctx->settings().bStandard = standard;
                b.fw.bRT = rt;
                b.texts[{6, 1, c.param}] = c.local;
                b.texts[{6, 129, c.param}] = c.remote;
                b.plots.btnPlot_Click(c.choice);
                EXPECT_EQ(b.messages(), std::vector<std::string>{});
                const std::string plain = b.data(std::string(c.base) + ".txt");
                const std::string r = b.data(std::string(c.base) + "R.txt");
                // Standard mode reads the local side once and runs the Std script. The other mode
                // reads both sides and runs the shared script.
                if (standard) {
                    EXPECT_EQ(head(plain, lineCount(c.localLines)), c.localLines);
                    EXPECT_EQ(r, "<missing>");
                    EXPECT_EQ(b.scripts(), std::vector<std::string>{std::string(c.base) + "Std.scr"});
                    EXPECT_EQ(b.reads.size(), 1u);
                } else {
                    // The plain file holds the office side's data.
                    const std::string& officeFile = rt ? r : plain;
                    const std::string& terminalFile = rt ? plain : r;
                    EXPECT_EQ(head(officeFile, lineCount(c.localLines)), c.localLines);
                    EXPECT_EQ(head(terminalFile, lineCount(c.remoteLines)), c.remoteLines);
                    EXPECT_EQ(b.scripts(), std::vector<std::string>{std::string(c.base) + ".scr"});
                }
            }
        }
    }
}

// Tones without a value break the curve: one empty line between the runs
// around a gap (gnuplot then draws no line across it), none for a gap before
// the first point or after the last.
TEST(PerTonePlots, TonesWithoutAValueBreakTheLine) {
    // Tone groups 0, 3, 4 and 6 onwards carry nothing; 1, 2 and 5 carry v.
    const auto pattern = [](std::uint32_t gap, std::uint32_t v) {
        // Entries 1, 2 and 5 give x = 16, 24 and 48. The gap at entries 3 and 4 gives exactly one
        // empty line. The trailing gaps from entry 6 on write nothing.
        return [gap, v](int j) { return j == 1 || j == 2 || j == 5 ? v : gap; };
    };
    struct Case {
        const char* choice;
        int param;
        std::string text;
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"5-xdsl2SCStatusSegmentSnr", 6, bytes(pattern(0xFF, 0x1E)), "SCStatusSegmentSnr.txt",
         " 16  30\r\n 24  30\r\n\r\n 48  30\r\n"},
        {"4-xdsl2SCStatusSegmentQln", 5, bytes(pattern(0xFF, 0)), "SCStatusSegmentQln.txt",
         " 16 -23\r\n 24 -23\r\n\r\n 48 -23\r\n"},
        {"3-xdsl2SCStatusSegmentLog", 4, words(pattern(0, 1)), "SCStatusSegmentLog.txt",
         " 16 5.9\r\n 24 5.9\r\n\r\n 48 5.9\r\n"},
        {"1-xdsl2SCStatusSegmentLinRealImg", 2, words(pattern(0x8000, 0x0400)), "SCStatusSegmentLinReal.txt",
         " 16  1\r\n 24  1\r\n\r\n 48  1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        PlotBench b;
        // The bench reads "0" for unset texts. So each plot needs a valid scale and imaginary text
        // here for the linear case to reach its real-part file.
        b.t.ctx->settings().bStandard = true;
        b.texts[{4, 1, 2}] = "8000";
        b.texts[{6, 1, 3}] = words([](int) { return 0x0400u; });
        b.texts[{6, 1, c.param}] = c.text;
        b.plots.btnPlot_Click(c.choice);
        EXPECT_EQ(b.messages(), std::vector<std::string>{});
        EXPECT_EQ(b.data(c.file), c.expected);
    }
}

TEST(PerTonePlots, QlnBeforeHandshakeWritesNothing) {
    // An all-zero value, a non-hex text and an overflowing number all count as no QLN yet. Each
    // gives the QLN message, with no file and no script.
    for (const char* text : {"0", "NA", "123456789"}) {
        SCOPED_TRACE(text);
        PlotBench b;
        b.texts[{6, 1, 5}] = text;
        b.plots.btnPlot_Click("4-xdsl2SCStatusSegmentQln");
        EXPECT_EQ(b.messages(), std::vector<std::string>{kQlnMissingMessage});
        EXPECT_EQ(b.data("SCStatusSegmentQln.txt"), "<missing>");
        EXPECT_TRUE(b.scripts().empty());
    }
}

TEST(PerTonePlots, ShortOrDamagedDataStopsWithoutAPlot) {
    struct Case {
        const char* name;
        const char* choice;
        std::tuple<int, int, int> at;
        std::string text;
        const char* file;
        int linesKept;
    };
    const Case cases[] = {
        {"snr short by one entry", "5-x", {6, 1, 6}, bytes([](int) { return 3u; }).substr(0, 1020), "SCStatusSegmentSnr.txt", 510},
        {"snr cut inside an entry", "5-x", {6, 1, 6}, bytes([](int) { return 3u; }).substr(0, 1023), "SCStatusSegmentSnr.txt", 511},
        {"log not hex", "3-x", {6, 1, 4}, "000001" "0000G1" + words([](int) { return 1u; }), "SCStatusSegmentLog.txt", 1},
        {"linear scale not available", "1-x", {4, 1, 2}, "NA", "SCStatusSegmentLinReal.txt", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotBench b;
        b.t.ctx->settings().bStandard = true;
        b.texts[c.at] = c.text;
        b.plots.btnPlot_Click(c.choice);
        EXPECT_EQ(b.messages(), std::vector<std::string>{kPlotLengthMessage});
        EXPECT_TRUE(b.scripts().empty());
        const std::string file = b.data(c.file);
        if (c.linesKept < 0) {
            EXPECT_EQ(file, "<missing>");
        } else {
            EXPECT_EQ(lineCount(file), c.linesKept);  // what was written stays
        }
    }
}

// A launcher start failure is reported as error 53 with the script name and the launcher's own
// text. A missing work folder is reported as error 76.
TEST(PerTonePlots, OtherFailuresNameTheirError) {
    PlotBench b;
    b.t.ctx->settings().bStandard = true;
    b.texts[{6, 1, 6}] = bytes([](int) { return 3u; });
    b.launcher.failStart = "No such file or directory";
    b.plots.btnPlot_Click("5-x");
    EXPECT_EQ(b.messages(), std::vector<std::string>{"Plot have problem,error number = 53, Desc=Can't start gnuplot for "
                                                     "SCStatusSegmentSnrStd.scr: No such file or directory"});

    PlotBench noWork;
    std::filesystem::remove(noWork.t.file("work"));
    noWork.t.ctx->settings().bStandard = true;
    noWork.texts[{6, 1, 6}] = bytes([](int) { return 3u; });
    noWork.plots.btnPlot_Click("5-x");
    EXPECT_EQ(noWork.messages(), std::vector<std::string>{"Plot have problem,error number = 76, Desc=Path not found"});
}

TEST(PerTonePlots, BitsAndGainsWalkEightSegments) {
    for (const bool gains : {false, true}) {
        SCOPED_TRACE(gains ? "gains" : "bits");
        PlotBench b;
        // The firmware's answer depends on the segment written last.
        b.plots.setReader([&b](int table, int index, int param) {
            EXPECT_EQ(std::make_tuple(table, index, param), std::make_tuple(6, 1, 7));
            const int s = std::stoi(b.link.mibValues[{1, 0, 6, 1, 1}]);
            return words([s](int j) -> std::uint32_t {
                if (j == 0) {
                    return 0xFFFFFF;  // unused tone
                }
                // The segment number sits above bit 16 and the entry number below it. Bits plot
                // the upper part and gains the lower, as the expected lines show.
                return (static_cast<std::uint32_t>(s) << 16) | static_cast<std::uint32_t>(j);
            });
        });
        b.t.prompter->queueAnswer(PromptAnswer::Yes);
        const std::uint64_t before = b.t.clock->tick;
        b.plots.btnPlot_Click(gains ? "7-xdsl2SCStatusSegmentBitsGainAlloc-Gain" : "6-xdsl2SCStatusSegmentBitsGainAlloc-Bits");

        ASSERT_EQ(b.t.prompter->records().size(), 1u);
        EXPECT_EQ(b.t.prompter->records()[0].text, kBitsGainQuestion);
        // The waits add up to 100 per segment for bits and 1000 per segment for gains, over eight
        // segments.
        EXPECT_EQ(b.t.clock->tick - before, gains ? 8000u : 800u);
        std::vector<std::string> writes;
        for (const std::string& c : b.link.calls) {
            if (c.rfind("WriteMIB", 0) == 0) {
                writes.push_back(c);
            }
        }
        ASSERT_EQ(writes.size(), 8u);
        // The segment written is 1 to 8. The double space comes from the recorded call format.
        EXPECT_EQ(writes[0], "WriteMIB 1 0 6 1 1  1");
        EXPECT_EQ(writes[7], "WriteMIB 1 0 6 1 1  8");
        const std::string file = b.data(gains ? "SCStatusSegmentBitsGainAlloc-Gain.txt" : "SCStatusSegmentBitsGainAlloc-Bits.txt");
        // Eight segments of 512 entries give x = (s - 1) × 512 + j + 1. Unused entry 0 of each
        // segment is written as 0 rather than left out.
        EXPECT_EQ(lineCount(file), 4096);
        if (gains) {
            EXPECT_EQ(head(file, 3), " 1  0\r\n 2  1\r\n 3  2\r\n");
            EXPECT_NE(file.find("\r\n 4096  511\r\n"), std::string::npos);
        } else {
            EXPECT_EQ(head(file, 2), " 1  0\r\n 2  1\r\n");
            // Traced: 1538 = 3 × 512 + 1 + 1, which is segment 4, entry 1, and bits plot the
            // segment value 4.
            EXPECT_NE(file.find("\r\n 1538  4\r\n"), std::string::npos);  // segment 4, entry 1
            EXPECT_NE(file.find("\r\n 4096  8\r\n"), std::string::npos);
        }
        EXPECT_EQ(b.scripts(), std::vector<std::string>{gains ? "SCStatusSegmentBitsGainAlloc-Gain.scr"
                                                               : "SCStatusSegmentBitsGainAlloc-Bits.scr"});
    }
}

TEST(PerTonePlots, BitsDeclinedDoesNothing) {
    PlotBench b;
    // Answering No to the question stops everything before any link call, read or file write.
    b.t.prompter->queueAnswer(PromptAnswer::No);
    b.plots.btnPlot_Click("6-xdsl2SCStatusSegmentBitsGainAlloc-Bits");
    EXPECT_TRUE(b.link.calls.empty());
    EXPECT_TRUE(b.reads.empty());
    EXPECT_EQ(b.data("SCStatusSegmentBitsGainAlloc-Bits.txt"), "<missing>");
}

TEST(PerTonePlots, PsdBreakpoints) {
    struct Case {
        const char* name;
        std::string p8;
        std::string p7;
        const char* file;
        const char* fileR;
        int lines;
    };
    // Forty words, all with high byte 01, so none of them ends the list.
    const std::string all40 = words([](int i) { return 0x010000u | static_cast<std::uint32_t>(i); }, 40);
    const Case cases[] = {
        {"ends at high byte 0", "1E0040" "2801F4" "000123" "FFFFFF", "0A0010" "000000", " 64  30\r\n 500  40\r\n",
         " 16  10\r\n", 2},
        {"first word ends it", "00FFFF" "1E0040", "000000", "", "", 0},
        {"forty words", all40, "000000", nullptr, "", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotBench b;
        b.texts[{10, 1, 8}] = c.p8;
        b.texts[{10, 1, 7}] = c.p7;
        b.plots.btnLineConf_Click("1-PSD setting");
        EXPECT_EQ(b.messages(), std::vector<std::string>{});
        const std::string file = b.data("LineConfProfilePSD.txt");
        if (c.file != nullptr) {
            EXPECT_EQ(file, c.file);
        }
        EXPECT_EQ(lineCount(file), c.lines);
        EXPECT_EQ(b.data("LineConfProfilePSDR.txt"), c.fileR);
        EXPECT_EQ(b.scripts(), std::vector<std::string>{"LineConfProfilePSD.scr"});
    }
}

TEST(PerTonePlots, PsdOfAFailedReadShowsTheConversionError) {
    // The PSD file is created before the conversion fails and stays empty. The error message
    // carries no number here.
    PlotBench b;  // every text reads "0", as a failed read gives
    b.plots.btnLineConf_Click("1-PSD setting");
    EXPECT_EQ(b.messages(), std::vector<std::string>{"Plot have problem,Desc=Type mismatch"});
    EXPECT_EQ(b.data("LineConfProfilePSD.txt"), "");
    EXPECT_TRUE(b.scripts().empty());
    PlotBench other;
    // Choices other than the known ones read nothing and write nothing.
    other.plots.btnLineConf_Click("2-other");
    other.plots.btnPlot_Click("2-none");
    EXPECT_TRUE(other.reads.empty());
}

TEST(PerTonePlots, ReadsThroughGetMibValueOnPortOne) {
    PlotBench b;
    // An empty reader makes the plots fall back to reading through the link. The fake link records
    // each read as a ReadMIB call.
    b.plots.setReader({});
    b.t.ctx->settings().bStandard = true;
    b.t.ctx->settings().iPort = 3;  // the plots always read line port 1
    // The first key element is the port; setting iPort to 3 does not change it. Byte 0 gives a
    // point of 0 because only FF marks a gap for SNR.
    b.link.mibValues[{1, 0, 6, 1, 6}] = bytes([](int j) { return static_cast<std::uint32_t>(j & 0x7F); });
    b.plots.btnPlot_Click("5-xdsl2SCStatusSegmentSnr");
    EXPECT_EQ(b.messages(), std::vector<std::string>{});
    EXPECT_EQ(head(b.data("SCStatusSegmentSnr.txt"), 2), " 8  0\r\n 16  1\r\n");
    EXPECT_EQ(b.link.calls, std::vector<std::string>{"ReadMIB 1 0 6 1 6"});
}

}  // namespace
}  // namespace qdesk::test
