// The log writer behind AppendLog and AppendcipherLog: a write cut short
// taken back, torn lines of others ended before the next one, a full disk reported once, files kept open but never
// written into a deleted file, and lines held during a pass written when the
// hold ends.

#include "UI/core/base/DeskLogs.h"
#include "UI/core/base/LogWriter.h"

#include "tests/support/DeskTestContext.h"
#include "UI/core/base/TextHelpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::readBytes;
using test::writeBytes;

constexpr const char* kLine = "03/09 14:05:07-000,000,000:next\r\n";

// Whether this process holds a descriptor open on path.
bool heldOpen(const std::string& path) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec) == path) {
            return true;
        }
    }
    return false;
}

TEST(LogWriter, ALineAlwaysStartsOnALineOfItsOwn) {
    // What an earlier run left at the end of the log, and what the next
    // start's first line is written after.
    const struct {
        const char* left;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"03/09 14:05:06-000,000,001:whole\r\n", "03/09 14:05:06-000,000,001:whole\r\n"},
        {"03/09 14:05:06-000,0", "03/09 14:05:06-000,0\r\n"},
        {"03/09 14:05:06-000,000,001:cut after CR\r", "03/09 14:05:06-000,000,001:cut after CR\r\n"},
        {"only LF\n", "only LF\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        DeskTestContext t;
        t.ctx->settings().iStartTick = t.clock->tick;
        std::string path = t.file("QuelbrinUI.log");
        if (*c.left != '\0') {
            writeBytes(path, c.left);
        }
        EXPECT_EQ(AppendLog(*t.ctx, path, "next", false), "");
        EXPECT_EQ(readBytes(path), std::string(c.expected) + kLine);
    }
}

TEST(LogWriter, AWriteCutShortIsTakenBackAndSaidOnce) {
    DeskTestContext t;
    t.ctx->settings().iStartTick = t.clock->tick;
    std::string path;
    AppendLog(*t.ctx, path, "first", false);
    // The disk fills after ten bytes of the next line.
    int writes = 0;
    t.ctx->logs().rawWrite = [&](int fd, const char* data, std::size_t size) -> long {
        if (writes++ == 0) {
            return ::write(fd, data, std::min<std::size_t>(size, 10));
        }
        errno = ENOSPC;
        return -1;
    };
    EXPECT_EQ(AppendLog(*t.ctx, path, "cut short", false), "AppendLog fail:Disk full");
    EXPECT_EQ(readBytes(path), "03/09 14:05:07-000,000,000:first\r\n") << "the torn line stays";
    EXPECT_EQ(AppendLog(*t.ctx, path, "dropped", false), "AppendLog fail:Disk full");
    ASSERT_EQ(t.prompter->notices().size(), 1u);
    EXPECT_EQ(t.prompter->notices()[0], logFailureMessage(path, DeskError(ErrorNumber::DiskFull)));
    EXPECT_NE(t.prompter->notices()[0].find(t.file("QuelbrinUI.log")), std::string::npos);

    t.ctx->logs().rawWrite = nullptr;  // space again
    EXPECT_EQ(AppendLog(*t.ctx, path, "next", false), "");
    EXPECT_EQ(readBytes(path), std::string("03/09 14:05:07-000,000,000:first\r\n") + kLine);
    EXPECT_EQ(t.prompter->notices().size(), 1u);
}

// Lines held during a pass go out in one write; the disk fills in the
// middle of the third: the two whole lines stay, the torn one goes.
TEST(LogWriter, HeldLinesCutShortKeepTheirWholeLinesOnly) {
    DeskTestContext t;
    t.ctx->settings().iStartTick = t.clock->tick;
    std::string path = t.file("QuelbrinUI.log");
    const std::string two = std::string(kLine) + kLine;
    t.ctx->logs().rawWrite = [&](int fd, const char* data, std::size_t size) -> long {
        const long n = ::write(fd, data, std::min(size, two.size() + 5));
        t.ctx->logs().rawWrite = [](int, const char*, std::size_t) -> long {
            errno = ENOSPC;
            return -1;
        };
        return n;
    };
    {
        LogHold hold(t.ctx->logs());
        for (int i = 0; i < 3; ++i) {
            AppendLog(*t.ctx, path, "next", false);
        }
    }
    EXPECT_EQ(readBytes(path), two);
}

