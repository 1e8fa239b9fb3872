// Firmware variables end to end: the built libQuelbrinLink.so, loaded by the
// desk's binding, connected over TCP to the emulated box on loopback. A
// firmware stand-in answers the far-end mailbox in the box's memory.

#include "tests/support/DeskTestContext.h"
#include "MailboxFirmware.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "UI/core/vars/VarAccess.h"
#include "sim/box/BoxModel.h"
#include "sim/box/TcpBoxServer.h"
#include "tests/support/ForwardingLink.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::MailboxFirmware;

// The real library, with the firmware stand-in watching the mailbox words.
class FirmwareLink final : public deskwin::ForwardingLink {
public:
    // Forwards every call to the real library; only X-space traffic on port 1 is also reported to
    // fw.
    FirmwareLink(LinkApi& real, MailboxFirmware& fw) : ForwardingLink(real), m_fw(fw) {}

    LinkResult ReadMemory(int port, const std::string& address, std::string& value, int space) override {
        if (port == 1 && space == test::kX) {
            // fw sees the address before the read is forwarded, so whatever it writes to the box
            // in response is what this read returns.
            m_fw.beforeRead(static_cast<std::uint32_t>(std::strtoul(address.c_str(), nullptr, 16)));
        }
        return ForwardingLink::ReadMemory(port, address, value, space);
    }
    LinkResult WriteMemory(int port, const std::string& address, const std::string& value, int space) override {
        // The write goes out first, and fw hears of it only when it succeeded (value 1), with
        // address and value parsed as hex.
        LinkResult r = ForwardingLink::WriteMemory(port, address, value, space);
        if (r.value == 1 && port == 1 && space == test::kX) {
            m_fw.afterWrite(static_cast<std::uint32_t>(std::strtoul(address.c_str(), nullptr, 16)),
                            static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 16)));
        }
        return r;
    }

private:
    MailboxFirmware& m_fw;
};

class VarsOverLink : public ::testing::Test {
protected:
    void SetUp() override {
        // QUELBRIN_BIN gives the path of the built library; the test fails at once if it is unset.
        const char* bin = std::getenv("QUELBRIN_BIN");
        ASSERT_NE(bin, nullptr);
        real = std::make_unique<QuelbrinLinkLibrary>(bin);
        // fw reaches port 1 X memory in the model directly, bypassing the link.
        fw.read = [this](std::uint32_t a) { return model.read(1, test::kX, a); };
        fw.write = [this](std::uint32_t a, std::uint32_t v) { model.write(1, test::kX, a, v); };
        // Far-end words are the address plus 0x500000 within 24 bits, e.g. 0x2A0 gives 0x5002A0.
        fw.farEnd = [](std::uint32_t a) { return (0x500000 + a) & 0xFFFFFF; };
        link = std::make_unique<FirmwareLink>(*real, fw);
        m = std::make_unique<DeskModule>(*t.ctx, *link);

        test::writeBytes(t.file("fw.lst"), test::kMailboxListing);
        m->Vars.LoadVar(*t.ctx, t.file("fw.lst"), false, true);
        ASSERT_TRUE(t.prompter->messages().empty());

        ASSERT_TRUE(server.start());
        // The link connects to the loopback server's port, and INIT must succeed before any test
        // runs.
        ASSERT_EQ(link->SetIPPort("127.0.0.1", server.port()).fault, LinkFault::None);
        ASSERT_EQ(link->QBAction(ACTION_INIT, 30).value, 1);
    }
    void TearDown() override {
        // SetUp can stop early on a failed ASSERT, so the link may never have been built.
        if (link) {
            link->QBAction(ACTION_UNINIT, 0);
        }
        server.stop();
        // The model must have recorded no violations over the whole test.
        EXPECT_EQ(model.violations(), std::vector<std::string>{});
    }
    std::string byName(std::int32_t port, bool read, const std::string& name, const std::string& value = "",
                       std::int32_t offset = 0) {
        return AccessVarByName(*m, port, read, name, value, offset, 1);
    }

    DeskTestContext t;
    qsim::BoxModel model;
    qsim::TcpBoxServer server{model};
    MailboxFirmware fw;
    std::unique_ptr<QuelbrinLinkLibrary> real;
    std::unique_ptr<FirmwareLink> link;
    std::unique_ptr<DeskModule> m;
};

