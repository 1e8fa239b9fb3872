// The settings reader on the edge cases and on bad input, and the writer's
// atomic replacement of the file.

#include "UI/core/base/SettingsFile.h"

#include "tests/support/DeskTestContext.h"
#include "tests/uicore/SettingsDesk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::readBytes;
using test::writeBytes;

using Desk = test::SettingsDesk;

// Keys match in any case and blanks around the equals sign are trimmed; of the two map keys, the
// one read last decides bUseMap1, and a map absent from the file gets a file in the program
// folder; with VARTYPE=1 and no map keys both maps become the variable files and neither is in
// use.
TEST(SettingsFileInput, MapKeys) {
    {
        Desk d;
        d.load("map1 = D:\\maps\\a.lst\r\n");
        EXPECT_EQ(d.s().strMap1, "D:\\maps\\a.lst");
        EXPECT_TRUE(d.s().bUseMap1);
        EXPECT_EQ(d.s().strMap2, d.file("globalsg_rt.lst"));
    }
    {
        Desk d;
        d.load("MAP2=b\r\nMAP1=a\r\n");
        EXPECT_TRUE(d.s().bUseMap1);
    }
    {
        Desk d;
        d.load("MAP1=a\r\nMAP2=b\r\n");
        EXPECT_FALSE(d.s().bUseMap1);
    }
    {
        Desk d;
        d.load("VARTYPE=1\r\n");
        EXPECT_FALSE(d.s().bUseMap1);
        EXPECT_EQ(d.s().strMap1, d.file("vars_ot.ic"));
        EXPECT_EQ(d.s().strMap2, d.file("vars_rt.ic"));
    }
}

// USB_CLOCK=0 is not taken, so 10 stays; VARTYPE=2 turns encryption on; SHOWLOG=yes is read as
// false without error; the IP value ends at the second equals sign; keys absent from the file take
// their defaults.
TEST(SettingsFileInput, ValueRules) {
    Desk d;
    d.load("USB_CLOCK=0\r\nVARTYPE=2\r\nSHOWLOG=yes\r\nSTANDARD=1\r\nIP=10.0.0.5=x\r\nVDSL2=0\r\n");
    EXPECT_EQ(d.s().iUsbClock, 10);
    EXPECT_TRUE(d.s().bEncrypt);
    EXPECT_FALSE(d.s().bShowLog);
    EXPECT_TRUE(d.s().bStandard);
    EXPECT_EQ(d.s().strIP, "10.0.0.5");
    EXPECT_FALSE(d.s().bMIB2);
    EXPECT_EQ(d.s().iIPPort, 5001);
    EXPECT_EQ(d.s().strFwDir, d.ctx->programFolder());
    EXPECT_EQ(d.s().iRateDs[0], 1000);
    EXPECT_EQ(d.s().strRateMsg[0], "Default");
}

// PORTS=3 enables ports 1 to 3; the 7 preset at index 4 is kept, and indexes 0 and 5 read 0.
TEST(SettingsFileInput, PortsEnablesTheFirstPortsOnly) {
    Desk d;
    d.s().iPortEnable[4] = 7;
    d.load("PORTS=3\r\n");
    EXPECT_EQ(d.s().iPorts, 3);
    const std::vector<std::int32_t> first(d.s().iPortEnable.begin(), d.s().iPortEnable.begin() + 6);
    EXPECT_EQ(first, (std::vector<std::int32_t>{0, 1, 1, 1, 7, 0}));
}

// CR LF, lone CR, lone LF, a missing last line end, blank lines between keys and a leading
// byte-order mark must all read the same three values.
TEST(SettingsFileInput, LineEndsOfEveryKind) {
    const char* files[] = {
        "COMMVER=30\r\nPORT=6000\r\nIP=10.0.0.1\r\n",
        "COMMVER=30\rPORT=6000\rIP=10.0.0.1\r",
        "COMMVER=30\nPORT=6000\nIP=10.0.0.1",
        ("\xEF\xBB\xBF"  // a byte-order mark before the first key
         "COMMVER=30\n\r\nPORT=6000\r\rIP=10.0.0.1\n"),
    };
    for (const char* f : files) {
        SCOPED_TRACE(f);
        Desk d;
        d.load(f);
        EXPECT_EQ(d.s().iCommVer, 30);
        EXPECT_EQ(d.s().iIPPort, 6000);
        EXPECT_EQ(d.s().strIP, "10.0.0.1");
    }
}

// Empty and blank lines, a line without a key, unknown keys, with or without an equals sign, a
// section header and a # line are all skipped without error; tabs around key and value are trimmed
// like blanks.
TEST(SettingsFileInput, UnknownBlankAndMalformedLinesAreSkipped) {
    Desk d;
    d.load("\r\n   \r\n=5\r\nGARBAGE\r\nWHAT=EVER\r\n\tDISPLAYFORMAT\t=\t2\t\r\n[section]\r\n#comment=1\r\n");
    EXPECT_EQ(d.s().iDisplayFormat, 2);
}

