// Where a person's desk files go: their own program folder, or a desk
// folder of their own beside the others' when the program is installed in a
// folder they may not write, given the installation's plot scripts and
// nothing of anyone else's.

#include "UI/core/base/DeskFolder.h"

#include "tests/support/DeskTestContext.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
}  // namespace qdesk
