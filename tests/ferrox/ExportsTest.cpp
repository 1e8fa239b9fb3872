// The shared library exports exactly the C names, and the calls that need no
// tester answer as they should.

#include "FerroxAPI/FerroxAPI.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A unique_ptr deleter that closes the loaded library with dlclose.
struct DlCloser {
    void operator()(void* h) const { dlclose(h); }
};

class ExportsTest : public ::testing::Test {
protected:
    // Loads libFerroxAPI.so from the directory in QUELBRIN_BIN. RTLD_NOW resolves every symbol at
    // load, so an unresolved one fails here; RTLD_LOCAL keeps the library's names out of the
    // global scope.
    void SetUp() override {
        const char* bin = std::getenv("QUELBRIN_BIN");
        ASSERT_NE(bin, nullptr);
        const std::string path = std::string(bin) + "/libFerroxAPI.so";
        m_lib.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
        ASSERT_NE(m_lib, nullptr) << dlerror();
    }
    // Looks a name up with dlsym and casts the result to the function-pointer type F.
    template <typename F>
    F fn(const char* name) {
        return reinterpret_cast<F>(dlsym(m_lib.get(), name));
    }
    std::unique_ptr<void, DlCloser> m_lib;
};

// Each listed name must resolve, while the mangled name of a C++ member function must not.
TEST_F(ExportsTest, EverySystemFunctionIsExportedUnderItsPlainName) {
    const char* names[] = {"Ferrox_SYS_Init",
                           "Ferrox_SYS_DetectFerroxDevice",
                           "Ferrox_SYS_ConnectToFerroxDevice",
                           "Ferrox_SYS_ChangeToTAPMode",
                           "Ferrox_SYS_ChangeToPGMode",
                           "Ferrox_SYS_ChangeToPLMode",
                           "Ferrox_SYS_SetLocalDeviceAsMaster",
                           "Ferrox_SYS_SetLocalDeviceAsSlave",
                           "Ferrox_SYS_ConnectToSlave",
                           "Ferrox_SYS_DisconnectFromSlave",
                           "Ferrox_SYS_GetAPIVerNum",
                           "Ferrox_SYS_TerminateProcess"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        EXPECT_NE(dlsym(m_lib.get(), n), nullptr);
    }
    EXPECT_EQ(dlsym(m_lib.get(), "_ZN6ferrox12FerroxSystem7connectEv"), nullptr) << "internal symbols leak";
}

// Checks the line-card and FPGA-download names the same way, and requires a mangled TxCommands
// member to stay unresolved.
TEST_F(ExportsTest, EveryLineCardFunctionAndTheFpgaDownloadAreExported) {
    const char* names[] = {"Ferrox_SYS_DownloadFPGA",
                           "Ferrox_LC_FillTxPkt",
                           "Ferrox_LC_StartTxPkt",
                           "Ferrox_LC_StopTxPkt",
                           "Ferrox_LC_PauseTxPkt",
                           "Ferrox_LC_ResumeTxPkt",
                           "Ferrox_LC_SetRxCaptureConfiguration",
                           "Ferrox_LC_StartRxCapture",
                           "Ferrox_LC_StopRxCapture",
                           "Ferrox_LC_StartRxUDFCounter",
                           "Ferrox_LC_StopRxUDFCounter",
                           "Ferrox_LC_ReadPHY",
                           "Ferrox_LC_WritePHY",
                           "Ferrox_LC_SetMediaType",
                           "Ferrox_LC_SetFlowControl",
                           "Ferrox_LC_GetLinkStatus",
                           "Ferrox_LC_GetBoardStatus",
                           "Ferrox_LC_SetTimeStamp",
                           "Ferrox_LC_SetRxDTrailer",
                           "Ferrox_LC_SetTxDTrailer",
                           "Ferrox_LC_StartCounterStatistics",
                           "Ferrox_LC_StopCounterStatistics",
                           "Ferrox_LC_ClearCounterStatistics"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        EXPECT_NE(dlsym(m_lib.get(), n), nullptr);
    }
    EXPECT_EQ(dlsym(m_lib.get(), "_ZN6ferrox10TxCommands9fillTxPktERK11FerroxTxPkt"), nullptr) << "internal symbols leak";
}

// With no tester connected, every line-card call is expected to return 0, including a capture
// configuration for port 3.
TEST_F(ExportsTest, LineCardCallsWithoutATesterAreRefused) {
    // Records go by value across the library boundary; no mode, no adapter.
    FerroxTxPkt pkt{};
    pkt.port = 1;
    pkt.length = 60;
    EXPECT_EQ(fn<decltype(&Ferrox_LC_FillTxPkt)>("Ferrox_LC_FillTxPkt")(pkt), 0);
    EXPECT_EQ(fn<decltype(&Ferrox_LC_StartTxPkt)>("Ferrox_LC_StartTxPkt")(1), 0);
    EXPECT_EQ(fn<decltype(&Ferrox_LC_SetMediaType)>("Ferrox_LC_SetMediaType")({1, 3, 15}), 0);
    EXPECT_EQ(fn<decltype(&Ferrox_LC_SetTimeStamp)>("Ferrox_LC_SetTimeStamp")({1, 3, 0}), 0);
    EXPECT_EQ(fn<decltype(&Ferrox_LC_GetLinkStatus)>("Ferrox_LC_GetLinkStatus")(1), 0);
    EXPECT_EQ(fn<decltype(&Ferrox_LC_GetBoardStatus)>("Ferrox_LC_GetBoardStatus")(), 0);
    EXPECT_EQ(fn<decltype(&Ferrox_LC_StartCounterStatistics)>("Ferrox_LC_StartCounterStatistics")(2), 0);
    FerroxRxCaptureConfiguration config{};
    config.port = 3;
    EXPECT_EQ(fn<decltype(&Ferrox_LC_SetRxCaptureConfiguration)>("Ferrox_LC_SetRxCaptureConfiguration")(config), 0);
}

// The version call writes "0.01g" and returns 1. With no tester, connecting, becoming master and
// connecting to slave 5 all return 0, while disconnecting from a slave returns 1.
TEST_F(ExportsTest, CallsThatNeedNoTester) {
    char version[8] = {};
    EXPECT_EQ(fn<decltype(&Ferrox_SYS_GetAPIVerNum)>("Ferrox_SYS_GetAPIVerNum")(version), 1);
    EXPECT_STREQ(version, "0.01g");
    EXPECT_EQ(fn<decltype(&Ferrox_SYS_ConnectToFerroxDevice)>("Ferrox_SYS_ConnectToFerroxDevice")(), 0);
    EXPECT_EQ(fn<decltype(&Ferrox_SYS_SetLocalDeviceAsMaster)>("Ferrox_SYS_SetLocalDeviceAsMaster")(), 0);
    EXPECT_EQ(fn<decltype(&Ferrox_SYS_ConnectToSlave)>("Ferrox_SYS_ConnectToSlave")(5), 0);
    EXPECT_EQ(fn<decltype(&Ferrox_SYS_DisconnectFromSlave)>("Ferrox_SYS_DisconnectFromSlave")(), 1);
}

}  // namespace
