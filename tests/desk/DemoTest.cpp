// What a newcomer does first: the demo box program on loopback, a program
// folder whose settings point the TCP transport at it, the desk started on
// that folder, a click on Connect, and the box's firmware in the title.

#include "tests/support/WindowTestSupport.h"

#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace qdesk;

constexpr int kStartDeadlineMs = qtest::kWaitMs;

// The box program; stopped (and waited for) when the test ends.
class DemoBox {
public:
    explicit DemoBox(const std::string& mapPath) {
        m_process.setProgram(QString::fromStdString(desktest::binFolder() + "/quelbrin-boxsim"));
        m_process.setArguments({"--port", "0", "--map", QString::fromStdString(mapPath)});
        m_process.start();
    }
    ~DemoBox() {
        m_process.terminate();
        if (!m_process.waitForFinished(kStartDeadlineMs)) {
            m_process.kill();
            m_process.waitForFinished(kStartDeadlineMs);
        }
    }

    // The port from the line "... on 127.0.0.1 port N"; 0 when none came in time.
    int port() {
        QDeadlineTimer deadline(kStartDeadlineMs);
        while (!deadline.hasExpired()) {
            if (!m_process.canReadLine() && m_process.state() == QProcess::NotRunning) {
                return 0;
            }
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                continue;
            }
            const std::string line = m_process.readLine().toStdString();
            const std::size_t at = line.find(" port ");
            if (at != std::string::npos) {
                return std::stoi(line.substr(at + 6));
            }
        }
        return 0;
    }

private:
    QProcess m_process;
};

TEST(Demo, ConnectShowsTheDemoBoxFirmwareInTheTitle) {
    MdiOptions options;
    options.timing.shutdownSettleMs = 0;
    desktest::TestProgram p(std::make_unique<QuelbrinLinkLibrary>(desktest::binFolder()), std::move(options));
    DemoBox box(p.t.file("demo_vars.lst"));
    const int port = box.port();
    ASSERT_GT(port, 0);
    desktest::writeBytes(p.t.file("QuelbrinUI.ini"), "COMMVER=30\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(port) +
                                                         "\r\nMAP1=" + p.t.file("demo_vars.lst") + "\r\n");
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    EXPECT_NE(p.program->module().Vars.vars.find("RateDs"), nullptr);  // the demo map is loaded
    EXPECT_EQ(p.title(), "Corvane Linewatch ( Ver: 1.73 ) ");

    desktest::clickMenuBarItem(p.window(), "mnuConnect");
    EXPECT_NE(p.title().find("Firmware Ver= 030102"), std::string::npos) << p.title();
    EXPECT_NE(p.title().find("PackVer= V2A"), std::string::npos) << p.title();
    EXPECT_TRUE(p.t.prompter->records().empty()) << p.t.prompter->messages()[0];
    const std::string picture = desktest::savePicture(p.window(), "desk-demo-connected.png");
    std::printf("picture: %s\n", picture.c_str());

    // Closing disconnects and saves the settings the demo wrote, keeping its box.
    p.window().close();
    EXPECT_EQ(p.t.exit->codes, std::vector<int>{0});
    const std::string ini = desktest::readBytes(p.t.file("QuelbrinUI.ini"));
    EXPECT_NE(ini.find("PORT=" + std::to_string(port)), std::string::npos);
}

}  // namespace
