// The Connect menu: what it sends by transport and mode, the caption and the
// program log, and disconnect; then the same through the built library
// against the TCP box with the demo image.

#include "ActionLink.h"
#include "tests/support/DeskTestSupport.h"

#include "UI/core/desk/DeskConnection.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "sim/box/DemoImage.h"
#include "sim/box/TcpBoxServer.h"

#include <gtest/gtest.h>

namespace {

using namespace qdesk;
using desktest::RecordingView;
using desktest::TestContext;

// Members are constructed in declaration order: module needs t.ctx and link, connection needs
// module and view. Reordering the fields at the end would hand them unbuilt objects.
struct ConnectFixture : ::testing::Test {
    // Seeds port 1 with a firmware block. Pointer word 0x1004A0 at P 0x7FFF selects X space base
    // 0x4A0, as FwInfoTest shows. The six words there become "Ver= 030102,…,Terminal= 000000".
    // Word 2 at P 0x7FEF yields "PackVer= V2A".
    ConnectFixture() : module(*t.ctx, link), connection(module, view) {
        setStartValues(t.ctx->settings(), 0);
        SysSetting& s = t.ctx->settings();
        s.strIP = "10.0.0.5";
        s.iIPPort = 5001;
        link.fake.setWord(1, 0x00, 0x7FFF, 0x1004A0);
        const std::uint32_t words[6] = {0x030102, 0x250114, 0x103000, 0x000002, 0, 0};
        for (std::uint32_t i = 0; i < 6; ++i) {
            link.fake.setWord(1, 0x40, 0x4A0 + i, words[i]);
        }
        link.fake.setWord(1, 0x00, 0x7FEF, 2);
    }

    // rfind at position 0 is a prefix test, so every firmware ReadMemory is dropped and the
    // expected lists hold only the connect sequence.
    std::vector<std::string> linkCalls() const {
        std::vector<std::string> out;
        for (const std::string& c : link.fake.calls) {
            if (c.rfind("ReadMemory", 0) != 0) {
                out.push_back(c);
            }
        }
        return out;
    }

    TestContext t;
    desktest::ActionLink link;
    RecordingView view;
    DeskModule module;
    DeskConnection connection;
};

TEST_F(ConnectFixture, CallsByTransportAndMode) {
    struct Case {
        const char* name;
        int commVer;
        bool adv;
        const char* serial;
        std::vector<std::string> calls;
    };
    // The USB case with serial "A1B2C3" is the only one that sends SetUSBSerialNumber; the TCP
    // case stops after "QBAction 35 0" with no further actions.
    const Case cases[] = {
        {"tcp, advanced", 30, true, "", {"SetIPPort 10.0.0.5 5001", "QBAction 1 30", "QBAction 35 0"}},
        {"usb, advanced", 10, true, "A1B2C3",
         {"SetIPPort 10.0.0.5 5001", "SetUSBSerialNumber A1B2C3", "QBAction 1 10", "QBAction 35 0",
          "QBAction 8 4242", "QBAction 4 0"}},
        {"usb, plain", 10, false, "", {"SetIPPort 10.0.0.5 5001", "QBAction 1 10", "QBAction 35 0", "QBAction 4 0"}},
        {"serial, advanced", 20, true, "", {"SetIPPort 10.0.0.5 5001", "QBAction 1 20", "QBAction 35 0",
                                             "QBAction 8 4242", "QBAction 4 0"}},
    };
    // Each case clears the log and puts the menu back to the Connect caption, because the caption
    // decides whether the click connects or disconnects.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.fake.calls.clear();
        view.menu = kConnectCaption;
        SysSetting& s = t.ctx->settings();
        s.iCommVer = c.commVer;
        s.bAdvMode = c.adv;
        s.strUsbSerial = c.serial;
        connection.mnuConnect_Click();
        EXPECT_EQ(linkCalls(), c.calls);
        EXPECT_TRUE(s.bConnected);
        EXPECT_EQ(view.menu, kDisconnectCaption);
    }
}

// With commVer 30 the hardware part is the IP form, and bNetwork is set. The log gets "Connected"
// followed by the firmware text built from the fixture's words.
TEST_F(ConnectFixture, CaptionAndLogAfterConnect) {
    t.ctx->settings().iCommVer = 30;
    connection.mnuConnect_Click();
    const std::string fw = "Firmware Ver= 030102,Date= 250114,Time= 103000,Board= 000002,Terminal= 000000,PackVer= V2A";
    EXPECT_EQ(view.caption, "Msg = " + fw + ", Corvane Linewatch ( Ver: 1.73 Chip:1  HW: V3:[ IP:10.0.0.5] )");
    EXPECT_EQ(desktest::programLogTexts(t.folder.path()), (std::vector<std::string>{"Connected", fw}));
    EXPECT_TRUE(t.ctx->settings().bNetwork);
}

// ACTION_INIT answered 0 refuses the connect. With reads refused, fwInfo keeps "old", and the
// caption is still built from it without any prompt.
TEST_F(ConnectFixture, RefusedConnectStillShowsTheFirmwareText) {
    t.ctx->settings().iCommVer = 10;
    link.actionValues[ACTION_INIT] = 0;
    connection.fwInfo.strVer = "old";
    link.fake.refuseReads = true;  // the library reads nothing when not connected
    connection.mnuConnect_Click();
    EXPECT_EQ(linkCalls(), (std::vector<std::string>{"SetIPPort 10.0.0.5 5001", "QBAction 1 10"}));
    EXPECT_FALSE(t.ctx->settings().bConnected);
    EXPECT_EQ(view.menu, kConnectCaption);
    EXPECT_EQ(connection.fwInfo.strVer, "old");
    EXPECT_EQ(view.caption.rfind("Msg = Firmware Ver= old,", 0), 0u) << view.caption;
    EXPECT_TRUE(t.prompter->records().empty());
}