// A bad value throws at its line with an error number and a text naming the file, the 1-based line
// and the key; lines before it are already applied (DISPLAYFORMAT=3), lines after it are not (IC
// stays 0), and PORTS=25 enables no port, so index 24 stays 0.
TEST(SettingsFileInput, BadNumbersStopTheReadAfterTheLinesBefore) {
    struct Case {
        const char* name;
        const char* file;
        int number;
        const char* description;
    };
    const Case cases[] = {
        {"not a number", "DISPLAYFORMAT=3\r\nPORTS=four\r\nIC=1\r\n", 13,
         "Type mismatch in QuelbrinUI.ini line 2 (PORTS)"},
        {"empty number", "DISPLAYFORMAT=3\r\nCOMMVER=\r\n", 13,
         "Type mismatch in QuelbrinUI.ini line 2 (COMMVER)"},
        {"line without =", "DISPLAYFORMAT=3\r\nSOCSIZE\r\n", 13,
         "Type mismatch in QuelbrinUI.ini line 2 (SOCSIZE)"},
        {"flag not a number", "DISPLAYFORMAT=3\r\nVARTYPE=yes\r\n", 13,
         "Type mismatch in QuelbrinUI.ini line 2 (VARTYPE)"},
        {"beyond 32 bits", "DISPLAYFORMAT=3\r\nMDI_LEFT=2147483648\r\n", 6,
         "Overflow in QuelbrinUI.ini line 2 (MDI_LEFT)"},
        {"too many ports", "DISPLAYFORMAT=3\r\nPORTS=25\r\n", 9,
         "Subscript out of range in QuelbrinUI.ini line 2 (PORTS)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        writeBytes(d.ini(), c.file);
        try {
            LoadIni(*d.ctx);
            ADD_FAILURE() << "no error";
        } catch (const DeskError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), c.description);
        }
        EXPECT_EQ(d.s().iDisplayFormat, 3);
        EXPECT_EQ(d.s().iChip, 0);
        EXPECT_EQ(d.s().iPortEnable[24], 0);
    }
}

// Blanks and a sign around a number are accepted, &H marks hex (280 is 640), and halves round to
// the even neighbour: 479.5 gives 480 and 2.5 gives 2.
TEST(SettingsFileInput, NumbersWithSignsBlanksAndHex) {
    Desk d;
    d.load("MDI_LEFT= -120 \r\nMDI_TOP=+45\r\nCLIENT_WIDTH=&H280\r\nCLIENT_HEIGHT=479.5\r\nFS_DELAY=2.5\r\n");
    EXPECT_EQ(d.s().iMdiLeft, -120);
    EXPECT_EQ(d.s().iMdiTop, 45);
    EXPECT_EQ(d.s().iClientWidth, 640);
    EXPECT_EQ(d.s().iClientHeight, 480);
    EXPECT_EQ(d.s().iFsDelay, 2);
}

// Values out of range are dropped without error, so PORT 70000, a negative NG_PORT, SOCSIZE 0, a
// negative clock or port count and LINESIMPORT 300 keep their defaults; a too-short CIPHERKEY
// keeps the default key; COM0 and DRIVE_1 are not valid names, so no device is mapped.
TEST(SettingsFileInput, ValuesNoUseCouldWorkWithKeepTheirDefault) {
    Desk d;
    d.load(
        "PORT=70000\r\nNG_PORT=-1\r\nSOCSIZE=0\r\nUSB_CLOCK=-3\r\nPORTS=-2\r\nLINESIMPORT=300\r\n"
        "CIPHERKEY=Short\r\nCOM0=/dev/null\r\nDRIVE_1=/x\r\n");
    EXPECT_EQ(d.s().iIPPort, 5001);
    EXPECT_EQ(d.s().iNGPort, 0);
    EXPECT_EQ(d.s().iSocSize, 1024);
    EXPECT_EQ(d.s().iUsbClock, 10);
    EXPECT_EQ(d.s().iPorts, 1);
    EXPECT_EQ(d.s().iLineSimPort, 0);
    EXPECT_EQ(d.s().strCipherKey, "quandrel");
    EXPECT_TRUE(d.ctx->comNames().devices().empty());
}

TEST(SettingsFileInput, SerialPortDevicesComeFromTheFileThenTheEnvironment) {
    ::setenv("QUELBRIN_COM2", "/dev/ttyACM2", 1);
    ::setenv("QUELBRIN_COM4", "/dev/ttyACM4", 1);
    // The variables are set before the context is built, so that it can read them.
    Desk d;
    d.load("com4 = /dev/ttyUSB3\r\n");
    // The file's COM4 wins over the environment's, COM2 comes from the environment, and COM1 falls
    // back to a built-in device.
    EXPECT_EQ(d.ctx->comNames().devicePath("COM4"), "/dev/ttyUSB3");
    EXPECT_EQ(d.ctx->comNames().devicePath("COM2"), "/dev/ttyACM2");
    EXPECT_EQ(d.ctx->comNames().devicePath("COM1"), "/dev/ttyS0");
    ::unsetenv("QUELBRIN_COM2");
    ::unsetenv("QUELBRIN_COM4");
}

