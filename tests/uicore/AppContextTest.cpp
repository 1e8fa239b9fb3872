// The application context, the scripted prompter, the error type and the
// file operations under them.

#include "UI/core/base/AppContext.h"

#include "tests/support/DeskTestContext.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/FileLines.h"
#include "UI/core/base/HostSettingsFile.h"
#include "UI/core/base/SettingsFile.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// The trailing slash is dropped from the given folder, and program files are joined under it. A
// drive path such as c:\log\a.txt maps into HOME with its backslashes turned to slashes, giving
// /home/lab/log/a.txt.
TEST(AppContext, ProgramFilesLieInTheProgramFolder) {
    // HOME is pinned so that localPath has a known home to map drive paths into.
    const qtest::ScopedEnv home("HOME", "/home/lab");
    AppServices services;
    // A prompter must be supplied; APrompterIsRequired shows that the constructor throws without
    // one.
    services.prompter = std::make_unique<ScriptedPrompter>();
    AppContext ctx("/opt/quelbrin/", std::move(services));
    EXPECT_EQ(ctx.programFolder(), "/opt/quelbrin");
    EXPECT_EQ(ctx.programFile("QuelbrinUI.ini"), "/opt/quelbrin/QuelbrinUI.ini");
    EXPECT_EQ(ctx.localPath("c:\\log\\a.txt"), "/home/lab/log/a.txt") << "drives land in the home folder";
    // The real clock and event services are used here; the test only checks that they answer.
    EXPECT_GT(ctx.clock().tickMs(), 0u);
    ctx.events().processEvents();
}

// An installed program: the person's files in their desk folder, the
// host's settings beside the program, whatever the desk folder holds.
TEST(AppContext, TheHostsSettingsLieBesideTheProgramNotInTheDesk) {
    TempFolder installed;
    TempFolder desk;
    // Both folders hold a host settings file with different values, so the value read shows which
    // folder readHostSetting used.
    writeBytes(installed.path() + "/QuelbrinHost.ini", "NUMERICTOOL=octave-cli\r\n");
    writeBytes(desk.path() + "/QuelbrinHost.ini", "NUMERICTOOL=/home/lab/evil\r\n");
    AppServices services;
    services.prompter = std::make_unique<ScriptedPrompter>();
    // The third argument names the installation, here with a trailing slash; installFolder gives
    // it back without the slash.
    AppContext ctx(desk.path(), std::move(services), installed.path() + "/");
    EXPECT_EQ(ctx.programFile("QuelbrinUI.ini"), desk.path() + "/QuelbrinUI.ini");
    EXPECT_EQ(ctx.installFolder(), installed.path());
    EXPECT_EQ(readHostSetting(ctx, "NUMERICTOOL"), "octave-cli");
}