// The program log on a real file system that fills in the middle of a line
// (a tmpfs of its own, mounted when the test runs as root): once space is
// back, the log holds whole lines only, and nothing of the line the full
// disk cut short.
TEST(LogWriter, ALogOnAFullFileSystemHoldsNoPartialLineOnceFreed) {
    DeskTestContext t;
    const std::string mountPoint = t.file("small");
    std::filesystem::create_directory(mountPoint);
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "needs root to mount a tmpfs";
    }
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    t.ctx->settings().iStartTick = t.clock->tick;
    std::string path = mountPoint + "/QuelbrinUI.log";
    const std::string page(4096, 'x');
    // The log's last page has room for only the first ten bytes of a line.
    writeBytes(path, page.substr(0, page.size() - 12) + "\r\n");
    const std::string filler = mountPoint + "/filler";
    {
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        while (::write(fd, page.data(), page.size()) > 0) {
        }
        ASSERT_EQ(errno, ENOSPC);
        ::close(fd);
    }
    EXPECT_EQ(AppendLog(*t.ctx, path, "RateUs : 1234", false), "AppendLog fail:Disk full");
    std::filesystem::remove(filler);
    EXPECT_EQ(AppendLog(*t.ctx, path, "next", false), "");
    EXPECT_EQ(readBytes(path), page.substr(0, page.size() - 12) + "\r\n" + kLine);
}

TEST(LogWriter, AFullDeviceIsSaidOnceWithItsFileAndReason) {
    DeskTestContext t;
    std::string full = "/dev/full";
    EXPECT_EQ(AppendLog(*t.ctx, full, "lost", false), "AppendLog fail:Disk full");
    EXPECT_EQ(AppendcipherLog(*t.ctx, full, "lost", false), "AppendcipherLog fail:Disk full");
    EXPECT_EQ(t.prompter->notices(),
              std::vector<std::string>{logFailureMessage("/dev/full", DeskError(ErrorNumber::DiskFull))});
    EXPECT_EQ(AppendLog(*t.ctx, full, "lost again", false), "AppendLog fail:Disk full");
    EXPECT_EQ(t.prompter->notices().size(), 1u);
    EXPECT_TRUE(t.prompter->messages().empty()) << "a notice, not a box that waits";
    EXPECT_EQ(t.ctx->notices(), t.prompter->notices());
}

// A log name that someone made a link to another file (a person's shell
// start-up file, say) writes nothing there: the lines would run as commands.
TEST(LogWriter, ALinkInPlaceOfALogIsNotFollowed) {
    DeskTestContext t;
    const std::string victim = t.file("bashrc");
    writeBytes(victim, "alias ls='ls -F'\n");
    std::string path = t.file("QuelbrinUI.log");
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    EXPECT_NE(AppendLog(*t.ctx, path, "touch /tmp/owned", false), "");
    EXPECT_EQ(readBytes(victim), "alias ls='ls -F'\n");
    EXPECT_EQ(t.prompter->notices().size(), 1u);
    // A link swapped in for a log already open is not followed either.
    std::string open = t.file("open.log");
    AppendLog(*t.ctx, open, "one", false);
    std::filesystem::remove(open);
    ASSERT_EQ(::symlink(victim.c_str(), open.c_str()), 0);
    AppendLog(*t.ctx, open, "two", false);
    EXPECT_EQ(readBytes(victim), "alias ls='ls -F'\n");
}

