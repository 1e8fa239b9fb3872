// The MIB table window offscreen in the program, against the emulated TCP
// box through the built library: opened from the MIB menu, listings by
// display mode on Refresh and tab clicks, nothing read while disconnected,
// the plot buttons reading the box and starting gnuplot through a recording
// launcher, and the layout as the window is resized.

#include "tests/support/WindowTestSupport.h"

#include "UI/app/FormRegistry.h"
#include "tests/support/FakeLinkApi.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/mib/MibTableTexts.h"
#include "UI/workbench/mib/PerTonePlots.h"
#include "UI/workbench/forms/frmMIB2Listing.h"
#include "sim/box/BoxModel.h"
#include "sim/box/DemoImage.h"
#include "sim/box/DemoMib.h"
#include "sim/box/DemoPerTone.h"
#include "sim/box/TcpBoxServer.h"
#include "tests/support/DeskTestContext.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qdesk {
namespace {

std::string shown(QWidget* form) {
    return form->findChild<QPlainTextEdit*>("txtInfor")->toPlainText().toStdString();
}

void choose(QWidget* form, const char* combo, int index) {
    form->findChild<QComboBox*>(combo)->setCurrentIndex(index);
}

void click(QWidget* form, const char* button) {
    QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
}

// The composed text of a tab, over the fake link.
TEST(MibTabText, ModesSidesAndDisconnected) {
    test::DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    t.ctx->settings().iPort = 1;
    EXPECT_EQ(MibTabText(m, "LineT", "1-Local"), std::nullopt);  // not connected: nothing read
    EXPECT_TRUE(link.calls.empty());
    t.ctx->settings().bConnected = true;

    const std::string local = GetMIB2TableText(m, "CorvaneT", false);
    struct Case {
        const char* table;
        const char* mode;
        bool standard;
        std::string expected;
    };
    const Case cases[] = {
        {"CorvaneT", "1-Local", false, "\r\n" + local},
        {"CorvaneT", "2-Remote", false, std::string("\r\n\r\n") + kRemoteBanner},
        {"CorvaneT", "3-Both", false, "\r\n" + local + "\r\n\r\n" + kRemoteBanner},
        {"CorvaneT", "2-Remote", true, "\r\n"},
        {"CorvaneT", "3-Both", true, "\r\n" + local + "\r\n"},
        {"SCStatusSegmentT", "3-Both", false, "\r\n\r\n"},
        {"LineT", "9-Other", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.mode + (c.standard ? " standard" : ""));
        t.ctx->settings().bStandard = c.standard;
        EXPECT_EQ(MibTabText(m, c.table, c.mode), c.expected);
    }
}

class MibTableWindow : public ::testing::Test {
protected:
    void SetUp() override {
        qsim::loadDemoImage(box);
        ASSERT_TRUE(server.start());
        MdiOptions options = desktest::quickShutdownOptions();
        registerMibTableForms(options, FormServices{running, launcher});
        p = std::make_unique<desktest::TestProgram>(std::make_unique<QuelbrinLinkLibrary>(desktest::binFolder()),
                                                    std::move(options));
        running = p->program.get();
        desktest::writeBytes(p->t.file("QuelbrinUI.ini"), "COMMVER=30\r\nIP=127.0.0.1\r\nPORT=" +
                                                              std::to_string(server.port()) + "\r\nIC=1\r\n");
        std::filesystem::create_directory(p->t.file("work"));
        ASSERT_EQ(p->program->start(), StartupOutcome::ShowWindow);
        p->window().resize(1200, 900);
        p->window().show();
        p->t.prompter->clear();  // the start-up's own messages (no variable map here)
    }
    void TearDown() override {
        p.reset();
        server.stop();
        EXPECT_EQ(box.violations(), std::vector<std::string>{});
    }

    QWidget* openForm() {
        QAction* item = p->window().findChild<QAction*>("mnuMIB");
        EXPECT_NE(item, nullptr);
        EXPECT_TRUE(item != nullptr && item->isVisible());
        if (item != nullptr) {
            item->trigger();
        }
        return p->window().findChild<QWidget*>("frmMIB2");
    }
    SysSetting& settings() { return p->program->context().settings(); }
    std::vector<std::string> messages() { return p->t.prompter->messages(); }

