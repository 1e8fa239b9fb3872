// Where a person's desk files go: their own program folder, or a desk
// folder of their own beside the others' when the program is installed in a
// folder they may not write, given the installation's plot scripts and
// nothing of anyone else's.

#include "UI/core/base/DeskFolder.h"

#include "tests/support/DeskTestContext.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace qdesk {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

constexpr uid_t kSomeoneElse = 65534;

// A folder of someone other than the test's user: a folder handed to
// another user when the test runs as root, else one of root's.
std::string someoneElsesFolder(const TempFolder& temp) {
    if (::geteuid() != 0) {
        return "/usr";
    }
    const std::string folder = temp.path() + "/installed";
    fs::create_directory(folder);
    EXPECT_EQ(::chown(folder.c_str(), kSomeoneElse, kSomeoneElse), 0);
    return folder;
}

// An installation in temp shipping one plot script, work/a.scr.
std::string installationWithAScript(const TempFolder& temp) {
    const std::string installed = temp.path() + "/opt";
    fs::create_directories(installed + "/work");
    writeBytes(installed + "/work/a.scr", "plot 'a'\n");
    return installed;
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(DeskFolder, TheProgramFolderWhenItIsThePersonsOwnElseOneInTheirHome) {
    TempFolder temp;
    const std::string installed = someoneElsesFolder(temp);
    const struct {
        const char* what;
        std::string program;
        const char* xdgDataHome;
        const char* home;
        std::string desk;
    } cases[] = {
        {"a build of one's own", temp.path(), "/data", "/home/lab", temp.path()},
        {"installed, XDG_DATA_HOME set", installed, "/data", "/home/lab", "/data/quelbrin"},
        {"installed, XDG_DATA_HOME with a slash", installed, "/data//", "/home/lab", "/data/quelbrin"},
        {"installed, XDG_DATA_HOME relative", installed, "data", "/home/lab", "/home/lab/.local/share/quelbrin"},
        {"installed, XDG_DATA_HOME unset", installed, nullptr, "/home/lab", "/home/lab/.local/share/quelbrin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DeskFolder desk = chooseDeskFolder(c.program, c.xdgDataHome, c.home);
        EXPECT_EQ(desk.folder, c.desk);
        EXPECT_EQ(desk.error, "");
    }
}

TEST(DeskFolder, AFreshDeskIsThePersonsAloneAndGetsTheShippedFilesItLacks) {
    TempFolder temp;
    const std::string installed = temp.path() + "/opt";
    fs::create_directories(installed + "/work/sub");
    writeBytes(installed + "/work/SCStatusSegmentSnr.scr", "plot 'snr'\n");
    writeBytes(installed + "/work/LineConfProfilePSD.scr", "plot 'psd'\n");
    writeBytes(installed + "/QuelbrinHost.ini", "NUMERICTOOL=octave-cli\n");
    writeBytes(installed + "/default.scr", "");
    const std::string share = temp.path() + "/home/.local/share";
    const std::string desk = share + "/quelbrin";

    ASSERT_EQ(prepareDeskFolder(desk, installed), "");
    for (const std::string& made : {temp.path() + "/home/.local", share, desk, desk + "/work"}) {
        EXPECT_EQ(modeOf(made), 0700u) << made;
    }
    EXPECT_EQ(readBytes(desk + "/work/SCStatusSegmentSnr.scr"), "plot 'snr'\n");
    EXPECT_EQ(readBytes(desk + "/work/LineConfProfilePSD.scr"), "plot 'psd'\n");
    EXPECT_FALSE(fs::exists(desk + "/work/sub"));
    EXPECT_FALSE(fs::exists(desk + "/QuelbrinHost.ini")) << "the host's settings stay beside the program";
    EXPECT_TRUE(fs::is_regular_file(desk + "/default.scr")) << "a fresh desk starts without a box";
    writeBytes(desk + "/default.scr", "[default]\r\n");

    // The person's own script and a link they made stay as they are; a
    // script they removed comes back.
    writeBytes(desk + "/work/SCStatusSegmentSnr.scr", "plot 'mine'\n");
    fs::remove(desk + "/work/LineConfProfilePSD.scr");
    ASSERT_EQ(::symlink("/nowhere", (desk + "/work/extra.scr").c_str()), 0);
    writeBytes(installed + "/work/extra.scr", "plot 'extra'\n");
    ASSERT_EQ(prepareDeskFolder(desk, installed), "");
    EXPECT_EQ(readBytes(desk + "/work/SCStatusSegmentSnr.scr"), "plot 'mine'\n");
    EXPECT_EQ(readBytes(desk + "/work/LineConfProfilePSD.scr"), "plot 'psd'\n");
    EXPECT_TRUE(fs::is_symlink(desk + "/work/extra.scr"));
    EXPECT_EQ(readBytes(desk + "/default.scr"), "[default]\r\n");
}

TEST(DeskFolder, ABlankInThePathIsRefusedBeforeAnythingIsMade) {
    TempFolder temp;
    const std::string installed = temp.path() + "/opt";
    fs::create_directories(installed + "/work");
    writeBytes(installed + "/work/a.scr", "plot 'a'\n");
    const std::string share = temp.path() + "/My Documents/share";
    EXPECT_EQ(prepareDeskFolder(share + "/quelbrin", installed), kBlankFolderMessage);
    EXPECT_FALSE(fs::exists(temp.path() + "/My Documents"));
}

// The desk folder as others could arrange it before the desk starts.
TEST(DeskFolder, OnlyAFolderOfThePersonsAloneIsUsed) {
    TempFolder temp;
    const std::string installed = temp.path() + "/opt";
    fs::create_directories(installed + "/work");
    writeBytes(installed + "/work/a.scr", "plot 'a'\n");
    const std::string shared = temp.path() + "/shared";  // a shared XDG_DATA_HOME
    fs::create_directories(shared);
    const std::string mine = temp.path() + "/mine";
    fs::create_directories(mine);
    ::chmod(mine.c_str(), 0700);

    // Open to everyone: refused, with the way out, and nothing written.
    const std::string open = shared + "/quelbrin";
    fs::create_directories(open);
    ::chmod(open.c_str(), 0777);
    const std::string why = prepareDeskFolder(open, installed);
    EXPECT_NE(why.find("chmod go-w " + open), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(open + "/work"));
    fs::remove(open);

    // The person's own link to a folder of theirs (a desk on another disk).
    ASSERT_EQ(::symlink(mine.c_str(), open.c_str()), 0);
    ASSERT_EQ(prepareDeskFolder(open, installed), "");
    EXPECT_EQ(readBytes(mine + "/work/a.scr"), "plot 'a'\n");

    // Someone else's link, even to the person's own folder: refused.
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(open.c_str(), kSomeoneElse, kSomeoneElse), 0);
        fs::remove(mine + "/work/a.scr");
        EXPECT_NE(prepareDeskFolder(open, installed).find("someone else's"), std::string::npos);
        EXPECT_FALSE(fs::exists(mine + "/work/a.scr"));
    }
}

