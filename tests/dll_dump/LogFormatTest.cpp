// The capture log and sample log formats, byte for byte.

#include <gtest/gtest.h>

#include "Dll/CaptureLogFile.h"
#include "Dll/SampleLog.h"

namespace {

// LinkRecord::sample takes only x and y, so the port is set afterwards.
qlink::LinkRecord sampleAt(int x, int y, int port) {
    qlink::LinkRecord r = qlink::LinkRecord::sample(x, y);
    r.port = port;
    return r;
}

// Words are written in pairs, each as a line break then six lower-case hex digits, so a single
// word or none gives an empty string.
TEST(CaptureLogFormat, PairsOfLowerCaseWordsAfterALineBreak) {
    const std::vector<qlink::Bytes3> words = {qlink::toBytes3(0xABCDEF), qlink::toBytes3(0x000001),
                                              qlink::toBytes3(0x7F0A0B)};
    // The third word has no partner: counted by the writer, not written.
    EXPECT_EQ(qlink::formatCaptureLog(words), "\r\nabcdef\r\n000001");
    EXPECT_EQ(qlink::formatCaptureLog(std::span(words).first(1)), "");
    EXPECT_EQ(qlink::formatCaptureLog({}), "");
}

// Each sample becomes a line break then x, y and port as two upper-case hex digits each, 200
// giving C8; parsing gives back type kRecSample with kind 0.
TEST(SampleLogFormat, UpperCaseSamplesRoundTrip) {
    const std::vector<qlink::LinkRecord> samples = {sampleAt(0x0A, 0xFF, 3), sampleAt(0, 1, 0), sampleAt(200, 7, 2)};
    const std::string bytes = qlink::formatSampleLog(samples);
    EXPECT_EQ(bytes, "\r\n0AFF03\r\n000100\r\nC80702");
    const auto back = qlink::parseSampleLog(bytes);
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].type, qlink::kRecSample);
        EXPECT_EQ(back[i].x, samples[i].x);
        EXPECT_EQ(back[i].y, samples[i].y);
        EXPECT_EQ(back[i].port, samples[i].port);
        EXPECT_EQ(back[i].kind, 0);
    }
}

// A sample line must start with six hex digits, after which anything may follow; the first line is
// skipped whatever it holds, LF alone ends lines, and a 1023-character line still parses while a
// 1500-character one is skipped.
TEST(SampleLogFormat, LinesThatAreNoSampleAreSkipped) {
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<int> x;  // x of the samples expected, in order
    };
    const Row rows[] = {
        {"first line dropped whatever it holds", "0A0B00\n0C0D01\n", {0x0C}},
        {"LF only", "\n010203\n040506", {1, 4}},
        {"garbage", "\r\nzz0000\r\n01\r\n0102\r\n\r\n 10203\r\n0A0B0C  \r\n", {0x0A}},
        {"text after the six digits", "\r\n12345678\r\n0A0B0Cz note\r\n", {0x12, 0x0A}},
        {"over-long line", "\r\n" + std::string(1500, '1') + "\r\n050607", {5}},
        {"1023 characters fit", "\r\n112233" + std::string(1017, ' ') + "\r\n", {0x11}},
        {"empty file", "", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto got = qlink::parseSampleLog(r.bytes);
        ASSERT_EQ(got.size(), r.x.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, r.x[i]);
        }
    }
    // The port keeps only its low two bits, so FF parses as 3.
    const auto masked = qlink::parseSampleLog("\r\n0102FF");
    ASSERT_EQ(masked.size(), 1u);
    EXPECT_EQ(masked[0].port, 3);  // wire ports are 0 to 3
}

}  // namespace