    qsim::BoxModel box;
    qsim::TcpBoxServer server{box};
    DeskProgram* running = nullptr;
    RecordingLauncher launcher;
    std::unique_ptr<desktest::TestProgram> p;
};

TEST_F(MibTableWindow, OpensMaximisedWithItsControls) {
    QWidget* form = openForm();
    ASSERT_NE(form, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(form->windowTitle(), "MIB");
    auto* tabs = form->findChild<QTabWidget*>("SSMIB2");
    ASSERT_EQ(tabs->count(), 14);
    EXPECT_EQ(tabs->tabText(0), "LineT");
    EXPECT_EQ(tabs->tabText(4), "SCStatusSegmentT");
    EXPECT_EQ(tabs->tabText(9), "LineConfProfT");
    EXPECT_EQ(tabs->tabText(13), "CorvaneT");
    EXPECT_EQ(tabs->currentIndex(), 0);
    auto* modes = form->findChild<QComboBox*>("cmbDisplayMode");
    ASSERT_EQ(modes->count(), 3);
    EXPECT_EQ(modes->currentText(), "1-Local");
    auto* plotChoices = form->findChild<QComboBox*>("cmbSCStatusSegmentT");
    ASSERT_EQ(plotChoices->count(), 6);
    EXPECT_EQ(plotChoices->itemText(1), "3-xdsl2SCStatusSegmentLog");
    EXPECT_EQ(form->findChild<QComboBox*>("cmbLineConf")->currentText(), "1-PSD setting");
    // The plot controls live on their tabs.
    EXPECT_EQ(form->findChild<QPushButton*>("btnPlot")->parentWidget(), tabs->widget(4));
    EXPECT_EQ(form->findChild<QPushButton*>("btnLineConf")->parentWidget(), tabs->widget(9));

    // Laid out to the window's size: the frame below the tabs, margins of 20.
    auto* frame = form->findChild<QGroupBox*>("FrmXdslStatus");
    auto* text = form->findChild<QPlainTextEdit*>("txtInfor");
    EXPECT_EQ(tabs->width(), form->width() - 20);
    EXPECT_EQ(frame->width(), form->width() - 20);
    EXPECT_EQ(text->width(), frame->width() - 20);
    EXPECT_EQ(frame->height(), form->height() - tabs->height() - tabs->y() - 40);
    EXPECT_EQ(text->height(), frame->height() - 40);
    // Too small for the layout: the resize ends quietly.
    sub->showNormal();
    sub->resize(60, 60);
    EXPECT_TRUE(messages().empty());
}

TEST_F(MibTableWindow, ListingsFollowModeOnRefreshAndTabClicks) {
    desktest::clickMenuBarItem(p->window(), "mnuConnect");
    ASSERT_TRUE(settings().bConnected);
    settings().bStandard = true;
    box.setMib({1, 0, 1, 1, 14}, 4);   // xdsl2LineStatusPwrMngState
    box.setMib({1, 0, 1, 1, 20}, 0x3E8);  // xdsl2LineStatusAttainableRateDs
    QWidget* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shown(form), "");

    click(form, "btnAction");
    const std::string local = shown(form);
    EXPECT_EQ(local.rfind(std::string("\n\n") + kLocalBanner + "\n", 0), 0u) << local;
    EXPECT_NE(local.find(PadRight("xdsl2LineStatusPwrMngState=4", 60) + "|4-No power management\n"), std::string::npos);
    EXPECT_NE(local.find("xdsl2LineStatusAttainableRateDs=1000 "), std::string::npos);

    // A new mode waits for Refresh; in standard mode Both adds one line break.
    choose(form, "cmbDisplayMode", 2);
    EXPECT_EQ(shown(form), local);
    click(form, "btnAction");
    EXPECT_EQ(shown(form), local + "\n");

    // Clicking a tab shows its table: SCStatusSegmentT holds only line breaks.
    auto* tabs = form->findChild<QTabWidget*>("SSMIB2");
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
    ASSERT_EQ(tabs->currentIndex(), 4);
    EXPECT_EQ(shown(form), "\n\n");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_NE(shown(form).find("------------------------     Index=11     ------------------------"),
              std::string::npos);
    desktest::savePicture(*form, "mib-table-window.png");

    // Disconnected: Refresh and tab clicks leave the text as it is.
    const std::string before = shown(form);
    desktest::clickMenuBarItem(p->window(), "mnuConnect");
    ASSERT_FALSE(settings().bConnected);
    click(form, "btnAction");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(shown(form), before);
    EXPECT_TRUE(messages().empty());
}

TEST_F(MibTableWindow, PlotButtonsReadTheBoxAndStartGnuplot) {
    desktest::clickMenuBarItem(p->window(), "mnuConnect");
    ASSERT_TRUE(settings().bConnected);
    settings().bStandard = true;
    box.setMib({1, 0, 6, 1, 5}, 0x123456);  // one word: no handshake yet
    box.setMib({1, 0, 6, 1, 6}, 0x1E1EFF);  // one word where 512 bytes belong
    box.setMib({1, 0, 10, 1, 8}, 0x1E0040);
    box.setMib({1, 0, 10, 1, 7}, 0x000000);
    QWidget* form = openForm();
    ASSERT_NE(form, nullptr);
    form->findChild<QTabWidget*>("SSMIB2")->setCurrentIndex(4);
    desktest::savePicture(*form, "mib-table-plots.png");

    choose(form, "cmbSCStatusSegmentT", 2);  // quiet line noise
    click(form, "btnPlot");
    EXPECT_EQ(messages(), std::vector<std::string>{kQlnMissingMessage});
    EXPECT_FALSE(std::filesystem::exists(p->t.file("work/SCStatusSegmentQln.txt")));

    p->t.prompter->clear();
    choose(form, "cmbSCStatusSegmentT", 3);  // signal-to-noise ratio
    click(form, "btnPlot");
    EXPECT_EQ(messages(), std::vector<std::string>{kPlotLengthMessage});
    EXPECT_EQ(desktest::readBytes(p->t.file("work/SCStatusSegmentSnr.txt")), " 8  30\r\n 16  30\r\n");
    EXPECT_TRUE(launcher.requests.empty());

    // The PSD words: 40 are expected, so one word that does not end the list
    // is a short text; a first word with high byte 0 is an empty list.
    p->t.prompter->clear();
    form->findChild<QTabWidget*>("SSMIB2")->setCurrentIndex(9);
    click(form, "btnLineConf");
    EXPECT_EQ(messages(), std::vector<std::string>{"Plot have problem,Desc=Type mismatch"});
    box.setMib({1, 0, 10, 1, 8}, 0x00FFFF);
    p->t.prompter->clear();
    const qtest::ScopedEnv display("DISPLAY", ":0");  // a window; the recording launcher draws nothing
    click(form, "btnLineConf");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(desktest::readBytes(p->t.file("work/LineConfProfilePSD.txt")), "");
    EXPECT_EQ(desktest::readBytes(p->t.file("work/LineConfProfilePSDR.txt")), "");
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0].program, "gnuplot");
    EXPECT_EQ(launcher.requests[0].arguments.end()[-2], "LineConfProfilePSD.scr");
    EXPECT_EQ(launcher.requests[0].workingFolder, p->t.file("work"));
}