TEST(DeskFolder, ADeskFolderThatIsNotThePersonsIsRefused) {
    TempFolder temp;
    const std::string installed = temp.path() + "/opt";
    fs::create_directories(installed + "/work");
    writeBytes(installed + "/work/a.scr", "plot 'a'\n");
    const std::string file = temp.path() + "/file";
    writeBytes(file, "");
    EXPECT_NE(prepareDeskFolder(file, installed), "") << "a file in the desk folder's place";
    if (::geteuid() == 0) {
        // Someone made the folder first, in a shared XDG_DATA_HOME.
        const std::string theirs = temp.path() + "/shared/quelbrin";
        fs::create_directories(theirs);
        ASSERT_EQ(::chown(theirs.c_str(), kSomeoneElse, kSomeoneElse), 0);
        EXPECT_NE(prepareDeskFolder(theirs, installed).find("is not a folder of this user"), std::string::npos);
        EXPECT_FALSE(fs::exists(theirs + "/work"));
    }
    // The program's own folder is the desk: nothing is made or copied.
    ASSERT_EQ(prepareDeskFolder(installed, installed), "");
    EXPECT_FALSE(fs::exists(installed + "/work/work"));
}

// A fresh desk is seeded from the installation as held since start: a
// folder put in its place after a rename gives nothing.
TEST(DeskFolder, TheSeedsComeFromTheInstallationHeldSinceStart) {
    TempFolder temp;
    const std::string installed = installationWithAScript(temp);
    writeBytes(installed + "/default.scr", "");
    const int held = ::open(installed.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    fs::rename(installed, temp.path() + "/opt.old");
    fs::create_directories(installed + "/work");
    writeBytes(installed + "/work/a.scr", "system 'planted'\n");
    writeBytes(installed + "/default.scr", "[default]\r\nplanted\r\n");
    const std::string desk = temp.path() + "/home/quelbrin";
    EXPECT_EQ(prepareDeskFolder(desk, installed, "/proc/self/fd/" + std::to_string(held)), "");
    ::close(held);
    EXPECT_EQ(readBytes(desk + "/work/a.scr"), "plot 'a'\n");
    EXPECT_EQ(readBytes(desk + "/default.scr"), "");
}

// Links on the way as the person may have made them: followed through
// links of their own alone, however they chain.
TEST(DeskFolder, EveryLinkOnTheWayIsCheckedAsItIsFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a link to someone else";
    }
    TempFolder temp;
    const std::string installed = installationWithAScript(temp);
    const std::string mine = temp.path() + "/mine";
    fs::create_directories(mine + "/deeper");
    ::chmod(mine.c_str(), 0700);
    ::chmod((mine + "/deeper").c_str(), 0700);
    const std::string theirLink = temp.path() + "/their-link";
    ASSERT_EQ(::symlink(mine.c_str(), theirLink.c_str()), 0);
    ASSERT_EQ(::lchown(theirLink.c_str(), kSomeoneElse, kSomeoneElse), 0);
    const std::string loop = temp.path() + "/loop";
    ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
    const struct {
        const char* what;
        std::string target;      // of the person's own link, the desk folder
        std::string opened;      // "" when refused
        const char* saying;
    } cases[] = {
        {"to a folder of theirs", mine, mine, ""},
        {"relative, to a folder of theirs", "mine/deeper", mine + "/deeper", ""},
        {"to a folder of theirs through someone else's link", theirLink, "", "someone else's"},
        {"through someone else's link further on", "their-link/deeper", "", "someone else's"},
        {"to itself", loop, "", "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string desk = temp.path() + "/desk";
        ASSERT_EQ(::symlink(c.target.c_str(), desk.c_str()), 0);
        fs::remove_all(mine + "/work");
        fs::remove_all(mine + "/deeper/work");
        const OpenedDeskFolder opened = openDeskFolder(desk, installed);
        if (c.opened.empty()) {
            EXPECT_EQ(opened.fd, -1);
            EXPECT_NE(opened.error.find(c.saying), std::string::npos) << opened.error;
            EXPECT_FALSE(fs::exists(mine + "/work"));
        } else {
            ASSERT_GE(opened.fd, 0) << opened.error;
            struct stat got {};
            struct stat want {};
            ASSERT_EQ(::fstat(opened.fd, &got), 0);
            ASSERT_EQ(::stat(c.opened.c_str(), &want), 0);
            EXPECT_EQ(got.st_ino, want.st_ino);
            EXPECT_EQ(readBytes(c.opened + "/work/a.scr"), "plot 'a'\n");
            ::close(opened.fd);
        }
        fs::remove(desk);
    }
}

// Runs body as uid in a child of its own; its exit status.
template <typename Body>
pid_t asUser(uid_t uid, Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0) {
            ::_exit(90);
        }
        ::_exit(body());
    }
    return pid;
}

