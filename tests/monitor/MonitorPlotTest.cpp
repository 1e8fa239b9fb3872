// Plot History with the real gnuplot: a window titled after the script on a
// display (the xvfb ctest entry runs this under Xvfb), a picture beside the
// data and a message without one, gnuplot's first error line when it fails,
// and no finished gnuplot left unreaped.

#include "tests/support/MonitorTestSupport.h"

#include "tests/support/FakeLinkApi.h"
#include "UI/core/tools/PlotLauncher.h"
#include "UI/monitor/MonitorWriter.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WaitUntil.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using montest::addVar;

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Every child this process started has been waited for.
bool noChildLeft() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

class PlotHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { t.ctx->settings().bConnected = true; }
    clsVar& withHistory(const std::string& name, int points) {
        clsVar& v = addVar(m, name, "X", "10");
        for (int i = 0; i < points; ++i) {
            v.AddValue(1000 + 500 * static_cast<std::uint64_t>(i), i % 2 == 0 ? "000001" : "000003");
        }
        return v;
    }

    montest::MonitorContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    PosixProgramLauncher launcher;
    MonitorWriter writer{m, launcher};
};

// Asks the X server for a window by its title; xdotool waits for it itself.
// A search ends with an error when a window it reads goes away meanwhile
// (another plot's window closing): then it searches again.
bool windowShown(PosixProgramLauncher& launcher, const std::string& title, const std::string& outPath) {
    const auto deadline = std::chrono::steady_clock::now() + qtest::kWaitDeadline;
    do {
        LaunchRequest search{"xdotool", {"search", "--sync", "--name", title}, {}, outPath};
        const LaunchResult started = launcher.start(search);
        if (!started.started) {
            ADD_FAILURE() << "xdotool: " << started.error;
            return false;
        }
        const WaitResult ended = launcher.waitForExit(started.processId, qtest::kWaitMs);
        std::ifstream in(outPath);
        std::string id;
        std::getline(in, id);
        if (ended.state == ExitWait::Exited && ended.exitCode == 0 && !id.empty()) {
            return true;
        }
        if (ended.state != ExitWait::Exited) {
            return false;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

TEST_F(PlotHistoryTest, DrawsAWindowOnADisplayElseAPictureBesideTheData) {
    withHistory("cnt", 8);
    const std::string work = t.file("work");
    const std::string message = writer.PlotHistory("cnt", "1-Time");
    if (PlotLauncher::displayAvailable()) {
        EXPECT_EQ(message, "");
        EXPECT_TRUE(windowShown(launcher, std::string(kPlotWindowTitle) + "varhis_gnu", t.file("xdotool.out")));
    } else {
        EXPECT_EQ(message, "No display for a plot window: the plot was written to " + work + "/varhis_gnu.png");
        EXPECT_TRUE(fileExists(work + "/varhis_gnu.png"));
    }
    EXPECT_TRUE(noChildLeft()) << "a finished gnuplot was left as a zombie";
}

TEST_F(PlotHistoryTest, NoDisplayGivesAPictureAndItsPlace) {
    qtest::ScopedEnv noDisplay("DISPLAY", nullptr);
    withHistory("cnt", 8);
    const std::string work = t.file("work");
    EXPECT_EQ(writer.PlotHistory("cnt", "3-Count"),
              "No display for a plot window: the plot was written to " + work + "/varhis_gnu.png");
    EXPECT_TRUE(fileExists(work + "/varhis_gnu.png"));
    EXPECT_TRUE(noChildLeft());
}

TEST_F(PlotHistoryTest, AFailingGnuplotShowsItsFirstErrorLine) {
    qtest::ScopedEnv noDisplay("DISPLAY", nullptr);
    withHistory("empty", 0);  // an empty log: gnuplot finds no x range
    const std::string message = writer.PlotHistory("empty", "1-Time");
    EXPECT_EQ(message.rfind("gnuplot could not draw varhis_gnu.scr: ", 0), 0u) << message;
    EXPECT_NE(message.find("line 5: x range is invalid"), std::string::npos) << message;
    EXPECT_TRUE(noChildLeft());

    // gnuplot that cannot start at all.
    const std::string emptyPath = t.file("nothing-here");
    ::mkdir(emptyPath.c_str(), 0755);
    qtest::ScopedEnv noGnuplot("PATH", emptyPath.c_str());
    withHistory("cnt", 4);
    EXPECT_EQ(writer.PlotHistory("cnt", "1-Time"),
              "Can't start gnuplot for varhis_gnu.scr: gnuplot: No such file or directory");
}

// The installed desk works in its desk folder entered at start and given
// as "."; a build works in its folder by its path. Either way gnuplot gets
// a script it finds from the folder it starts in, and the message names
// the picture by the desk folder's full name.
TEST(PlotHistoryFolder, DrawsFromAFullPathAndFromTheEnteredFolder) {
    qtest::ScopedEnv noDisplay("DISPLAY", nullptr);
    for (const bool entered : {false, true}) {
        SCOPED_TRACE(entered ? "entered, given as ." : "a full path");
        montest::MonitorContext t(nullptr, entered);
        const std::string folder = std::filesystem::canonical(t.folder.path()).string();
        EXPECT_EQ(t.ctx->programFolder(), entered ? folder : t.folder.path());
        const std::string work = t.ctx->programFolder() + "/work";
        FakeLinkApi link;
        DeskModule m{*t.ctx, link};
        PosixProgramLauncher launcher;
        MonitorWriter writer{m, launcher};
        clsVar& v = addVar(m, "cnt", "X", "10");
        for (int i = 0; i < 6; ++i) {
            v.AddValue(1000 + 500 * static_cast<std::uint64_t>(i), i % 2 == 0 ? "000001" : "000003");
        }
        EXPECT_EQ(writer.PlotHistory("cnt", "3-Count"),
                  "No display for a plot window: the plot was written to " + work + "/varhis_gnu.png");
        EXPECT_TRUE(fileExists(folder + "/work/varhis_gnu.png"));
        EXPECT_TRUE(noChildLeft());
    }
}

// "plot LineConfProfilePSD.scr" reaches the plotter lower-cased: the script
// of the work folder is the one started, whatever the case of its name.
TEST(PlotLauncherScript, FoundWhateverTheCaseOfItsName) {
    montest::MonitorContext t;
    const std::string work = t.file("work");
    ::mkdir(work.c_str(), 0755);
    std::ofstream(work + "/LineConfProfilePSD.scr") << "plot x\n";
    RecordingLauncher launcher;
    PlotLauncher(launcher).plot("lineconfprofilepsd.scr", work);
    ASSERT_EQ(launcher.requests.size(), 1u);
    const std::vector<std::string>& args = launcher.requests[0].arguments;
    ASSERT_GE(args.size(), 2u);
    EXPECT_EQ(args[args.size() - 2], "LineConfProfilePSD.scr");
    EXPECT_EQ(launcher.requests[0].workingFolder, work);
}

TEST(PlotLauncherText, FirstErrorLine) {
    struct Case {
        const char* name;
        const char* stderrText;
        const char* line;
    } cases[] = {
        {"error after a warning and the caret echo",
         "\n\"e.scr\" line 1: warning: Skipping data file with no valid points\n\nplot \"e.txt\"\n"
         "                ^\n\"e.scr\" line 1: x range is invalid\n\n",
         "\"e.scr\" line 1: x range is invalid"},
        {"unknown terminal", "\nset terminal qt\n             ^\nline 0: unknown or ambiguous terminal type\n",
         "line 0: unknown or ambiguous terminal type"},
        {"only a warning", "\"a.scr\" line 2: warning: Cannot find or open file \"x\"\r\n",
         "\"a.scr\" line 2: warning: Cannot find or open file \"x\""},
        {"no line number", "gnuplot: unable to open display ''\ngnuplot: X11 aborted.\n",
         "gnuplot: unable to open display ''"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlotLauncher::firstErrorLine(c.stderrText), c.line);
    }
}

}  // namespace
}  // namespace qdesk