// The window against the box as quelbrin-boxsim ships it: every MIB object
// of the image, read word by word from the box's memory (the MIB setting).
class MibTableWindowShippedBox : public MibTableWindow {
protected:
    void SetUp() override {
        qsim::loadDemoMib(box);
        server.setMibSource(qsim::demoMibValue);
        MibTableWindow::SetUp();
        settings().bMIB2 = true;
        desktest::clickMenuBarItem(p->window(), "mnuConnect");
    }
    std::string data(const char* name) { return desktest::readBytes(p->t.file(std::string("work/") + name)); }
};

// The data file of a group-wise plot: x = 8 (j + 1), entries equal to `gap`
// left out, an empty line between the runs of points around each gap.
std::string groupPoints(const std::vector<int>& entries, int gap) {
    std::string text;
    bool broken = false;
    for (std::size_t j = 0; j < entries.size(); ++j) {
        if (entries[j] == gap) {
            broken = !text.empty();
            continue;
        }
        text += (broken ? "\r\n " : " ") + std::to_string(8 * (j + 1)) + "  " + std::to_string(entries[j]) + "\r\n";
        broken = false;
    }
    return text;
}

std::vector<int> bytesOf(const std::vector<std::uint32_t>& words) {
    std::vector<int> bytes;
    for (std::uint32_t w : words) {
        for (int shift : {16, 8, 0}) {
            bytes.push_back(static_cast<int>((w >> shift) & 0xFF));
        }
    }
    bytes.resize(512);
    return bytes;
}

