// The demo box's MIB objects: laid out where the link looks for them, every
// object of the box's header answered over TCP by the real link, the line
// status following showtime, per-tone data shaped like a line's, the
// segment selector answered at once, and a request record that stays
// bounded however long the box serves.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Dll/MibLayout.h"
#include "sim/box/DemoImage.h"
#include "sim/box/DemoMib.h"
#include "sim/box/DemoMibHeader.h"
#include "sim/box/DemoPerTone.h"
#include "tests/dll_tcp/TcpLinkFixture.h"
#include "tests/support/DemoBoxTicks.h"
#include "tests/support/MemorySpaces.h"

namespace {

using qtest::kX;

TEST(DemoMib, EveryObjectLiesWhereTheLinkLooksAndNoneOverlapsAnother) {
    const auto& groups = qsim::demoMibTables();
    ASSERT_EQ(groups.size(), qsim::kDemoMibGroupBases.size());
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        std::uint32_t end = qsim::kDemoMibGroupBases[static_cast<std::size_t>(g)];
        for (int t = 1; t <= static_cast<int>(groups[static_cast<std::size_t>(g)].size()); ++t) {
            const auto& shape = groups[static_cast<std::size_t>(g)][static_cast<std::size_t>(t - 1)];
            const auto linkShape = qlink::mibTableShape(g, t);
            ASSERT_TRUE(linkShape.has_value()) << g << "/" << t;
            EXPECT_EQ(shape.params(), linkShape->params) << g << "/" << t;
            EXPECT_EQ(shape.wordsPerEntry(), linkShape->wordsPerEntry) << g << "/" << t;
            for (int i = 1; i <= shape.entries; ++i) {
                for (int p = 1; p <= shape.params(); ++p) {
                    const auto mine = qsim::demoMibPlace(g, t, i, p);
                    const auto link = qlink::locateMibObject(g, t, i, p);
                    ASSERT_TRUE(mine && link) << g << "/" << t << "/" << i << "/" << p;
                    EXPECT_EQ(mine->address, qsim::kDemoMibGroupBases[static_cast<std::size_t>(g)] + link->offset);
                    EXPECT_EQ(mine->size, link->size);
                    end = std::max(end, mine->address + static_cast<std::uint32_t>(mine->size));
                }
            }
            EXPECT_FALSE(qsim::demoMibPlace(g, t, shape.entries + 1, 1).has_value());
            EXPECT_FALSE(qsim::demoMibPlace(g, t, 1, shape.params() + 1).has_value());
        }
        // A group ends before the next one starts, and before the end mark for the last.
        const std::uint32_t limit = g + 1 < static_cast<int>(groups.size())
                                        ? qsim::kDemoMibGroupBases[static_cast<std::size_t>(g + 1)]
                                        : 0xFFFFFF;
        EXPECT_LE(end, limit) << "group " << g;
    }
    // The image's variables lie outside the MIB objects.
    const std::uint32_t first = qsim::kDemoMibGroupBases.front();
    const auto last = qsim::demoMibPlace(5, 6, 4, 4);
    for (const auto& v : qsim::demoVariables()) {
        EXPECT_TRUE(v.memType != 'X' || v.address < first || v.address > last->address) << v.name;
    }
}

TEST(DemoMib, PerToneDataLookLikeALine) {
    const qsim::DemoSide office{300, false};
    const qsim::DemoSide remote{300, true};
    // Each side loads bits only on the tones it receives, fewer as the line loses more.
    EXPECT_EQ(qsim::demoBits(office, 400), -1);
    EXPECT_GT(qsim::demoBits(remote, 400), qsim::demoBits(remote, 4000));
    EXPECT_GT(qsim::demoBits(office, 1000), qsim::demoBits(office, 2500));
    EXPECT_EQ(qsim::demoBits(remote, 1000), -1);
    EXPECT_GT(qsim::demoBits(remote, 4000), 0);
    // The channel falls with frequency; a longer line loses more.
    EXPECT_GT(qsim::demoHlogDb(office, 100), qsim::demoHlogDb(office, 3000));
    EXPECT_GT(qsim::demoHlogDb(office, 3000), qsim::demoHlogDb(qsim::DemoSide{600, false}, 3000));
    const auto snr = qsim::demoSnr(office);
    ASSERT_EQ(snr.size(), 171u);
    // Tone groups 2 (tones 16-23, upstream 0) and 50 (400-407, downstream 1).
    EXPECT_NE((snr[0] >> 0) & 0xFF, 0xFFu);
    EXPECT_EQ((snr[50 / 3] >> (8 * (2 - 50 % 3))) & 0xFF, 0xFFu);
    EXPECT_EQ(qsim::demoLog(office).size(), 512u);
    EXPECT_EQ(qsim::demoQln(office).size(), 171u);
    // Segment 1 starts with unloaded tones below upstream band 0.
    EXPECT_EQ(qsim::demoBitsGains(office, 1)[0], 0xFFFFFFu);
    EXPECT_EQ(qsim::demoBitsGains(office, 1)[10] >> 16, static_cast<std::uint32_t>(qsim::demoBits(office, 10)));
}

class DemoMibOverTcp : public tcptest::TcpLink {
protected:
    void SetUp() override {
        TcpLink::SetUp();
        qsim::loadDemoImage(model);
        qsim::loadDemoMib(model);
        server.setMibSource(qsim::demoMibValue);
        connect();
    }
    void TearDown() override {
        QBAction(ACTION_MIB2, 0);
        TcpLink::TearDown();
    }
    // ReadMIB's text, or "fail".
    std::string mib(int port, int group, int table, int index, int param) {
        std::string buf(4096, ' ');
        buf.back() = '\0';
        if (ReadMIB(port, group, table, index, param, 0, buf.data()) != 1) {
            return "fail";
        }
        return std::string(buf.c_str());
    }

