// MIB objects over the TCP box: the box's own commands with the flag off,
// box memory through read and write word commands with it on.

#include "sim/box/DemoImage.h"
#include "tests/dll_mib/MibTestSupport.h"
#include "tests/dll_tcp/TcpLinkFixture.h"

namespace {

using mibtest::descMib;
using mibtest::readMib;

class MibTcp : public tcptest::TcpLink {
protected:
    void TearDown() override {
        QBAction(ACTION_MIB2, 0);
        TcpLink::TearDown();
    }
};

TEST_F(MibTcp, CommandsCarryEveryFieldAndTheValueComesBackAsLowerCaseHex) {
    connect();
    ASSERT_EQ(QBAction(ACTION_MIB2, 0), 1);
    struct Row {
        std::int32_t value;
        const char* text;
    };
    const Row rows[] = {{0x2A, "00002a"}, {0xABCDEF, "abcdef"}, {0x12345678, "12345678"}, {-1, "ffffffff"}};
    // Every byte of every field differs, so a field out of place finds no object.
    const qsim::BoxModel::MibAddress at{3, 0x05060708, 0x0A0B0C0D, 0x11121314, 0x21222324};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        model.setMib(at, r.value);
        const auto got = readMib(3, at.group, at.table, at.index, at.param);
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(got.text, r.text);
    }

    const qsim::BoxModel::MibAddress w{4, 0x01000001, 0x7F000002, 0x00800003, 0x40302010};
    EXPECT_EQ(WriteMIB(4, w.group, w.table, w.index, w.param, "DEADbeef"), 1);
    EXPECT_EQ(model.mib(w), static_cast<std::int32_t>(0xDEADBEEF));
    EXPECT_EQ(WriteMIB(4, w.group, w.table, w.index, w.param, "2a"), 1);
    EXPECT_EQ(model.mib(w), 0x2A);
    // Nine digits would not fit the command's value; nothing goes out.
    const int requests = server.stats().requests;
    EXPECT_EQ(WriteMIB(4, w.group, w.table, w.index, w.param, "123456789"), 0);
    EXPECT_EQ(WriteMIB(4, w.group, w.table, w.index, w.param, "xyz"), 0);
    EXPECT_EQ(server.stats().requests, requests);
    EXPECT_EQ(model.mib(w), 0x2A);
    EXPECT_EQ(descMib(3, at.group, at.table, at.index, at.param).result, 0);  // USB only
}

TEST_F(MibTcp, RefusedObjectsGiveZeroAndLeaveTheOutputAlone) {
    connect();
    const qsim::BoxModel::MibAddress at{1, 2, 1, 1, 1};
    EXPECT_EQ(readMib(1, 2, 1, 1, 1).result, 0);  // the box has no such object
    EXPECT_EQ(readMib(1, 2, 1, 1, 1).text, "");
    model.setMib(at, 5);
    auto knobs = server.knobs();
    knobs.refuse = {3, 4};
    server.setKnobs(knobs);
    EXPECT_EQ(readMib(1, 2, 1, 1, 1).result, 0);
    EXPECT_EQ(readMib(1, 2, 1, 1, 1).text, "");
    EXPECT_EQ(WriteMIB(1, 2, 1, 1, 1, "7"), 0);
    EXPECT_EQ(model.mib(at), 5);
    knobs.refuse.clear();
    server.setKnobs(knobs);
    EXPECT_EQ(readMib(1, 2, 1, 1, 1).text, "000005");
}

TEST_F(MibTcp, WithTheFlagOnObjectsAreBoxMemory) {
    qsim::loadDemoImage(model);
    connect();
    ASSERT_EQ(QBAction(ACTION_MIB2, 1), 1);
    EXPECT_EQ(readMib(2, 2, 1, 1, 1).text, "030102");
    EXPECT_EQ(WriteMIB(2, 2, 1, 1, 6, "00abcd"), 1);
    EXPECT_EQ(model.read(2, 0x40, qsim::kDemoMibGroupBases[2] + 5), 0x00ABCDu);
    EXPECT_EQ(readMib(2, 2, 1, 1, 6).text, "00ABCD");
    EXPECT_EQ(descMib(2, 2, 1, 1, 1).result, 0);  // the description is for USB links

    ASSERT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    model.write(2, 0x40, qsim::kDemoMibBase, 0);
    connect();
    ASSERT_EQ(QBAction(ACTION_MIB2, 1), 1);
    EXPECT_EQ(readMib(2, 2, 1, 1, 1).result, -1);
}

}  // namespace