TEST(SettingsFileInput, AnUnreadableFileIsAnError) {
    Desk d;
    // A folder at the settings path makes the read fail with error number 75.
    std::filesystem::create_directory(d.ini());
    try {
        LoadIni(*d.ctx);
        FAIL() << "no error";
    } catch (const DeskError& e) {
        EXPECT_EQ(e.number(), 75);
    }
    // And a save does not replace what it could not read.
    SaveIni(*d.ctx);
    // The folder is still there, so the save did not replace what the read could not read.
    EXPECT_TRUE(std::filesystem::is_directory(d.ini()));
}

TEST(SettingsFileInput, SaveIntoAMissingFolderFailsSilently) {
    Desk d;
    std::filesystem::remove_all(d.ctx->programFolder());
    // With the program folder gone, SaveIni returns without throwing and creates nothing.
    SaveIni(*d.ctx);
    EXPECT_FALSE(std::filesystem::exists(d.ini()));
}

TEST(SettingsFileInput, ClientHeightRoundTrips) {
    Desk d;
    d.load("CLIENT_HEIGHT=300\r\n");
    EXPECT_EQ(d.s().iClientHeight, 300);
    SaveIni(*d.ctx);
    // The leading CR LF makes the search match a whole line, not the end of a longer key.
    EXPECT_NE(readBytes(d.ini()).find("\r\nCLIENT_HEIGHT=300\r\n"), std::string::npos);
}

// ---- atomic replacement ----------------------------------------------------------

std::vector<std::string> folderEntries(const std::string& folder) {
    // Sorted so the comparisons do not depend on the order the folder lists its entries.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SettingsFileAtomic, CrashBetweenWriteAndRenameLeavesTheOldFileWhole) {
    // The child must share this test's folder, so it is forked, not re-run.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The hook runs in the forked child just before the rename and ends it with code 3; std::_Exit
    // skips all clean-up, so the temporary file stays as a crash would leave it.
    Desk d;
    const std::string old = "COMMVER=20\r\nTOOLS=/opt/tools\r\nDISPLAYFORMAT=2\r\n";
    d.load(old);
    d.s().iDisplayFormat = 3;
    AtomicWriteHooks crash;
    crash.beforeRename = [](const std::string&) { std::_Exit(3); };
    EXPECT_EXIT(SaveIni(*d.ctx, &crash), ::testing::ExitedWithCode(3), "");

    // The old file must be unchanged byte for byte.
    EXPECT_EQ(readBytes(d.ini()), old);
    const auto names = folderEntries(d.ctx->programFolder());
    ASSERT_EQ(names.size(), 2u);  // the old file and the crashed save's temporary file
    EXPECT_EQ(names[0], "QuelbrinUI.ini");
    // rfind from position 0 checks that the name starts with the temporary-file prefix.
    EXPECT_EQ(names[1].rfind("QuelbrinUI.ini.tmp-", 0), 0u);
    // The temporary file already holds the new value, so the crash came after writing and before
    // renaming.
    EXPECT_NE(readBytes(d.file(names[1])).find("DISPLAYFORMAT=3"), std::string::npos);

    // The next save replaces the file whole; the leftover does not disturb it.
    SaveIni(*d.ctx);
    // A fresh context reads the saved bytes, so nothing left in memory by d can make the check
    // pass.
    Desk after;
    writeBytes(after.ini(), readBytes(d.ini()));
    LoadIni(*after.ctx);
    EXPECT_EQ(after.s().iDisplayFormat, 3);
    // The tools folder comes only from the old file, so it shows that the save after the crash
    // kept keys the writer does not own.
    EXPECT_EQ(after.s().strToolsDir, "/opt/tools");
}

TEST(SettingsFileAtomic, AFailedSaveRemovesItsTemporaryFile) {
    Desk d;
    const std::string old = "DISPLAYFORMAT=2\r\n";
    d.load(old);
    d.s().iDisplayFormat = 1;
    AtomicWriteHooks fail;
    std::string seenTemp;
    // This time the hook throws, so the failure goes back through SaveIni to the caller.
    fail.beforeRename = [&](const std::string& temp) {
        seenTemp = temp;
        EXPECT_TRUE(std::filesystem::exists(temp));
        throw std::runtime_error("power cut");
    };
    EXPECT_THROW(SaveIni(*d.ctx, &fail), std::runtime_error);
    // The temporary file is removed even though the save failed, and the old file and the folder
    // are as they were.
    EXPECT_FALSE(std::filesystem::exists(seenTemp));
    EXPECT_EQ(readBytes(d.ini()), old);
    EXPECT_EQ(folderEntries(d.ctx->programFolder()), (std::vector<std::string>{"QuelbrinUI.ini"}));
}

}  // namespace
}  // namespace qdesk