TEST_F(MibTableWindowShippedBox, PerTonePlotsFillTheirDataFilesFromTheBox) {
    ASSERT_TRUE(settings().bConnected);
    settings().bStandard = true;  // the far end is described over USB links only
    QWidget* form = openForm();
    ASSERT_NE(form, nullptr);
    form->findChild<QTabWidget*>("SSMIB2")->setCurrentIndex(4);
    const qtest::ScopedEnv display("DISPLAY", ":0");  // a window; the recording launcher draws nothing
    const qsim::DemoSide port1{300, false};

    choose(form, "cmbSCStatusSegmentT", 3);  // signal-to-noise ratio
    click(form, "btnPlot");
    EXPECT_EQ(messages(), std::vector<std::string>{});
    const std::string snr = data("SCStatusSegmentSnr.txt");
    EXPECT_EQ(snr, groupPoints(bytesOf(qsim::demoSnr(port1)), 0xFF));
    EXPECT_NE(snr.find("\r\n\r\n"), std::string::npos) << "the shipped box's SNR has tones without a value";

    choose(form, "cmbSCStatusSegmentT", 2);  // quiet line noise: y = -23 - n / 2
    click(form, "btnPlot");
    const std::string qln = data("SCStatusSegmentQln.txt");
    EXPECT_EQ(std::count(qln.begin(), qln.end(), '\n'), 512);
    EXPECT_EQ(qln.substr(0, qln.find('\r')), " 8 -" + std::to_string(23 + bytesOf(qsim::demoQln(port1))[0] / 2) +
                                                   (bytesOf(qsim::demoQln(port1))[0] % 2 != 0 ? ".5" : ""));

    choose(form, "cmbSCStatusSegmentT", 1);  // logarithmic: the first group (tones 0-7) not measured
    click(form, "btnPlot");
    const std::string hlog = data("SCStatusSegmentLog.txt");
    EXPECT_EQ(std::count(hlog.begin(), hlog.end(), '\n'), 511);
    EXPECT_EQ(hlog.substr(0, 4), " 16 ");

    choose(form, "cmbSCStatusSegmentT", 0);  // linear, real and imaginary
    click(form, "btnPlot");
    for (const char* file : {"SCStatusSegmentLinReal.txt", "SCStatusSegmentLinImg.txt"}) {
        const std::string lin = data(file);
        EXPECT_EQ(std::count(lin.begin(), lin.end(), '\n'), 512) << file;
    }

    // Bits per tone over the eight segments the box switches to on request.
    p->t.prompter->queueAnswer(PromptAnswer::Yes);
    choose(form, "cmbSCStatusSegmentT", 4);
    click(form, "btnPlot");
    const std::string bits = data("SCStatusSegmentBitsGainAlloc-Bits.txt");
    EXPECT_EQ(std::count(bits.begin(), bits.end(), '\n'), 4096);
    for (int tone : {20, 1000, 2500}) {
        const std::string point = " " + std::to_string(tone + 1) + "  " + std::to_string(qsim::demoBits(port1, tone)) + "\r\n";
        EXPECT_NE(bits.find("\n" + point), std::string::npos) << point;
    }

    // The PSD breakpoints of the line profile: downstream and upstream.
    form->findChild<QTabWidget*>("SSMIB2")->setCurrentIndex(9);
    click(form, "btnLineConf");
    EXPECT_EQ(data("LineConfProfilePSD.txt").substr(0, 11), " 33  80\r\n 8");
    const std::string us = data("LineConfProfilePSDR.txt");
    EXPECT_EQ(std::count(us.begin(), us.end(), '\n'), 6);
    EXPECT_EQ(messages(), std::vector<std::string>{kBitsGainQuestion});

    std::vector<std::string> scripts;
    for (const auto& r : launcher.requests) {
        scripts.push_back(r.arguments.end()[-2]);
    }
    EXPECT_EQ(scripts, (std::vector<std::string>{"SCStatusSegmentSnrStd.scr", "SCStatusSegmentQlnStd.scr",
                                                 "SCStatusSegmentLogStd.scr", "SCStatusSegmentLinReal.scr",
                                                 "SCStatusSegmentLinImg.scr", "SCStatusSegmentBitsGainAlloc-Bits.scr",
                                                 "LineConfProfilePSD.scr"}));
}

}  // namespace
}  // namespace qdesk