// The second click, with the Disconnect caption showing, sends one QBAction and no SetIPPort.
// linkState is set to pass first so the test can prove the disconnect resets it to stopped.
TEST_F(ConnectFixture, DisconnectFollowsTheMenuCaption) {
    t.ctx->settings().iCommVer = 30;
    connection.mnuConnect_Click();
    connection.linkState.iState = kLinkPass;
    link.fake.calls.clear();
    connection.mnuConnect_Click();
    EXPECT_EQ(link.fake.calls, std::vector<std::string>{"QBAction 2 0"});  // no firmware read
    EXPECT_EQ(view.menu, kConnectCaption);
    EXPECT_FALSE(t.ctx->settings().bConnected);
    EXPECT_EQ(connection.linkState.iState, kLinkStopped);
    EXPECT_EQ(view.caption, "Msg = Disconnected!, Corvane Linewatch ( Ver: 1.73 Chip:1  HW: V3:[ IP:10.0.0.5] )");
    EXPECT_EQ(desktest::programLogTexts(t.folder.path()).back(), "Disconnected!");
}

// The DeskError leaves the click uncaught, and the menu caption and bConnected stay as before.
TEST_F(ConnectFixture, MissingLibraryIsAnErrorAndTheMenuStays) {
    link.fake.libraryMissing = true;
    EXPECT_THROW(connection.mnuConnect_Click(), DeskError);
    EXPECT_EQ(view.menu, kConnectCaption);
    EXPECT_FALSE(t.ctx->settings().bConnected);
}

}  // namespace


namespace {

using namespace qdesk;

struct RealLinkFixture : ::testing::Test {
    // link loads the built library from the bin folder; box must precede server because the server
    // is built on a reference to it.
    RealLinkFixture() : link(desktest::binFolder()), module(*t.ctx, link), connection(module, view) {
        setStartValues(t.ctx->settings(), 0);
        qsim::loadDemoImage(box);
        t.ctx->settings().iCommVer = 30;
        t.ctx->settings().strIP = "127.0.0.1";
    }
    // The library is uninitialised before the server stops, and the box's recorded protocol
    // violations are checked after both.
    ~RealLinkFixture() override {
        link.QBAction(ACTION_UNINIT, 0);
        server.stop();
        EXPECT_EQ(box.violations(), std::vector<std::string>{});
    }

    desktest::TestContext t;
    qsim::BoxModel box;
    qsim::TcpBoxServer server{box};
    QuelbrinLinkLibrary link;
    desktest::RecordingView view;
    DeskModule module;
    DeskConnection connection;
};

TEST_F(RealLinkFixture, ConnectShowsTheBoxFirmwareAndDisconnectRestoresTheMenu) {
    ASSERT_TRUE(server.start());
    // The port is read only after start, since the server picks it then.
    t.ctx->settings().iIPPort = server.port();
    connection.mnuConnect_Click();
    EXPECT_TRUE(t.ctx->settings().bConnected);
    EXPECT_EQ(view.menu, kDisconnectCaption);
    EXPECT_EQ(view.caption,
              "Msg = Firmware Ver= 030102,Date= 250114,Time= 103000,Board= 000002,Terminal= 000000,PackVer= V2A, "
              "Corvane Linewatch ( Ver: 1.73 Chip:1  HW: V3:[ IP:127.0.0.1] )");
    EXPECT_FALSE(connection.fwInfo.bRT);
    EXPECT_EQ(GetProductName(connection.fwInfo.strBoard), "Quist");

    connection.mnuConnect_Click();
    EXPECT_EQ(view.menu, kConnectCaption);
    EXPECT_FALSE(t.ctx->settings().bConnected);
    // Waits up to 5000 ms for the box to count exactly one close command from the disconnect.
    EXPECT_TRUE(server.waitUntil([](const qsim::TcpBoxStats& s) { return s.closeCommands == 1; }, 5000));
}

TEST_F(RealLinkFixture, FailedConnectShowsWhatWasKnown) {
    // A port nobody listens on: the server is bound, then stopped.
    ASSERT_TRUE(server.start());
    // Binding and then stopping leaves a port number with no listener.
    t.ctx->settings().iIPPort = server.port();
    server.stop();
    connection.fwInfo.strVer = "030000";
    connection.mnuConnect_Click();
    EXPECT_FALSE(t.ctx->settings().bConnected);
    EXPECT_EQ(view.menu, kConnectCaption);
    EXPECT_EQ(view.caption.rfind("Msg = Firmware Ver= 030000,", 0), 0u) << view.caption;

    // A default FwInfo gives an empty firmware text. The caption then has no "Msg = " part and
    // ends in " ) ", and the log's second entry is that empty text.
    connection.fwInfo = FwInfo{};
    connection.mnuConnect_Click();
    EXPECT_EQ(view.caption, "Corvane Linewatch ( Ver: 1.73 Chip:1  HW: V3:[ IP:127.0.0.1] ) ");
    const std::vector<std::string> log = desktest::programLogTexts(t.folder.path());
    ASSERT_EQ(log.size(), 2u);  // the firmware text each time, never "Connected"
    EXPECT_EQ(log[1], "");
}

}  // namespace