TEST_F(VarsOverLink, VariablesByNameOnSeveralPortsWithHistoryAndWriteBack) {
    // Port 2 and 3 words in space 0x80, the space Y reads use, at the addresses counter's offsets
    // 0 and 1 read.
    model.write(2, 0x80, 0x200, 0x00002A);
    model.write(3, 0x80, 0x200, 0x000777);
    model.write(3, 0x80, 0x201, 0xABCDEF);
    EXPECT_EQ(byName(2, true, "counter"), "00002A");
    EXPECT_EQ(byName(3, true, "COUNTER"), "000777");
    EXPECT_EQ(byName(3, true, "counter", "", 1), "ABCDEF");
    EXPECT_EQ(byName(3, true, "unknown"), "");

    // History: an entry per change only, on the variable's own port.
    clsVar& v = *m->Vars.vars.find("counter");
    // GetCurrentValue reads the variable's own port, 2, not the settings port.
    v.portID = 2;
    // Five reads, but only three changes, so three history entries.
    for (std::uint32_t value : {0x2Au, 0x2Au, 0x2Bu, 0x2Bu, 0x2Au}) {
        model.write(2, 0x80, 0x200, value);
        EXPECT_EQ(v.GetCurrentValue(*t.ctx, *link), 1);
    }
    ASSERT_EQ(v.iHisCount(), 3);
    EXPECT_EQ(v.GetHisValue(0) + v.GetHisValue(1) + v.GetHisValue(2), "00002A00002B00002A");

    // Writes by name, one word and two, read back over the link.
    EXPECT_EQ(byName(3, false, "counter", "123abc", 1), "ffffff");
    EXPECT_EQ(byName(3, true, "counter", "", 1), "123ABC");
    // Twelve hex digits write two words, at offsets 0 and 1 on port 4, leaving port 3 alone.
    EXPECT_EQ(byName(4, false, "counter", "00000100000A"), "ffffff");
    EXPECT_EQ(model.read(4, 0x80, 0x200), 1u);
    EXPECT_EQ(model.read(4, 0x80, 0x201), 0xAu);
    EXPECT_EQ(model.read(3, 0x80, 0x200), 0x777u);

    // ModemAction reaches the firmware's flag word on the given port.
    model.write(2, 0x40, test::kFlagAddr, 0x000001);
    ModemAction(*m, 2, "disconnect");
    // "disconnect" turns flag word 1 into 0x101.
    EXPECT_EQ(model.read(2, 0x40, test::kFlagAddr), 0x101u);

    // A box that refuses reads and writes.
    qsim::TcpBoxKnobs knobs;
    knobs.refuse = {1, 2};
    server.setKnobs(knobs);
    EXPECT_EQ(byName(2, true, "counter"), "");
    EXPECT_EQ(byName(2, false, "counter", "000009"), "");
    // A refused read gives -1 and adds no entry, and the refused write left the word at 0x2A.
    EXPECT_EQ(v.GetCurrentValue(*t.ctx, *link), -1);
    EXPECT_EQ(v.iHisCount(), 3);
    EXPECT_EQ(model.read(2, 0x80, 0x200), 0x2Au);

    // A box that answers short and drops the link.
    knobs = {};
    // The next request is cut after two reply bytes; the read comes back empty, with no message to
    // the user.
    knobs.closeAtRequest = server.stats().requests + 1;
    knobs.closeAfterReplyBytes = 2;
    server.setKnobs(knobs);
    EXPECT_EQ(byName(2, true, "counter"), "");
    EXPECT_TRUE(t.prompter->messages().empty());
}

TEST_F(VarsOverLink, FarEndMailboxOverTheLinkIncludingThreeFailures) {
    // Three far-end words starting at 2A0, each one the address plus 0x500000.
    EXPECT_EQ(ReadMemoryR(*m, 1, "2a0", 0x40, 3), "5002A05002A15002A2");
    EXPECT_EQ(m->lastMailboxError, "");
    EXPECT_EQ(model.read(1, 0x40, test::kRegAddr), 0x200081u);

    using A = MailboxFirmware::Answer;
    // One WrongTag answer before Done still lets the read succeed.
    fw.plan = {A::WrongTag, A::Done};
    EXPECT_EQ(ReadMemoryR(*m, 1, "10", 0x40, 2), "500010500011");

    for (std::uint32_t k = 0; k < 2; ++k) {
        // The stale words in the buffer must not be returned once the firmware fails.
        model.write(1, 0x40, test::kBufAddr + k, 0xDEAD00);  // stale
    }
    fw.plan = {A::Fail, A::Fail, A::Fail};
    const int before = fw.requests;
    EXPECT_EQ(ReadMemoryR(*m, 1, "20", 0x40, 2), "");
    // Exactly three requests are made before giving up with an empty result and the error text.
    EXPECT_EQ(fw.requests - before, 3);
    EXPECT_EQ(m->lastMailboxError, "ReadMemoryR command fail");
}

}  // namespace
}  // namespace qdesk
