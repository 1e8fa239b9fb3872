// The noise script player's lock step and every way a run ends, with the
// socket's events raised by hand.

#include "tests/support/GearFakes.h"
#include "tests/support/DeskTestContext.h"

#include "UI/core/base/DeskLogs.h"
#include "UI/workbench/gear/NoiseGenerator.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

// The caption callback records every caption and, when its flag is set, also appends the text to
// the program log; this is why some lines appear twice in the log checked below.
struct NoiseFixture : ::testing::Test {
    NoiseFixture()
        : noise(*t.ctx, socket, [this](const std::string& text, bool bLog) {
              captions.push_back(text);
              if (bLog) {
                  std::string path;
                  AppendLog(*t.ctx, path, text, false);
              }
          }) {
        // These settings are read when a run connects, as the host and port checks on the socket
        // show.
        t.ctx->settings().strNGIP = "10.1.2.3";
        t.ctx->settings().iNGPort = 7000;
    }

    std::string script(const std::string& name, const std::string& bytes) {
        test::writeBytes(t.file(name), bytes);
        return t.file(name);
    }

    // Mirrors a button click: disable the button, then set up with line type 1.
    void start(const std::string& path) {
        noise.setSetupNoiseEnabled(false);
        noise.SetupNoiseGenerator(1, path);
    }

    test::DeskTestContext t;
    test::ScriptedNoiseSocket socket;
    std::vector<std::string> captions;
    NoiseGenerator noise;
};

// Lock step: connecting sends nothing; accepting the connection sends the first !STX line, each
// reply sends the next, and the reply to the last line completes the run, closes the socket once
// and enables the button again. The lines "a" and "b" are skipped.
TEST_F(NoiseFixture, PlaysOnlyStxLinesOnePerReplyAndCompletes) {
    start(script("s.scr", "a\r\n!STX 1\r\nb\r\n!STX 2\r\n"));
    EXPECT_EQ(socket.host, "10.1.2.3");
    EXPECT_EQ(socket.port, 7000);
    // The time in the caption comes from the test context's fixed clock.
    EXPECT_EQ(captions, (std::vector<std::string>{"Connecting Noise Generator: now is 14:05:07"}));
    socket.accept();
    EXPECT_EQ(socket.sent, (std::vector<std::string>{"!STX 1"}));
    EXPECT_TRUE(noise.playing());
    socket.reply("ok1");
    EXPECT_EQ(socket.sent, (std::vector<std::string>{"!STX 1", "!STX 2"}));
    EXPECT_FALSE(noise.setupNoiseEnabled());
    socket.reply("ok2");
    EXPECT_EQ(socket.sent.size(), 2u);
    EXPECT_EQ(captions.back(), "Script run complete");
    EXPECT_EQ(socket.closes, 1);
    EXPECT_TRUE(noise.setupNoiseEnabled());
    EXPECT_FALSE(noise.playing());
    // Replies and the lines after them appear twice: the caption's logging
    // and the direct line.
    EXPECT_EQ(test::programLogTexts(t.folder.path()),
              (std::vector<std::string>{
                  "Connecting Noise Generator: now is 14:05:07",
                  "Start running noise generator script " + t.file("s.scr"),
                  "To   noise generator:!STX 1",
                  "From noise generator:ok1",
                  "From noise generator:ok1",
                  "To   noise generator:!STX 2",
                  "To   noise generator:!STX 2",
                  "From noise generator:ok2",
                  "From noise generator:ok2",
                  "Script run complete",
              }));
    EXPECT_TRUE(t.prompter->messages().empty());
}

// Only line type 1 starts a run: 0 and 2 leave the socket unconnected and report no caption.
TEST_F(NoiseFixture, OtherLineTypesDoNothing) {
    noise.SetupNoiseGenerator(0, script("s.scr", "!STX\r\n"));
    noise.SetupNoiseGenerator(2, script("s.scr", "!STX\r\n"));
    EXPECT_EQ(socket.socketState, 0);
    EXPECT_TRUE(captions.empty());
}

