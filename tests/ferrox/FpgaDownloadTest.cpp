// FPGA image download against the tester emulator through the fake capture
// layer: whole images, file errors, refused page counts and the load flag.

#include "LineCardFixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>

namespace fxtest {
namespace {

namespace fs = std::filesystem;
using fxsim::EmulatedFpga;

Bytes markerBytes() {
    return {0x40, 0x00, 0x01, 0x00};
}

// Each byte counts up from seed and wraps at 256, so every 256-byte page holds the same sequence;
// pages(5, 3) is 1280 bytes starting 0x03, 0x04, and so on.
Bytes pages(std::size_t count, std::uint8_t seed) {
    Bytes b(count * 256);
    std::iota(b.begin(), b.end(), seed);
    return b;
}

class FpgaDownloadTest : public LineCardFixture {
protected:
    FpgaDownloadTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name plus a random number keeps concurrent runs from sharing one directory.
        m_dir = fs::temp_directory_path() / ("quelbrin-fpga-" + std::string(info->name()) + "-" +
                                             std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
    }
    ~FpgaDownloadTest() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(m_dir, ec);
    }

    std::string writeImage(const Bytes& content, const char* name = "image.bit") {
        const fs::path p = m_dir / name;
        // The stream closes when this function returns, so the whole file is on disk before
        // download opens it.
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        return p.string();
    }

    // The FPGA-load bit (0x20 of byte 16) of every system configuration sent since mark.
    std::vector<bool> loadFlagsSince(std::size_t mark) const {
        std::vector<bool> flags;
        for (const Bytes& f : sentSince(mark)) {
            // 0x8018 is the system-configuration code, as the frame tests check.
            if (codeOf(f) == 0x8018) {
                flags.push_back((f[16] & 0x20) != 0);
            }
        }
        return flags;
    }

    fs::path m_dir;
};

TEST_F(FpgaDownloadTest, ImageOfSeveralPagesArrivesWholeBetweenBeginAndEnd) {
    connectTester();
    // Header junk, the marker, five pages, an all-0xFF page, then data that is not sent.
    Bytes file = {0x00, 0xFF, 0x40, 0x00, 0x01};
    // The header ends with 0x40 0x00 0x01, a partial marker, so the scan has to start over at the
    // real one.
    const Bytes m = markerBytes();
    file.insert(file.end(), m.begin(), m.end());
    const Bytes data = pages(5, 3);
    file.insert(file.end(), data.begin(), data.end());
    file.insert(file.end(), 256, 0xFF);
    // Counting stops after the first all-0xFF page, so these 700 bytes never become blocks.
    file.insert(file.end(), 700, 0x77);
    const std::size_t mark = m_wire.sentCount();
    ASSERT_EQ(m_fpga->download(writeImage(file).c_str()), 1);

    Bytes expected = data;
    expected.insert(expected.end(), 256, 0xFF);
    EXPECT_EQ(m_emulator.fpgaImage(), expected);
    EXPECT_EQ(m_emulator.fpgaState(), EmulatedFpga::State::Loaded);
    EXPECT_EQ(m_emulator.fpgaLoadsCompleted(), 1);
    // Expected order: the configuration with the load flag raised, begin, six blocks (five data
    // pages and the 0xFF page), done, end, then the configuration with the flag lowered.
    std::vector<std::uint16_t> codes = {0x8018, 0x8070};
    codes.insert(codes.end(), 6, 0x8072);
    codes.insert(codes.end(), {0x8071, 0x8070, 0x8018});
    EXPECT_EQ(codesSince(mark), codes);
    const auto frames = sentSince(mark);
    // The begin word is 0x8000 plus the page count less one, so six pages give 0x8005; the end
    // frame at index 9 carries 0x0005.
    EXPECT_EQ(be16At(frames[1], 16), 0x8005);
    EXPECT_EQ(be16At(frames[9], 16), 0x0005);
    // A block frame is the 16-byte header plus one 256-byte page.
    EXPECT_EQ(frames[2].size(), 272u);
    EXPECT_EQ(frames[2][16], 0xC0) << "0x03 goes bit-reversed";
    EXPECT_EQ(loadFlagsSince(mark), (std::vector<bool>{true, false}));
    EXPECT_EQ(m_system->sysConfig().fpgaLoad, 0);
    EXPECT_EQ(m_emulator.mode(), 1) << "the mode survives the download";
    EXPECT_TRUE(boxes().empty());
}

TEST_F(FpgaDownloadTest, FileThatCannotBeOpenedShowsTheBoxAndSendsNothing) {
    connectTester();
    const std::size_t mark = m_wire.sentCount();
    // Neither call sends even the load-flag configuration, unlike the refused page counts below,
    // so the file is rejected before anything reaches the wire.
    EXPECT_EQ(m_fpga->download((m_dir / "missing.bit").string().c_str()), 0);
    EXPECT_EQ(m_fpga->download(nullptr), 0);
    EXPECT_EQ(m_wire.sentCount(), mark);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 2u);
    for (const auto& box : b) {
        EXPECT_EQ(box.caption, "Note");
        EXPECT_EQ(box.text, "FPGA file error!");
    }
}