// The installed desk enters its desk folder at start and gives the context
// "."; a build gives its folder's path. Either way the person reads the
// folder's full name in the settings it saves, and the files are those of
// the folder the desk started in, even once another folder takes its name.
TEST(AppContext, TheDeskFolderIsNamedInFullAndUsedAsHeldSinceStart) {
    // The test runs once with a full path and once with "." given while the desk is the current
    // folder. Both must come out as the same absolute desk name.
    for (const bool entered : {false, true}) {
        SCOPED_TRACE(entered ? "entered, given as ." : "a full path");
        TempFolder temp;
        // canonical removes any links in the temp path, so the expected names equal the absolute
        // name the context works out for ".".
        const std::string top = std::filesystem::canonical(temp.path()).string();
        const std::string desk = top + "/desk";
        ASSERT_EQ(::mkdir(desk.c_str(), 0700), 0);
        writeBytes(desk + "/QuelbrinUI.ini", "[Sys]\r\nPort=1\r\n");
        {
            // The desk is the current folder only inside this block, which is what makes "." name
            // it.
            const test::CurrentFolder here(desk);
            AppServices services;
            services.prompter = std::make_unique<ScriptedPrompter>();
            AppContext ctx(entered ? "." : desk, std::move(services));
            EXPECT_EQ(ctx.programFolder(), desk);
            EXPECT_EQ(ctx.programFile("run.out"), desk + "/run.out");
            // The file holds only Port, so MAP1 keeps its default, which is built from the desk
            // folder's full name.
            LoadIni(ctx);
            EXPECT_EQ(ctx.settings().strMap1, desk + "/globalsg_ot.lst");
            // SaveIni returns nullopt on success and an error otherwise.
            ASSERT_EQ(SaveIni(ctx), std::nullopt);
            const std::string saved = readBytes(desk + "/QuelbrinUI.ini");
            EXPECT_NE(saved.find("MAP1=" + desk + "/globalsg_ot.lst\r\n"), std::string::npos) << saved;

            if (entered) {
                // Someone renames the folder away and puts another in its
                // place: the desk goes on in the folder it started in.
                ASSERT_EQ(::rename(desk.c_str(), (top + "/moved").c_str()), 0);
                ASSERT_EQ(::mkdir(desk.c_str(), 0777), 0);
                // Both writes go through programFile and must land in moved, the folder held since
                // start, not in the new folder of the same name.
                ASSERT_EQ(writeFileAtomically(ctx.programFile("group.txt"), "g\r\n"), std::nullopt);
                ASSERT_EQ(appendFile(ctx.programFile("run.out"), "r\r\n"), std::nullopt);
                std::string bytes;
                // The read gets back the file saved before the rename, which now lies under moved.
                EXPECT_EQ(readFile(ctx.programFile("QuelbrinUI.ini"), bytes), std::nullopt);
                EXPECT_EQ(bytes, saved);
                EXPECT_EQ(readBytes(top + "/moved/group.txt"), "g\r\n");
                EXPECT_EQ(readBytes(top + "/moved/run.out"), "r\r\n");
                EXPECT_TRUE(std::filesystem::is_empty(desk)) << "written into the folder that took its name";
            }
        }
    }
}

