// The settings file: reading, writing, keys the writer does not own, bad
// input, and a crash between writing and renaming.

#include "UI/core/base/SettingsFile.h"

#include "tests/support/DeskTestContext.h"
#include "tests/uicore/SettingsDesk.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::readBytes;
using test::writeBytes;

// The file as the writer leaves it for a USB set-up with the office-side map
// in use, with C:\labtools standing for the program folder.
const std::string kWriterExample =
    "COMMVER=10\r\nDISPLAYFORMAT=1\r\nMAP2=C:\\labtools\\globalsg_rt.lst\r\n"
    "MAP1=C:\\labtools\\globalsg_ot.lst\r\nVARTYPE=0\r\nVDSL2=0\r\nMDI_LEFT=1200\r\nMDI_TOP=900\r\n"
    "MDI_WIDTH=12000\r\nMDI_HEIGHT=8000\r\nCLIENT_LEFT=40\r\nCLIENT_TOP=30\r\nCLIENT_WIDTH=400\r\n"
    "CLIENT_HEIGHT=300\r\nUSB_CLOCK=10\r\nFS_DELAY=0\r\nSLICE_CURRENT=0\r\nRATE_US1=1000\r\n"
    "RATE_DS1=1000\r\nRATE_MSG1=Default\r\nRATE_US2=0\r\nRATE_DS2=0\r\nRATE_MSG2=\r\nRATE_US3=0\r\n"
    "RATE_DS3=0\r\nRATE_MSG3=\r\nRATE_US4=0\r\nRATE_DS4=0\r\nRATE_MSG4=\r\nRATE_US5=0\r\nRATE_DS5=0\r\n"
    "RATE_MSG5=\r\nFWDIR=C:\\labtools\r\nPORTS=4\r\nVARDISP=1\r\nIC=0\r\nSOCSIZE=1024\r\nSHOWLOG=1\r\n"
    "STANDARD=0\r\nUSB=A1B2C3\r\n";

using Desk = test::SettingsDesk;

// With no file, LoadIni leaves the start values as they are and creates nothing; readBytes gives
// the text <missing> for an absent file.
TEST(SettingsFile, NoFileKeepsStartValuesAndTheFirstSaveWritesEveryKey) {
    Desk d;
    LoadIni(*d.ctx);
    EXPECT_EQ(d.s().iCommVer, 10);
    EXPECT_EQ(d.s().iPorts, 1);
    EXPECT_EQ(d.s().iPortEnable[1], -1);
    EXPECT_EQ(d.s().strMap1, "");
    EXPECT_EQ(d.s().strMap2, "");
    EXPECT_EQ(d.s().iIPPort, 0);
    EXPECT_EQ(d.s().iUsbClock, 0);
    EXPECT_EQ(d.s().strCipherKey, "quandrel");
    EXPECT_EQ(readBytes(d.ini()), "<missing>");

    SaveIni(*d.ctx);
    const std::string text = readBytes(d.ini());
    // The first save writes every key in the writer's fixed order, starting with COMMVER.
    EXPECT_EQ(text.rfind("COMMVER=10\r\nDISPLAYFORMAT=0\r\nMAP1=\r\nMAP2=\r\nVARTYPE=0\r\n", 0), 0u);
    EXPECT_NE(
        text.find("\r\nPORTS=1\r\nVARDISP=1\r\nIC=0\r\nSOCSIZE=1024\r\nSHOWLOG=1\r\nSTANDARD=0\r\nUSB=\r\n"),
        std::string::npos);
    // 6 is the length of USB= plus CR LF, so USB is the last line of the file.
    EXPECT_EQ(text.size() - text.rfind("USB=\r\n"), 6u);
}

// The writer's own file reads back into the record and is written again byte for byte, with its
// key order, its CR LF line ends and MAP2 before MAP1 kept.
TEST(SettingsFile, TheWritersOwnFileReadsBackAndIsWrittenAgainUnchanged) {
    Desk d;
    d.load(kWriterExample);
    EXPECT_TRUE(d.s().bUseMap1);
    EXPECT_EQ(d.s().strMap1, "C:\\labtools\\globalsg_ot.lst");
    EXPECT_EQ(d.s().iDisplayFormat, 1);
    EXPECT_EQ(d.s().iMdiWidth, 12000);
    EXPECT_EQ(d.s().iClientHeight, 300);
    EXPECT_EQ(d.s().iPorts, 4);
    EXPECT_EQ(d.s().strUsbSerial, "A1B2C3");
    EXPECT_EQ(d.s().strFwDir, "C:\\labtools");
    SaveIni(*d.ctx);
    EXPECT_EQ(readBytes(d.ini()), kWriterExample);
}