// A second set-up while connected is refused with a message that includes the socket state. The
// open connection is closed, the button enabled and the run stopped, so no second line is sent.
TEST_F(NoiseFixture, SecondSetupWhileConnectedIsRefusedAndClosesTheConnection) {
    start(script("s.scr", "!STX 1\r\n!STX 2\r\n"));
    socket.accept();
    noise.SetupNoiseGenerator(1, t.file("s.scr"));
    EXPECT_EQ(t.prompter->messages(),
              (std::vector<std::string>{"Connection not close yet, please wait then try again,Winsock State=7"}));
    EXPECT_EQ(socket.socketState, 0);
    EXPECT_TRUE(noise.setupNoiseEnabled());
    EXPECT_FALSE(noise.playing());
    EXPECT_EQ(socket.sent.size(), 1u);
}

// Each case has nothing to play: with a missing file a message names the path, while a script with
// no !STX lines, or an empty one, completes normally. In every case nothing is sent, and after the
// accept the socket is closed and the button is enabled again.
TEST_F(NoiseFixture, RunsThatCannotPlayEndAtOnceInsteadOfHoldingTheConnection) {
    struct Case {
        const char* name;
        const char* bytes;  // nullptr: no file
        std::vector<std::string> messages;
        bool complete;
    };
    const std::vector<Case> cases = {
        {"missing script", nullptr, {"Noise generator control script(@) not exist"}, false},
        {"no stx line", "a\r\nb\r\n", {}, true},
        {"empty script", "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::DeskTestContext ctx;
        test::ScriptedNoiseSocket sock;
        std::vector<std::string> caps;
        NoiseGenerator gen(*ctx.ctx, sock, [&](const std::string& text, bool) { caps.push_back(text); });
        const std::string path = ctx.file("n.scr");
        if (c.bytes != nullptr) {
            test::writeBytes(path, c.bytes);
        }
        gen.setSetupNoiseEnabled(false);
        gen.SetupNoiseGenerator(1, path);
        sock.accept();
        std::vector<std::string> expected;
        // Each '@' in an expected message is replaced with this case's script path.
        for (std::string m : c.messages) {
            const auto at = m.find('@');
            if (at != std::string::npos) {
                m.replace(at, 1, path);
            }
            expected.push_back(m);
        }
        EXPECT_EQ(ctx.prompter->messages(), expected);
        EXPECT_TRUE(sock.sent.empty());
        EXPECT_EQ(sock.socketState, 0);
        EXPECT_TRUE(gen.setupNoiseEnabled());
        // complete tells whether the last caption must be the completion text.
        EXPECT_EQ(caps.back() == "Script run complete", c.complete);
    }
}

// The first error is shown and bWinsockErrShown stays set. The second error, on a later run, is
// not shown but still ends that run and closes the socket.
TEST_F(NoiseFixture, OnlyTheFirstSocketErrorIsShownAndEveryErrorEndsTheRun) {
    const std::string path = script("s.scr", "!STX 1\r\n!STX 2\r\n");
    start(path);
    socket.events.onError("Connection refused");
    EXPECT_TRUE(noise.setupNoiseEnabled());
    EXPECT_TRUE(noise.bWinsockErrShown());
    start(path);
    socket.accept();
    socket.events.onError("No reply from the noise generator in time");
    EXPECT_EQ(t.prompter->messages(), (std::vector<std::string>{"Winsock error:Connection refused"}));
    EXPECT_TRUE(noise.setupNoiseEnabled());
    EXPECT_FALSE(noise.playing());
    EXPECT_EQ(socket.socketState, 0);
}

// A close from the generator, with the state already 0, ends the run without any message.
TEST_F(NoiseFixture, RemoteCloseEnablesTheButton) {
    start(script("s.scr", "!STX 1\r\n!STX 2\r\n"));
    socket.accept();
    socket.socketState = 0;
    socket.events.onClose();
    EXPECT_TRUE(noise.setupNoiseEnabled());
    EXPECT_FALSE(noise.playing());
    EXPECT_TRUE(t.prompter->messages().empty());
}

// The drive root for C is mapped to the test folder, so "c:\n.scr", with a lower-case letter and a
// backslash, resolves to the script written there.
TEST_F(NoiseFixture, WindowsStyleScriptPathsAreMapped) {
    t.ctx->paths().setDriveRoot('C', t.folder.path());
    script("n.scr", "!STX x\r\n");
    start("c:\\n.scr");
    socket.accept();
    EXPECT_EQ(socket.sent, (std::vector<std::string>{"!STX x"}));
}

}  // namespace
}  // namespace qdesk
