// The sample log: QBAction code 15 writes it, code 22 loads it back.

#include <sys/stat.h>

#include <chrono>
#include <functional>

#include "tests/dll_dump/DumpUsbFixture.h"

namespace dumptest {
namespace {

qlink::LinkRecord sampleAt(int x, int y, int port) {
    qlink::LinkRecord r = qlink::LinkRecord::sample(x, y);
    r.port = port;
    return r;
}

class SampleLogLink : public DumpUsb {
protected:
    void addSamples(const std::vector<qlink::LinkRecord>& samples) {
        std::lock_guard g(module().lock());
        for (const auto& s : samples) {
            module().store()->addSample(s);
        }
    }
    std::vector<qlink::LinkRecord> samples() {
        std::lock_guard g(module().lock());
        return module().store()->samples();
    }
};

TEST_F(SampleLogLink, ThreeSamplesWrittenAndLoadedBack) {
    EXPECT_EQ(QBAction(ACTION_DUMPREC, 0), 0);  // no link
    EXPECT_EQ(QBAction(ACTION_LOADREC, 0), 0);
    connectAndStart();
    const std::vector<qlink::LinkRecord> three = {sampleAt(0x12, 0xAB, 1), sampleAt(0, 0xFF, 3), sampleAt(0x80, 7, 0)};
    addSamples(three);
    EXPECT_EQ(QBAction(ACTION_DUMPREC, 0), 1);
    EXPECT_EQ(fileBytes(dir() / "quelbrin.log"), "\r\n12AB01\r\n00FF03\r\n800700");

    ASSERT_EQ(QBAction(ACTION_RECMODE, 0), 1);  // live mode empties the store
    EXPECT_EQ(QBAction(ACTION_GETTOTAL, 0), 0);
    EXPECT_EQ(QBAction(ACTION_LOADREC, 0), 1);
    EXPECT_EQ(QBAction(ACTION_GETTOTAL, 0), 3);
    const auto loaded = samples();
    ASSERT_EQ(loaded.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded[i].x, three[i].x);
        EXPECT_EQ(loaded[i].y, three[i].y);
        EXPECT_EQ(loaded[i].port, three[i].port);
    }
    // Loading replaces what the store held, so the count is what was loaded.
    EXPECT_EQ(QBAction(ACTION_LOADREC, 0), 1);
    EXPECT_EQ(QBAction(ACTION_GETTOTAL, 0), 3);
    ASSERT_EQ(QBAction(ACTION_RECMODE, 2), 1);
    EXPECT_EQ(QBAction(ACTION_GETPOS, 0), 0);  // playback starts at the first loaded sample
}

TEST_F(SampleLogLink, GarbageIsSkippedAndAMissingFileChangesNothing) {
    connectAndStart();
    addSamples({sampleAt(1, 1, 1)});
    EXPECT_EQ(QBAction(ACTION_LOADREC, 0), 0);  // no log yet
    EXPECT_EQ(QBAction(ACTION_GETTOTAL, 0), 1);

    writeFile(dir() / "quelbrin.log", "\r\nnot a sample\r\n" + std::string(5000, 'F') + "\r\n0102FF\r\n\r\n0A0B02");
    EXPECT_EQ(QBAction(ACTION_LOADREC, 0), 1);
    const auto loaded = samples();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].port, 3);
    EXPECT_EQ(loaded[1].x, 0x0A);

    std::filesystem::remove(dir() / "quelbrin.log");
    std::filesystem::create_directory(dir() / "quelbrin.log");  // cannot be written as a file
    EXPECT_EQ(QBAction(ACTION_DUMPREC, 0), 0);
}

TEST_F(SampleLogLink, LineWithTextAfterItsSixDigitsLoads) {
    connectAndStart();
    // Text after the six digits of a line is not looked at; fewer digits
    // are no sample.
    writeFile(dir() / "quelbrin.log", "\r\n0102FF first\r\n0A0B02\t; noted\r\n800700zz\r\n12AB0\r\n");
    EXPECT_EQ(QBAction(ACTION_LOADREC, 0), 1);
    const auto noted = samples();
    ASSERT_EQ(noted.size(), 3u);
    EXPECT_EQ(noted[0].port, 3);
    EXPECT_EQ(noted[1].y, 0x0B);
    EXPECT_EQ(noted[2].x, 0x80);
    EXPECT_EQ(QBAction(ACTION_GETTOTAL, 0), 3);
}

// The log is loaded only when it is a regular file the store can hold;
// anything else fails at once and leaves the recorded samples as they were.
TEST_F(SampleLogLink, OnlyARegularFileWithinItsBoundIsLoaded) {
    module().timing().sampleLogMaxBytes = 1000;
    connectAndStart();
    addSamples({sampleAt(1, 1, 1)});
    const auto log = dir() / "quelbrin.log";
    struct Case {
        const char* name;
        std::function<void()> make;
        int result;
    };
    const Case cases[] = {
        // Nobody writes to it: opened blocking, the load would wait for ever.
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }, 0},
        {"a device that never ends", [&] { std::filesystem::create_symlink("/dev/zero", log); }, 0},
        {"a folder", [&] { std::filesystem::create_directory(log); }, 0},
        {"larger than the bound", [&] { writeFile(log, "\r\n" + std::string(1000, '0')); }, 0},
        {"at the bound", [&] { writeFile(log, "\r\n0102FF" + std::string(992, ' ')); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(log);
        c.make();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(QBAction(ACTION_LOADREC, 0), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - start, usbtest::kDeadline);
        const auto kept = samples();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].y, c.result == 1 ? 0x02 : 1);
        EXPECT_EQ(kept[0].port, c.result == 1 ? 3 : 1);
    }
}

}  // namespace
}  // namespace dumptest
