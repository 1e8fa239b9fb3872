// The emulated serial engine and box: what they answer and what they log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dll/LinkProtocol.h"
#include "platform/FtdiUsbBackend.h"
#include "sim/box/MpsseBox.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test gets its own model and a box already put into the bit mode and fed a setup stream,
// whose answer is thrown away.
struct Engine {
    qsim::BoxModel model;
    qsim::MpsseBox box{model};
    Engine() {
        box.setBitMode(0xFF, 0x02);
        Bytes in;
        box.write(Bytes{0x86, 0x0A, 0x00, 0x80, 0xFF, 0xFB, 0x82, 0xFF, 0xFF}, in);
    }
    // Feeds the whole stream in one write and returns every byte the box clocked back.
    Bytes send(const qlink::OutBuffer& out) {
        Bytes in;
        box.write(out.view(), in);
        return in;
    }
};

// The reply word of slot i.
Bytes slot(const Bytes& in, std::size_t i) { return Bytes(in.begin() + 3 * i, in.begin() + 3 * i + 3); }

TEST(MpsseBox, ReadAnswersInTheNextTwoSlots) {
    Engine e;
    // Wire port 2 reaches model index 3: the port plus one, as port 3 and index 4 in the write
    // test also show.
    e.model.write(3, qlink::kSpaceX, 0x001234, 0xABCDEF);
    qlink::OutBuffer out;
    qlink::PollCounter counter{0};
    qlink::appendRead(out, 0x001234, qlink::kSpaceX, 2, 0);
    qlink::appendPollBlock(out, 50, counter, 0);
    const Bytes in = e.send(out);
    // The OutBuffer counts in expected the bytes its stream should clock back, three per slot.
    ASSERT_EQ(in.size(), out.expected);
    // The read's two request words fill slots 0 and 1 and answer zeros; 0xABCDEF then comes as
    // 0xAB 0xCD in slot 2 and 0xEF in slot 3, each with a third byte of its own.
    EXPECT_EQ(slot(in, 0), (Bytes{0, 0, 0}));
    EXPECT_EQ(slot(in, 1), (Bytes{0, 0, 0}));
    EXPECT_EQ(slot(in, 2), (Bytes{0xAB, 0xCD, 0x5A}));  // read high, wire port 2
    EXPECT_EQ(slot(in, 3), (Bytes{0xEF, 0x00, 0x5C}));  // read low
    EXPECT_EQ(slot(in, 4), (Bytes{0, 0, 0}));
    // The box counted 16 polls from the poll block given 50.
    EXPECT_EQ(e.box.polls(), 16u);
    EXPECT_TRUE(e.model.violations().empty());
}

TEST(MpsseBox, WriteStoresAndAcknowledges) {
    Engine e;
    qlink::OutBuffer out;
    qlink::PollCounter counter{0};
    qlink::appendWrite(out, 0x000010, 0xABCDEF, qlink::kSpaceY, 3, 1);
    qlink::appendPollBlock(out, 15, counter, 1);
    const Bytes in = e.send(out);
    // 24 bytes are 8 slots: the write's three request slots plus 5 slots from the 15-byte poll
    // block.
    ASSERT_EQ(in.size(), 24u);
    EXPECT_EQ(e.model.read(4, qlink::kSpaceY, 0x10), 0xABCDEFu);
    // The acknowledgement comes right after the write's three slots and carries the written
    // value's low byte 0xEF first.
    EXPECT_EQ(slot(in, 3), (Bytes{0xEF, 0x00, 0x72}));  // acknowledgement, wire port 3
    EXPECT_TRUE(e.model.violations().empty());
}

// A box late by n slots answers each request n slots after a prompt box
// would, and an answer due before the one ahead of it has gone out follows
// right behind it, so answers keep their order and none is lost.
TEST(MpsseBox, LateBoxAnswersInOrderAfterItsSlots) {
    Engine e;
    e.model.write(1, qlink::kSpaceX, 0x10, 0x111111);
    e.model.write(1, qlink::kSpaceX, 0x11, 0x222222);
    qsim::MpsseBoxKnobs k;
    k.lateSlots = 5;
    e.box.setKnobs(k);
    qlink::OutBuffer out;
    qlink::PollCounter counter{0};
    qlink::appendRead(out, 0x10, qlink::kSpaceX, 0, 0);  // answer due in slot 2 + 5
    qlink::appendRead(out, 0x11, qlink::kSpaceX, 0, 0);  // due in slot 4 + 5, behind the first
    qlink::appendWrite(out, 0x12, 0x333333, qlink::kSpaceX, 0, 0);
    qlink::appendPollBlock(out, 60, counter, 0);
    const Bytes in = e.send(out);
    std::vector<std::size_t> answerSlots;
    for (std::size_t i = 0; 3 * i < in.size(); ++i) {
        if (slot(in, i) != Bytes{0, 0, 0}) {
            answerSlots.push_back(i);
        }
    }
    // The reads take slots 0-1 and 2-3 and the write 4-6, so a prompt box would answer in 2, 4 and
    // 7; five slots late gives 7 and 8, 9 and 10, then 12, leaving 11 empty.
    EXPECT_EQ(answerSlots, (std::vector<std::size_t>{7, 8, 9, 10, 12}));
    EXPECT_EQ(slot(in, 7), (Bytes{0x11, 0x11, 0x1A}));
    EXPECT_EQ(slot(in, 9), (Bytes{0x22, 0x22, 0x1A}));
    EXPECT_EQ(slot(in, 12), (Bytes{0x33, 0x00, 0x12}));  // the write's acknowledgement, due in slot 7 + 5
    EXPECT_TRUE(e.model.violations().empty());
}