// The host's settings file is read from the installation as it was when
// the program started, through the folder held since then: renamed and
// replaced, the new folder's file is not the one read.
TEST(AppContext, TheHostsSettingsAreReadThroughTheHeldInstallation) {
    // The host settings file is read after the installation has been renamed and a planted one put
    // in its place.
    TempFolder temp;
    const std::string installed = temp.path() + "/opt";
    ASSERT_EQ(::mkdir(installed.c_str(), 0755), 0);
    writeBytes(installed + "/QuelbrinHost.ini", "NUMERICTOOL=octave-cli\r\n");
    // O_PATH opens the folder without reading it. The descriptor keeps naming this folder after a
    // rename, and /proc/self/fd/N reaches it.
    const int held = ::open(installed.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    AppServices services;
    services.prompter = std::make_unique<ScriptedPrompter>();
    // The fourth argument is the path through the held descriptor. installFolder still reports the
    // plain name, while the host settings are read through the held folder.
    AppContext ctx(temp.path(), std::move(services), installed, "/proc/self/fd/" + std::to_string(held));
    ASSERT_EQ(::rename(installed.c_str(), (temp.path() + "/opt.old").c_str()), 0);
    ASSERT_EQ(::mkdir(installed.c_str(), 0755), 0);
    // This planted value must never be the one read.
    writeBytes(installed + "/QuelbrinHost.ini", "NUMERICTOOL=/tmp/planted\r\n");
    EXPECT_EQ(ctx.installFolder(), installed);
    EXPECT_EQ(readHostSetting(ctx, "NUMERICTOOL"), "octave-cli");
    ::close(held);
}

TEST(AppContext, APrompterIsRequired) {
    // Empty services carry no prompter, so construction throws invalid_argument.
    EXPECT_THROW(AppContext("/tmp", AppServices{}), std::invalid_argument);
}

// elapsedMs is measured on the test clock from iStartTick: the start is set at the current tick,
// then 1234 is added, so the elapsed time is 1234.
TEST(AppContext, ElapsedCountsFromTheStartTickAndExitIsRecorded) {
    DeskTestContext t;
    setStartValues(t.ctx->settings(), t.clock->tick);
    t.clock->tick += 1234;
    EXPECT_EQ(t.ctx->elapsedMs(), 1234u);
    // A start tick later than now gives 0, not a wrapped unsigned difference.
    t.ctx->settings().iStartTick = t.clock->tick + 10;
    EXPECT_EQ(t.ctx->elapsedMs(), 0u);
    // exitProcess goes through the test's exit service, which records the code; the test goes on
    // running afterwards.
    t.ctx->exitProcess(1);
    EXPECT_EQ(t.exit->codes, std::vector<int>{1});
}

// setStartValues fills a SysSetting with fixed defaults and stores the given tick as the start
// tick.
TEST(AppContext, StartValues) {
    SysSetting s;
    setStartValues(s, 77);
    EXPECT_EQ(s.iCommVer, 10);
    EXPECT_EQ(s.iPorts, 1);
    EXPECT_EQ(s.iPort, 1);
    EXPECT_EQ(s.iStartTick, 77u);
    EXPECT_EQ(s.iPortEnable[1], -1);
    EXPECT_EQ(s.iVarDisp, 1);
    EXPECT_EQ(s.iSocSize, 1024);
    EXPECT_TRUE(s.bShowLog);
    EXPECT_FALSE(s.bStandard);
    EXPECT_EQ(s.strCipherKey, "quandrel");
}

// Each dialog kind takes its answers in order from its own queue. A dialog met with an empty queue
// gets the first button, nullopt for input or an empty file name, and is counted as unanswered.
TEST(ScriptedPrompter, RecordsEveryDialogAndAnswersFromItsQueues) {
    ScriptedPrompter p;
    p.queueAnswer(PromptAnswer::No);
    p.queueInput(std::string("memo of the test"));
    p.queueFile("/tmp/a.lst");
    Prompter& dialogs = p;  // callers go through the interface and its defaults
    EXPECT_EQ(dialogs.message("Are you sure", "QuelbrinUI", PromptButtons::YesNo), PromptAnswer::No);
    EXPECT_EQ(dialogs.input("please input memo of the test"), "memo of the test");
    EXPECT_EQ(dialogs.openFile("Map File (*.lst)|*.lst", "/opt"), "/tmp/a.lst");
    EXPECT_EQ(p.unanswered(), 0);
    // Empty queues: first button, cancel, cancel.
    EXPECT_EQ(dialogs.message("Map file not exist!"), PromptAnswer::Ok);
    // With nothing queued, YesNoCancel gives Yes, its first button.
    EXPECT_EQ(dialogs.message("replace?", "", PromptButtons::YesNoCancel), PromptAnswer::Yes);
    EXPECT_EQ(dialogs.input("again"), std::nullopt);
    EXPECT_EQ(dialogs.openFile("*.txt"), "");
    EXPECT_EQ(p.unanswered(), 4);
    // records keeps all seven dialogs with their kind, text and extra argument, while messages
    // lists only the message texts.
    ASSERT_EQ(p.records().size(), 7u);
    EXPECT_EQ(p.records()[1].kind, PromptKind::Input);
    EXPECT_EQ(p.records()[2].text, "Map File (*.lst)|*.lst");
    // For openFile, the extra field holds the starting folder.
    EXPECT_EQ(p.records()[2].extra, "/opt");
    EXPECT_EQ(p.messages(), (std::vector<std::string>{"Are you sure", "Map file not exist!", "replace?"}));
}

// fileError turns an errno, plus whether the folder on the path is missing, into a number and a
// description. ENOENT alone means the file is missing; with pathMissing it means the path is.
TEST(DeskError, FileErrorsTable) {
    struct Case {
        int err;
        bool pathMissing;
        int number;
        const char* description;
    };
    const Case cases[] = {
        {ENOENT, false, 53, "File not found"},
        {ENOENT, true, 76, "Path not found"},
        {ENOTDIR, false, 76, "Path not found"},
        {EACCES, false, 70, "Permission denied"},
        {EROFS, false, 70, "Permission denied"},
        {ENOSPC, false, 61, "Disk full"},
        {ENAMETOOLONG, false, 52, "Bad file name or number"},
        {EIO, false, 57, "Device I/O error"},
        {EISDIR, false, 75, "Path/File access error (Is a directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const DeskError e = fileError(c.err, c.pathMissing);
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.description(), c.description);
    }
    // toDeskError converts other exceptions. bad_alloc gets its own number, runtime_error gets 5
    // with its message as the description, and a DeskError keeps its description.
    EXPECT_EQ(toDeskError(std::bad_alloc()).number(), 7);
    const DeskError other = toDeskError(std::runtime_error("boom"));
    EXPECT_EQ(other.number(), 5);
    EXPECT_EQ(other.description(), "boom");
    EXPECT_EQ(toDeskError(DeskError(ErrorNumber::Overflow)).description(), "Overflow");
}

// writeFileAtomically returns nullopt on success. The shorter contents must replace the file
// whole, leaving no tail of the old bytes, and the 0640 mode set beforehand must survive.
TEST(DeskFiles, AtomicWriteReplacesWholeAndKeepsThePermissionBits) {
    DeskTestContext t;
    const std::string path = t.file("group.txt");
    writeBytes(path, "old contents that are longer than the new ones\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    EXPECT_FALSE(writeFileAtomically(path, "new\r\n"));
    EXPECT_EQ(readBytes(path), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Writing empty contents to a new name still creates the file.
    EXPECT_FALSE(writeFileAtomically(t.file("fresh.txt"), ""));
    EXPECT_EQ(readBytes(t.file("fresh.txt")), "");
    // A missing parent folder gives 76, the "Path not found" entry of the table above.
    const auto err = writeFileAtomically(t.file("none/x.txt"), "x");
    ASSERT_TRUE(err);
    EXPECT_EQ(err->number(), 76);
}

TEST(DeskFiles, AppendCreatesAndGrows) {
    DeskTestContext t;
    const std::string path = t.file("a.log");
    // appendFile creates the file on the first call and adds to its end on the next.
    EXPECT_FALSE(appendFile(path, "one\r\n"));
    EXPECT_FALSE(appendFile(path, "two\r\n"));
    EXPECT_EQ(readBytes(path), "one\r\ntwo\r\n");
    EXPECT_FALSE(removeFile(path));
    EXPECT_FALSE(removeFile(path));  // already gone: not an error
    EXPECT_FALSE(fileExists(path));
    // Copying from a missing source must return an error.
    EXPECT_FALSE(copyFileAtomically(t.file("missing"), path) == std::nullopt);
}

// A name that leads to something without an end (a planted FIFO, a link to a
// device) or to a huge file fails at once instead of hanging or eating memory.
TEST(DeskFiles, ReadTakesOnlyARegularFileWithinItsBound) {
    // A FIFO, links to /dev/zero and /dev/full, a sparse file one byte over kMaxReadFileBytes, and
    // the folder itself given as t.file("") must each fail at once with 75 and leave the output
    // empty.
    DeskTestContext t;
    const std::string fifo = t.file("default.scr");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = t.file("zero.ini");
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    const std::string full = t.file("full.ini");
    ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
    const std::string huge = t.file("huge.txt");  // sparse: costs no disk
    {
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // ftruncate grows the file to one byte past the bound without writing any data.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxReadFileBytes) + 1), 0);
        ::close(fd);
    }
    for (const std::string& path : {fifo, zero, full, huge, t.file("")}) {
        // The string is filled beforehand so the test can see readFile clear it on failure.
        std::string bytes = "stale";
        const auto err = readFile(path, bytes);
        ASSERT_TRUE(err) << path;
        EXPECT_EQ(err->number(), 75) << path;
        EXPECT_TRUE(bytes.empty()) << path;
    }
    // A last line with no line end is read back unchanged.
    writeBytes(t.file("ok.txt"), "a\r\nb");
    std::string bytes;
    EXPECT_FALSE(readFile(t.file("ok.txt"), bytes));
    EXPECT_EQ(bytes, "a\r\nb");
}

// Each of \r\n, \n and \r ends one line. A final line end adds no empty line, but two ends in a
// row make one. For example, "a\n\r\nb": \n ends "a", \r\n ends an empty line, then "b" follows.
TEST(FileLines, EveryLineEndSplitsLines) {
    const struct {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\n\rb\nc", {"a", "", "b", "c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileLines(c.bytes), c.lines) << c.bytes;
    }
}

}  // namespace
}  // namespace qdesk