// Every field the writer owns is given a value other than its start value, saved, and then read by
// a second context; the keys loaded first are ones the writer does not own, and they must come
// through the same round trip.
TEST(SettingsFile, SaveThenLoadGivesTheSameRecord) {
    Desk a;
    a.load("TOOLS=/opt/tools\r\nLINESIMPORT=2\r\nNG_IP=10.1.1.9\r\nNG_PORT=7000\r\nADAMUSB=5\r\n");
    SysSetting& s = a.s();
    s.iCommVer = 30;
    s.iDisplayFormat = 3;
    s.bUseMap1 = false;
    s.strMap1 = "/maps/a_ot.lst";
    s.strMap2 = "D:\\maps\\b_rt.lst";
    s.bEncrypt = true;
    s.bMIB2 = true;
    s.iMdiLeft = -120;
    s.iMdiTop = 45;
    s.iMdiWidth = 9000;
    s.iMdiHeight = 7000;
    s.iClientLeft = 1;
    s.iClientTop = 2;
    s.iClientWidth = 640;
    s.iClientHeight = 480;
    s.iUsbClock = 6;
    s.iFsDelay = 3;
    s.iSliceCurrent = 2;
    for (std::size_t e = 0; e < 5; ++e) {
        s.iRateUs[e] = static_cast<std::int32_t>(1000 * (e + 1));
        s.iRateDs[e] = -static_cast<std::int32_t>(e);
        s.strRateMsg[e] = "rates " + std::to_string(e);
    }
    s.strFwDir = "/fw";
    s.iPorts = 24;
    for (int p = 1; p <= 24; ++p) {
        s.iPortEnable[static_cast<std::size_t>(p)] = 1;
    }
    s.iVarDisp = 2;
    s.iChip = 1;
    s.iSocSize = 4096;
    s.bShowLog = false;
    s.bStandard = true;
    s.strIP = "192.168.7.20";
    s.iIPPort = 6001;
    SaveIni(*a.ctx);

    Desk b;
    // b uses a's tick and a's start tick, so the start values set from them match when the whole
    // records are compared.
    b.clock->tick = a.clock->tick;
    setStartValues(b.s(), a.s().iStartTick);
    writeBytes(b.ini(), readBytes(a.ini()));
    LoadIni(*b.ctx);
    // The whole record is compared, so a field that does not round trip fails here.
    EXPECT_TRUE(b.s() == a.s());
    EXPECT_EQ(b.s().strToolsDir, "/opt/tools");
    EXPECT_EQ(b.s().iNGPort, 7000);
    EXPECT_EQ(b.s().strMap2, "D:\\maps\\b_rt.lst");
    EXPECT_FALSE(b.s().bUseMap1);
}

// Keys are matched in any case (comMver is read); lines the writer does not own, even one without
// an equals sign, are written back after STANDARD in the order they came, and blank lines are
// dropped.
TEST(SettingsFile, KeysTheWriterDoesNotOwnSurviveASave) {
    Desk d;
    d.load(
        "comMver=20\nUSB=OLD123\nTOOLS=C:\\tools\nFOO=bar=baz\n\n   \nno equals sign\nLINESIMPORT=2\n"
        "NG_IP=10.0.0.9\nNG_PORT=5025\nADAMUSB=4\nCOM3=/dev/ttyUSB0\nCIPHERKEY=labsecrt\nIP=1.2.3.4\n"
        "DRIVE_C=/srv/c\n");
    EXPECT_EQ(d.s().strUsbSerial, "OLD123");
    SaveIni(*d.ctx);
    const std::string text = readBytes(d.ini());
    const std::string kept =
        "STANDARD=0\r\nTOOLS=C:\\tools\r\nFOO=bar=baz\r\nno equals "
        "sign\r\nLINESIMPORT=2\r\nNG_IP=10.0.0.9\r\n"
        "NG_PORT=5025\r\nADAMUSB=4\r\nCOM3=/dev/ttyUSB0\r\nCIPHERKEY=labsecrt\r\nDRIVE_C=/srv/c\r\n";
    // Only the end of the file is compared, so the written keys before STANDARD are left out of
    // this check.
    EXPECT_EQ(text.substr(text.size() - kept.size()), kept);
    // Serial transport: the writer writes neither USB, nor IP, nor PORT.
    EXPECT_EQ(text.find("\nUSB="), std::string::npos);
    EXPECT_EQ(text.find("\nIP="), std::string::npos);
    EXPECT_EQ(text.find("\nPORT="), std::string::npos);

    // A fresh context reads the saved file back: the USB serial is empty and the port is the
    // default 5001 because those keys were not written, while the kept keys give the tools folder,
    // the ADAM port, the cipher key, the COM3 device and the C drive root.
    Desk again;
    writeBytes(again.ini(), text);
    LoadIni(*again.ctx);
    EXPECT_EQ(again.s().strUsbSerial, "");
    EXPECT_EQ(again.s().iIPPort, 5001);
    EXPECT_EQ(again.s().strToolsDir, "C:\\tools");
    EXPECT_EQ(again.s().strAdamPort, "4");
    EXPECT_EQ(again.s().strCipherKey, "labsecrt");
    EXPECT_EQ(again.ctx->comNames().devicePath("COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(again.ctx->localPath("c:\\x"), "/srv/c/x");
}

}  // namespace
}  // namespace qdesk