TEST(MpsseBox, CommandsSplitAcrossWrites) {
    Engine e;
    qlink::OutBuffer out;
    qlink::appendRead(out, 0x20, qlink::kSpaceP, 0, 0);
    const auto all = out.view();
    Bytes in;
    // Chunks of 7 bytes, the last one shorter, so a command can end in a later write than it began
    // and the box must keep the unfinished part.
    for (std::size_t i = 0; i < all.size(); i += 7) {
        e.box.write(all.subspan(i, std::min<std::size_t>(7, all.size() - i)), in);
    }
    // Only the read's two request slots are clocked, so 6 bytes come back and no answer yet; what
    // matters is that the split stream raised no violation.
    EXPECT_EQ(in.size(), 6u);
    EXPECT_TRUE(e.model.violations().empty());
}

TEST(MpsseBox, SampleStreamFillsFreeSlots) {
    Engine e;
    qsim::MpsseBoxKnobs k;
    k.sampleStream = true;
    e.box.setKnobs(k);
    qlink::OutBuffer out;
    qlink::PollCounter counter{0};
    qlink::appendPollBlock(out, 30, counter, 0);
    const Bytes in = e.send(out);
    // 30 bytes of polls are 10 slots, and with the sample stream on each free slot decodes as a
    // sample instead of zeros.
    ASSERT_EQ(in.size(), 30u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(qlink::decodeWord(in[3 * i], in[3 * i + 1], in[3 * i + 2]).kind, qlink::ReplyKind::Sample);
    }
}

TEST(MpsseBox, ViolationsAreLogged) {
    struct Case {
        const char* name;
        bool mpsse;
        Bytes stream;
        Bytes answer;
        const char* logged;
    };
    // The answer is what the box clocked back: a 2-byte transfer gets 2 zero bytes, an unknown
    // opcode two bytes ending in that opcode; the same 0x30 transfer is logged outside chip select
    // without the 0x80 0xF7 0xFB prefix the other cases carry.
    const Case cases[] = {
        {"bit mode not set", false, {0x10, 0x00, 0x00, 0x00}, {}, "before the MPSSE bit mode"},
        {"transfer outside chip select", true, {0x30, 0x02, 0x00, 1, 2, 0xE0}, {0, 0, 0}, "outside chip select"},
        {"transfer of 2 bytes", true, {0x80, 0xF7, 0xFB, 0x30, 0x01, 0x00, 1, 2}, {0, 0}, "transfer of 2 bytes"},
        {"read second word alone", true, {0x80, 0xF7, 0xFB, 0x30, 0x02, 0x00, 0x34, 0x00, 0x4C}, {0, 0, 0},
         "without a first"},
        {"unknown opcode", true, {0xAB}, {0xFA, 0xAB}, "unknown MPSSE opcode AB"},
        {"unknown request word", true, {0x80, 0xF7, 0xFB, 0x30, 0x02, 0x00, 1, 2, 0x15}, {0, 0, 0},
         "unknown request word"},
        {"clock-out inside chip select", true, {0x80, 0xF7, 0xFB, 0x10, 0x00, 0x00, 0x00}, {}, "inside chip select"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model per case, so its violation list holds only what this one stream caused and
        // must have exactly one entry.
        qsim::BoxModel model;
        qsim::MpsseBox box(model);
        if (c.mpsse) {
            box.setBitMode(0xFF, 0x02);
            Bytes ignored;
            box.write(Bytes{0x86, 0x0A, 0x00}, ignored);
        }
        Bytes in;
        box.write(c.stream, in);
        EXPECT_EQ(in, c.answer);
        const auto v = model.violations();
        ASSERT_EQ(v.size(), 1u);
        EXPECT_NE(v[0].find(c.logged), std::string::npos) << v[0];
    }
}

TEST(FtdiChannels, ListEntriesPerChip) {
    // With 0x6010 each channel adds its letter to the serial, an empty serial gives the bare
    // letters, 0x6011 gives four entries and 0x6001 the serial alone.
    EXPECT_EQ(qplat::ftdiChannelSerials("FT12", 0x6010), (std::vector<std::string>{"FT12A", "FT12B"}));
    EXPECT_EQ(qplat::ftdiChannelSerials("", 0x6010), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(qplat::ftdiChannelSerials("FT12", 0x6011).size(), 4u);
    EXPECT_EQ(qplat::ftdiChannelSerials("FT12", 0x6001), (std::vector<std::string>{"FT12"}));
}

}  // namespace
