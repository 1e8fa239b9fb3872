// DumpMemory and DumpMemoryWithCount over the emulated USB box.

#include "tests/dll_dump/DumpUsbFixture.h"
#include "tests/support/MemorySpaces.h"

namespace dumptest {
namespace {

constexpr int kP = 0x00;
using qtest::kX;
using qtest::kY;

// Format 1 writes each word as eight unsigned decimal digits and a CRLF, format 2 the same width
// read as signed 24-bit, so 0xFFFFFF becomes -00000001 and 0x800000 -08388608; format 7 still
// returns 1 and leaves the file empty.
TEST_F(DumpUsb, EachFormatWritesTheWordsAsGiven) {
    model.write(2, kY, 0x10, 0x800000);
    model.write(2, kY, 0x11, 0xFFFFFF);
    model.write(2, kY, 0x12, 0x000010);
    connectAndStart();
    struct Row {
        int format;
        std::string bytes;
    };
    const Row rows[] = {
        {0, std::string("\x00\x00\x80\xFF\xFF\xFF\x10\x00\x00", 9)},  // least significant byte first over USB
        {1, "08388608\r\n16777215\r\n00000016\r\n"},
        {2, "-08388608\r\n-00000001\r\n00000016\r\n"},
        {7, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.format);
        const std::string path = (dir() / ("dump" + std::to_string(r.format))).string();
        EXPECT_EQ(DumpMemory(2, kY, "10", 3, path.c_str(), r.format), 1);
        EXPECT_EQ(fileBytes(path), r.bytes);
    }
}

// Three words asked at fffffe stop after 0xFFFFFF with two written and still return 1; a lost
// answer ends the dump with 0, keeping the words read before it, 0x100 and 0x101 as 256 and 257.
TEST_F(DumpUsb, StopsAtTheTopOfMemoryAndAtTheFirstFailedRead) {
    model.write(1, kX, 0xFFFFFE, 0x000001);
    model.write(1, kX, 0xFFFFFF, 0x000002);
    for (std::uint32_t a = 0x100; a < 0x105; ++a) {
        model.write(1, kP, a, a);
    }
    connectAndStart();
    const std::string path = (dir() / "dump.txt").string();
    EXPECT_EQ(DumpMemory(1, kX, "fffffe", 3, path.c_str(), 1), 1);
    EXPECT_EQ(fileBytes(path), "00000001\r\n00000002\r\n");

    EXPECT_EQ(DumpMemory(1, kP, "100", 0, path.c_str(), 1), 1);  // nothing asked, nothing failed
    EXPECT_EQ(fileBytes(path), "");

    qsim::MpsseBoxKnobs knobs;
    knobs.droppedReads = {{kP, 0x102, 1}};
    backend->setBoxKnobs(knobs);
    module().timing().requestWaitMs = 300;  // the read whose answer never comes waits this long
    EXPECT_EQ(DumpMemory(1, kP, "100", 5, path.c_str(), 1), 0);
    EXPECT_EQ(fileBytes(path), "00000256\r\n00000257\r\n");  // the words before the failure stay
}

// Before a link the dump returns 0 without making the file; once connected, a path that cannot be
// opened shows exactly one message box naming it, and an address that is not hex also returns 0.
TEST_F(DumpUsb, AFileThatCannotBeMadeIsReportedInABox) {
    EXPECT_EQ(DumpMemory(1, kX, "0", 1, (dir() / "before").c_str(), 1), 0);  // not connected
    EXPECT_FALSE(std::filesystem::exists(dir() / "before"));
    connectAndStart();
    const std::string path = (dir() / "no-such-folder" / "dump.bin").string();
    EXPECT_EQ(DumpMemory(1, kX, "0", 1, path.c_str(), 0), 0);
    const auto boxes = recorder.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Open log file fail, file at " + path);
    EXPECT_EQ(boxes[0].caption, "Digital Quelbrin");
    EXPECT_EQ(DumpMemory(1, kX, "not hex", 1, (dir() / "x").c_str(), 0), 0);
}

TEST_F(DumpUsb, RepeatedReadsOfOneOrTwoAddressesGoToTheRepeatLog) {
    model.write(1, kX, 0x300, 0x0000AA);
    model.write(1, kY, 0x301, 0x0000BB);
    // With no link, or a link whose worker has not started, repeated reads return 0 and make no
    // log.
    EXPECT_EQ(DumpMemoryWithCount(3, "300", kX, "NULL", 0), 0);  // no link
    ASSERT_EQ(QBAction(ACTION_INIT, usbtest::kUsb), 1);
    EXPECT_EQ(DumpMemoryWithCount(3, "300", kX, "NULL", 0), 0);  // no worker to answer
    EXPECT_FALSE(std::filesystem::exists(dir() / "quelbrinadv.log"));
    ASSERT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);

    // Two addresses alternate in the log, each read once per repetition, so three repetitions give
    // six words.
    EXPECT_EQ(DumpMemoryWithCount(3, "300", kX, "301", kY), 1);
    EXPECT_EQ(fileBytes(dir() / "quelbrinadv.log"), logOf({0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB}));

    // One address: consecutive results pair up; the unpaired last is left out.
    EXPECT_EQ(DumpMemoryWithCount(3, "300", kX, "NULL", kY), 1);
    // One address, with NULL as the second, pairs consecutive results, so three reads keep two.
    EXPECT_EQ(fileBytes(dir() / "quelbrinadv.log"), logOf({0xAA, 0xAA}));

    // More repetitions than one batch carries.
    EXPECT_EQ(DumpMemoryWithCount(70, "300", kX, "301", kY), 1);
    // 70 repetitions of both addresses give 140 alternating words, read over more than one batch.
    std::vector<std::uint32_t> both;
    for (int i = 0; i < 70; ++i) {
        both.push_back(0xAA);
        both.push_back(0xBB);
    }
    EXPECT_EQ(fileBytes(dir() / "quelbrinadv.log"), logOf(both));

    // A missing, empty or non-hex address returns 0.
    EXPECT_EQ(DumpMemoryWithCount(3, nullptr, kX, "NULL", 0), 0);
    EXPECT_EQ(DumpMemoryWithCount(3, "", kX, "NULL", 0), 0);
    EXPECT_EQ(DumpMemoryWithCount(3, "300", kX, "zz", 0), 0);
}

}  // namespace
}  // namespace dumptest
