#include "UI/core/base/ProgramLauncher.h"

#include "tests/support/DeskTestContext.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

constexpr int kExitDeadlineMs = qtest::kWaitMs;

TEST(PosixProgramLauncher, ArgumentsReachTheProgramAsGivenWithoutAShell) {
    test::TempFolder folder;
    PosixProgramLauncher launcher;
    LaunchRequest req;
    req.program = "echo";
    req.arguments = {"a  b", "$(touch x)", ";", "`id`", "*"};
    req.workingFolder = folder.path();
    req.stdoutPath = folder.path() + "/out.txt";
    const LaunchResult r = launcher.start(req);
    ASSERT_TRUE(r.started) << r.error;
    const WaitResult w = launcher.waitForExit(r.processId, kExitDeadlineMs);
    ASSERT_EQ(w.state, ExitWait::Exited);
    EXPECT_EQ(w.exitCode, 0);
    EXPECT_EQ(test::readBytes(req.stdoutPath), "a  b $(touch x) ; `id` *\n");
    EXPECT_EQ(test::readBytes(folder.path() + "/x"), "<missing>");
    // A reported child is forgotten.
    EXPECT_EQ(launcher.waitForExit(r.processId, 0).state, ExitWait::Unknown);
}

TEST(PosixProgramLauncher, RunsInTheWorkingFolderAndReportsTheExitCode) {
    test::TempFolder folder;
    PosixProgramLauncher launcher;
    LaunchRequest req;
    req.program = "/bin/pwd";
    req.workingFolder = folder.path();
    req.stdoutPath = folder.path() + "/pwd.txt";
    const LaunchResult r = launcher.start(req);
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_EQ(launcher.waitForExit(r.processId, kExitDeadlineMs).state, ExitWait::Exited);
    EXPECT_EQ(test::readBytes(req.stdoutPath), folder.path() + "\n");

    const LaunchResult f = launcher.start({"false", {}, {}, {}});
    ASSERT_TRUE(f.started) << f.error;
    const WaitResult w = launcher.waitForExit(f.processId, kExitDeadlineMs);
    EXPECT_EQ(w.state, ExitWait::Exited);
    EXPECT_EQ(w.exitCode, 1);
}

TEST(PosixProgramLauncher, AMissingProgramOrFolderIsAFailedStart) {
    test::TempFolder folder;
    PosixProgramLauncher launcher;
    const struct {
        const char* name;
        LaunchRequest req;
    } cases[] = {
        {"no such program", {folder.path() + "/nothing-here", {}, {}, {}}},
        {"empty program", {"", {}, {}, {}}},
        {"no such folder", {"true", {}, folder.path() + "/gone", {}}},
        {"output folder missing", {"true", {}, {}, folder.path() + "/gone/out.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LaunchResult r = launcher.start(c.req);
        EXPECT_FALSE(r.started);
        EXPECT_FALSE(r.error.empty());
    }
}

}  // namespace
}  // namespace qdesk