    qtest::DemoBoxTicks box{model};  // the firmware loop, ticked by the tests that need the line up
};

TEST_F(DemoMibOverTcp, EveryObjectOfTheHeaderAnswersOnEachSide) {
    const auto& groups = qsim::demoMibTables();
    int objects = 0;
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        for (int t = 1; t <= static_cast<int>(groups[static_cast<std::size_t>(g)].size()); ++t) {
            const auto& shape = groups[static_cast<std::size_t>(g)][static_cast<std::size_t>(t - 1)];
            for (int p = 1; p <= shape.params(); ++p) {
                // The pickers offer index 0 ("0-Near") and each entry; the far end is 128 + n.
                for (int i : {0, shape.entries, 128 + shape.entries}) {
                    const std::string text = mib(1, g, t, i, p);
                    ASSERT_NE(text, "fail") << g << "/" << t << "/" << i << "/" << p;
                    const auto place = qsim::demoMibPlace(g, t, i == 0 ? 1 : i % 128, p);
                    const int port = i >= 128 ? qsim::kDemoFarEnd + 1 : 1;
                    char expected[16];
                    std::snprintf(expected, sizeof expected, "%06x", model.read(port, kX, place->address));
                    EXPECT_EQ(text, expected) << g << "/" << t << "/" << i << "/" << p;
                    ++objects;
                }
            }
        }
    }
    EXPECT_EQ(objects, 3 * 675);  // the 675 parameters of the layout
    EXPECT_EQ(mib(1, 2, 1, 1, 1), "030102");  // the firmware version, as the image holds it
}

TEST_F(DemoMibOverTcp, LineStatusIsFiveInShowtimeAndTheRatesFollow) {
    // The connect started every line's training.
    box.tick();
    EXPECT_EQ(mib(1, 2, 2, 0, 1), "000003");
    EXPECT_EQ(mib(1, 0, 3, 1, 2), "000000");
    ASSERT_TRUE(box.trainToShowtime(1));
    EXPECT_EQ(mib(1, 2, 2, 0, 1), "000005");
    EXPECT_EQ(mib(1, 2, 2, 128 + 1, 1), "000005");  // the far end is on the same line
    const unsigned ds = std::stoul(mib(1, 0, 3, 1, 2), nullptr, 16);
    EXPECT_GT(ds, 50000u);
    EXPECT_EQ(mib(1, 2, 2, 0, 2), mib(1, 0, 3, 1, 2));
    // Port 2's line dropped for a retrain, as the desk asks for one.
    const qsim::DemoVariable* flags = qsim::demoVariable("SystemFlag3");
    ASSERT_NE(flags, nullptr);
    const int space = qsim::demoSpace(flags->memType);
    model.write(2, space, flags->address, model.read(2, space, flags->address) | 0x000100);
    box.tick();
    EXPECT_FALSE(box.showtime(2));
    EXPECT_EQ(mib(2, 2, 2, 0, 1), "000003");
    EXPECT_EQ(mib(2, 2, 2, 128 + 1, 1), "000003");
    EXPECT_EQ(mib(2, 0, 3, 1, 2), "000000");
    EXPECT_EQ(mib(1, 2, 2, 0, 1), "000005");  // the other ports' lines stay up
    ASSERT_TRUE(box.trainToShowtime(2));
    EXPECT_EQ(mib(2, 2, 2, 0, 1), "000005");
    EXPECT_GT(std::stoul(mib(2, 0, 3, 1, 2), nullptr, 16), 50000u);
}

TEST_F(DemoMibOverTcp, PerToneObjectsReadWholeThroughMemoryAndTheSegmentSelectorAnswersAtOnce) {
    ASSERT_EQ(QBAction(ACTION_MIB2, 1), 1);  // the MIB setting: objects read word by word from memory
    const qsim::DemoSide side{300, false};  // port 1
    const auto hex = [](const std::vector<std::uint32_t>& words) {
        std::string text;
        for (std::uint32_t w : words) {
            char word[8];
            std::snprintf(word, sizeof word, "%06X", w);
            text += word;
        }
        return text;
    };
    EXPECT_EQ(mib(1, 0, 6, 1, 6), hex(qsim::demoSnr(side)));
    EXPECT_EQ(mib(1, 0, 6, 1, 4), hex(qsim::demoLog(side)));
    EXPECT_EQ(mib(1, 0, 4, 1, 2), "000400");
    for (int segment : {3, 8}) {
        // As the per-tone plot writes it: the number after one blank.
        ASSERT_EQ(WriteMIB(1, 0, 6, 1, 1, (" " + std::to_string(segment)).c_str()), 1);
        EXPECT_EQ(mib(1, 0, 6, 1, 7), hex(qsim::demoBitsGains(side, segment))) << segment;
    }
    EXPECT_EQ(mib(1, 0, 10, 1, 8).size(), 240u);
}

TEST_F(DemoMibOverTcp, TheRequestRecordStaysBoundedWhileTheBoxServes) {
    const std::size_t reads = qsim::kExchangeLogLimit + 500;
    for (std::size_t n = 0; n < reads; ++n) {
        ASSERT_NE(read(1, "1000", kX), "fail");
    }
    const std::size_t served = server.exchangeCount();
    EXPECT_GE(served, reads);
    EXPECT_EQ(server.exchanges().size(), qsim::kExchangeLogLimit);
    // The newest requests are still there, numbered as they were served.
    const auto last = server.exchanges(served - 1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].request[0], 1);
    EXPECT_EQ(last[0].sent.size(), 4u);
    EXPECT_TRUE(server.exchanges(served).empty());
}

}  // namespace