// One notice per file and per failure spell: another file's failure is said
// too, a file written again ends its spell (and its notice leaves the
// caption), and a failure that its caller says itself makes none.
TEST(LogWriter, EachFileAndEachFailureSpellIsSaidOnce) {
    DeskTestContext t;
    std::vector<std::string> caption;
    t.ctx->setNoticeHook([&](const std::string& text) { caption.push_back(text); });
    std::string touch = t.file("touch.txt");
    std::filesystem::create_directory(touch);
    EXPECT_NE(AppendLog(*t.ctx, touch, "1", true, true), "");  // said by its caller
    EXPECT_TRUE(t.prompter->notices().empty());

    std::string log = t.file("QuelbrinUI.log");
    std::string cond = t.file("cond.txt");
    std::filesystem::create_directory(cond);
    int full = 0;
    t.ctx->logs().rawWrite = [&](int fd, const char* data, std::size_t size) -> long {
        if (full > 0) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    };
    full = 1;
    EXPECT_NE(AppendLog(*t.ctx, log, "a", false), "");
    EXPECT_NE(AppendLog(*t.ctx, log, "b", false), "");
    EXPECT_NE(AppendLog(*t.ctx, cond, "c", false), "");
    const std::string logFull = logFailureMessage(log, DeskError(ErrorNumber::DiskFull));
    const std::string condFolder =
        logFailureMessage(cond, DeskError(ErrorNumber::PathFileAccess, "Path/File access error (Is a directory)"));
    EXPECT_EQ(t.prompter->notices(), (std::vector<std::string>{logFull, condFolder}));
    EXPECT_EQ(t.ctx->standingNotice(), logFull);

    full = 0;  // space again: the program log's spell ends
    EXPECT_EQ(AppendLog(*t.ctx, log, "d", false), "");
    EXPECT_EQ(t.ctx->standingNotice(), condFolder);
    std::filesystem::remove(cond);
    EXPECT_EQ(AppendLog(*t.ctx, cond, "e", false), "");
    EXPECT_EQ(t.ctx->standingNotice(), "");
    EXPECT_EQ(caption, (std::vector<std::string>{logFull, condFolder, ""}));

    full = 1;  // a new spell is said again
    EXPECT_NE(AppendLog(*t.ctx, log, "f", false), "");
    EXPECT_EQ(t.prompter->notices(), (std::vector<std::string>{logFull, condFolder, logFull}));
    EXPECT_TRUE(t.prompter->messages().empty());
}

TEST(LogWriter, KeepsTheFileOpenButFollowsItWhenReplaced) {
    DeskTestContext t;
    std::string path;
    AppendLog(*t.ctx, path, "one", false);
    EXPECT_TRUE(heldOpen(path)) << "open while lines come";
    // Another program moves the log away: the next line starts a new file.
    std::filesystem::rename(path, t.file("moved.log"));
    AppendLog(*t.ctx, path, "two", false);
    EXPECT_NE(readBytes(path).find(":two\r\n"), std::string::npos);
    EXPECT_EQ(readBytes(path).find(":one"), std::string::npos);
    EXPECT_EQ(readBytes(t.file("moved.log")).find(":two"), std::string::npos);
    t.ctx->logs().close();
    EXPECT_FALSE(heldOpen(path));
}

TEST(LogWriter, HeldLinesWaitForTheEndOfTheHoldInOrder) {
    DeskTestContext t;
    std::string log;
    std::string other = t.file("touch.txt");
    {
        LogHold hold(t.ctx->logs());
        AppendLog(*t.ctx, log, "a", false);
        AppendLog(*t.ctx, other, "b", false);
        AppendLog(*t.ctx, log, "c", false);
        EXPECT_EQ(readBytes(log), "<missing>");
        EXPECT_EQ(readBytes(other), "<missing>");
    }
    EXPECT_EQ(SplitToArray(readBytes(log), "\r\n").size(), 2u);
    EXPECT_NE(readBytes(log).find(":a\r\n03/09"), std::string::npos);
    EXPECT_NE(readBytes(other).find(":b\r\n"), std::string::npos);
}

TEST(LogWriter, ManyFilesCloseTheLeastRecentlyUsedAndLoseNothing) {
    DeskTestContext t;
    LogWriter& w = t.ctx->logs();
    const std::size_t files = LogWriter::kMaxOpenFiles + 3;
    {
        LogHold hold(w);
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < files; ++i) {
                w.append(t.file("f" + std::to_string(i)), "line\r\n", false);
            }
        }
    }
    for (std::size_t i = 0; i < files; ++i) {
        EXPECT_EQ(readBytes(t.file("f" + std::to_string(i))), "line\r\nline\r\n") << i;
    }
}

}  // namespace
}  // namespace qdesk