// The owner of a shared XDG_DATA_HOME swaps a link of theirs to the
// person's home in and out of the desk folder's place for the whole run:
// no start ever lands in the home, nor writes there.
TEST(DeskFolder, ALinkSwappedInAndOutByTheParentsOwnerIsNeverFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run as a person and as their neighbour";
    }
    constexpr uid_t kPerson = 64711;
    constexpr uid_t kNeighbour = 64712;
    constexpr int kStarts = 10000;
    TempFolder temp;
    ::chmod(temp.path().c_str(), 0755);
    const std::string installed = installationWithAScript(temp);
    const std::string home = temp.path() + "/home";
    fs::create_directories(home);
    ASSERT_EQ(::chown(home.c_str(), kPerson, kPerson), 0);
    ::chmod(home.c_str(), 0700);
    const std::string shared = temp.path() + "/shared";
    fs::create_directories(shared + "/quelbrin");
    ASSERT_EQ(::symlink(home.c_str(), (shared + "/link").c_str()), 0);
    for (const std::string& theirs : {shared, shared + "/quelbrin", shared + "/link"}) {
        ASSERT_EQ(::lchown(theirs.c_str(), kNeighbour, kNeighbour), 0);
    }
    struct stat homeSt {};
    ASSERT_EQ(::stat(home.c_str(), &homeSt), 0);
    const std::string desk = shared + "/quelbrin";
    const std::string swapped = shared + "/link";

    const pid_t neighbour = asUser(kNeighbour, [&] {
        for (;;) {
            ::renameat2(AT_FDCWD, desk.c_str(), AT_FDCWD, swapped.c_str(), RENAME_EXCHANGE);
        }
        return 0;
    });
    ASSERT_GT(neighbour, 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t person = asUser(kPerson, [&] {
        int intoHome = 0;
        for (int i = 0; i < kStarts; ++i) {
            const OpenedDeskFolder opened = openDeskFolder(desk, installed);
            struct stat st {};
            if (opened.fd >= 0 && ::fstat(opened.fd, &st) == 0 && st.st_ino == homeSt.st_ino &&
                st.st_dev == homeSt.st_dev) {
                ++intoHome;
            }
            if (opened.fd >= 0) {
                ::close(opened.fd);
            }
        }
        const std::string count = std::to_string(intoHome);
        return ::write(fds[1], count.data(), count.size()) == static_cast<ssize_t>(count.size()) ? 0 : 91;
    });
    ::close(fds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(person, &status, 0), person);
    ::kill(neighbour, SIGKILL);
    ::waitpid(neighbour, nullptr, 0);
    char count[32] = {};
    const ssize_t n = ::read(fds[0], count, sizeof count - 1);
    ::close(fds[0]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(count), "0") << "starts that opened the home, of " << kStarts;
    EXPECT_FALSE(fs::exists(home + "/work")) << "written into the home";
}

}  // namespace
}  // namespace qdesk