TEST_F(FpgaDownloadTest, AnythingButARegularFileShowsTheBoxAndSendsNothing) {
    connectTester();
    // A directory, a FIFO without a writer (opening it would block), a
    // device that never ends and one that is always empty.
    fs::create_directory(m_dir / "folder.bit");
    ASSERT_EQ(::mkfifo((m_dir / "fifo.bit").c_str(), 0600), 0);
    const std::string paths[] = {(m_dir / "folder.bit").string(), (m_dir / "fifo.bit").string(), "/dev/zero",
                                 "/dev/null"};
    const std::size_t mark = m_wire.sentCount();
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        // Each of the four is refused before any frame goes out; the symlink case below shows that
        // a link to a regular file is followed.
        EXPECT_EQ(m_fpga->download(p.c_str()), 0);
    }
    EXPECT_EQ(m_wire.sentCount(), mark);
    const auto b = boxes();
    ASSERT_EQ(b.size(), std::size(paths));
    for (const auto& box : b) {
        EXPECT_EQ(box.caption, "Note");
        EXPECT_EQ(box.text, "FPGA file error!");
    }

    // A link to an image is still an image.
    Bytes file = markerBytes();
    const Bytes data = pages(1, 9);
    file.insert(file.end(), data.begin(), data.end());
    fs::create_symlink(writeImage(file), m_dir / "link.bit");
    EXPECT_EQ(m_fpga->download((m_dir / "link.bit").string().c_str()), 1);
}

TEST_F(FpgaDownloadTest, ImagesThatCannotBeAnnouncedFailWithoutABoxAndLowerTheLoadFlag) {
    connectTester();
    Bytes tooBig = markerBytes();
    // 0x802 pages is one more than a begin frame can announce: the control-frame table accepts
    // 0x801 and refuses 0x802.
    const Bytes many = pages(0x802, 1);
    tooBig.insert(tooBig.end(), many.begin(), many.end());
    Bytes shortPage = markerBytes();
    shortPage.insert(shortPage.end(), 255, 0x12);
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty file", {}},
        {"no marker", pages(4, 9)},
        {"marker, less than a page", shortPage},
        {"more pages than a begin frame announces", tooBig},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        const std::size_t mark = m_wire.sentCount();
        EXPECT_EQ(m_fpga->download(writeImage(content).c_str()), 0);
        EXPECT_EQ(codesSince(mark), (std::vector<std::uint16_t>{0x8018})) << "the flag goes out, the begin does not";
        // Whatever went out, the system's own configuration keeps fpgaLoad at 0 after each
        // refusal.
        EXPECT_EQ(m_system->sysConfig().fpgaLoad, 0);
    }
    EXPECT_TRUE(boxes().empty());
    // Later mode changes no longer announce a load.
    const std::size_t mark = m_wire.sentCount();
    ASSERT_EQ(m_system->changeToPgMode(), 1);
    // The one configuration frame changeToPgMode sends carries the load bit clear.
    EXPECT_EQ(loadFlagsSince(mark), (std::vector<bool>{false}));
}

TEST_F(FpgaDownloadTest, FileGoneBeforeSendingShowsTheOpenBox) {
    connectTester();
    Bytes file = markerBytes();
    const Bytes data = pages(2, 0);
    file.insert(file.end(), data.begin(), data.end());
    const std::string path = writeImage(file);
    m_wire.setOnSend([&](const Bytes& f) {
        if (codeOf(f) == 0x8070) {
            // Removing the file as the begin frame goes out makes the open for the page data fail,
            // which is the path that shows the "Can not open" box.
            fs::remove(path);
        }
    });
    const std::size_t mark = m_wire.sentCount();
    EXPECT_EQ(m_fpga->download(path.c_str()), 0);
    EXPECT_EQ(codesSince(mark), (std::vector<std::uint16_t>{0x8018, 0x8070}));
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].caption, "Note");
    EXPECT_EQ(b[0].text, "Can not open FPGA file!");
    EXPECT_EQ(m_system->sysConfig().fpgaLoad, 0);
}

TEST_F(FpgaDownloadTest, FileThatShrinksWhileSendingFailsInsteadOfAnnouncingAShortImage) {
    connectTester();
    Bytes file = markerBytes();
    const Bytes data = pages(4, 0);
    file.insert(file.end(), data.begin(), data.end());
    const std::string path = writeImage(file);
    m_wire.setOnSend([&](const Bytes& f) {
        if (codeOf(f) == 0x8070) {
            // 526 bytes leave the marker, two whole pages and 10 stray bytes, so two blocks go
            // out, the third page comes up short and no done frame follows.
            fs::resize_file(path, 4 + 2 * 256 + 10);
        }
    });
    const std::size_t mark = m_wire.sentCount();
    EXPECT_EQ(m_fpga->download(path.c_str()), 0);
    EXPECT_EQ(codesSince(mark), (std::vector<std::uint16_t>{0x8018, 0x8070, 0x8072, 0x8072}));
    EXPECT_EQ(m_emulator.fpgaLoadsCompleted(), 0);
    EXPECT_EQ(m_system->sysConfig().fpgaLoad, 0);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(FpgaDownloadTest, FailedSendStopsTheDownloadAndLowersTheFlag) {
    connectTester();
    Bytes file = markerBytes();
    const Bytes data = pages(3, 0);
    file.insert(file.end(), data.begin(), data.end());
    int blocks = 0;
    m_wire.setOnSend([&](const Bytes& f) {
        // Only the third block meets a refused send; the count staying at 2 shows the download
        // stopped there rather than carrying on.
        if (codeOf(f) == 0x8072 && ++blocks == 2) {
            m_wire.setSendFails(true);   // the next frame is refused
        }
    });
    EXPECT_EQ(m_fpga->download(writeImage(file).c_str()), 0);
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(m_system->sysConfig().fpgaLoad, 0);
}

}  // namespace
}  // namespace fxtest
