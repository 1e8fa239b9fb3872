// The exported C functions: each forwards to the one process-wide module
// object and turns any escaping exception into the failure result.

#include "FerroxAPI/CaptureCommands.h"
#include "FerroxAPI/FerroxAPI.h"
#include "FerroxAPI/FerroxSystem.h"
#include "FerroxAPI/FpgaDownload.h"
#include "FerroxAPI/PcapCaptureBackend.h"
#include "FerroxAPI/PortCommands.h"
#include "FerroxAPI/TxCommands.h"
#include "platform/ExportGuard.h"

namespace {

// Both statics are built on the first call. Function-local statics are initialized once even with
// several threads, and they are destroyed in reverse order, so the backend outlives the system
// object it was passed to.
ferrox::FerroxSystem& moduleSystem() {
    static ferrox::PcapCaptureBackend backend;
    static ferrox::FerroxSystem system(backend, ferrox::FerroxTimings{});
    return system;
}

// The line-card commands over the module object.
struct LineCard {
    ferrox::TxCommands tx;
    ferrox::CaptureCommands capture;
    ferrox::PortCommands port;
    ferrox::FpgaDownload fpga;

    // Members are built in declaration order, so capture exists before port receives a reference
    // to it. Putting port above capture in the struct would hand it an unbuilt object.
    explicit LineCard(ferrox::FerroxSystem& system) : tx(system), capture(system), port(system, capture), fpga(system) {}
};

// The initializer calls moduleSystem first, so the system finishes construction earlier. The line
// card is therefore destroyed before the system it refers to.
LineCard& moduleLineCard() {
    static LineCard lineCard(moduleSystem());
    return lineCard;
}

// The module object is reached inside the guard, so a failure to set it up
// fails the call too.
template <typename F>
unsigned short guarded(const char* name, F&& f) {
    // f is taken by forwarding reference and reached through a by-reference capture, so the
    // caller's lambda and its captures are not copied. Every export gets the same unsigned short
    // result type from the guard.
    return qplat::exportGuard<unsigned short>("FerroxAPI", name, [&] { return f(moduleSystem()); });
}

template <typename F>
unsigned short lineCard(const char* name, F&& f) {
    // Going through guarded builds the system before the line card asks for it, and both
    // first-time constructions fall under the same guard. The system argument is ignored because
    // LineCard already holds it.
    return guarded(name, [&](ferrox::FerroxSystem&) { return f(moduleLineCard()); });
}

}  // namespace

extern "C" {

unsigned short Ferrox_SYS_Init(FerroxFrameCallback callback) {
    // The callback pointer is handed to init as given; nothing here tests it for null.
    return guarded("Ferrox_SYS_Init", [&](ferrox::FerroxSystem& s) { return s.init(callback); });
}

unsigned short Ferrox_SYS_DetectFerroxDevice(char* out) {
    return guarded("Ferrox_SYS_DetectFerroxDevice", [&](ferrox::FerroxSystem& s) { return s.detect(out); });
}

unsigned short Ferrox_SYS_ConnectToFerroxDevice(void) {
    return guarded("Ferrox_SYS_ConnectToFerroxDevice", [](ferrox::FerroxSystem& s) { return s.connect(); });
}

unsigned short Ferrox_SYS_ChangeToTAPMode(void) {
    return guarded("Ferrox_SYS_ChangeToTAPMode", [](ferrox::FerroxSystem& s) { return s.changeToTapMode(); });
}

unsigned short Ferrox_SYS_ChangeToPGMode(void) {
    return guarded("Ferrox_SYS_ChangeToPGMode", [](ferrox::FerroxSystem& s) { return s.changeToPgMode(); });
}

unsigned short Ferrox_SYS_ChangeToPLMode(void) {
    return guarded("Ferrox_SYS_ChangeToPLMode", [](ferrox::FerroxSystem& s) { return s.changeToPlMode(); });
}

unsigned short Ferrox_SYS_SetLocalDeviceAsMaster(void) {
    // Master, slave and connect-to-slave all end in the same masterSlaveStub call.
    return guarded("Ferrox_SYS_SetLocalDeviceAsMaster", [](ferrox::FerroxSystem& s) { return s.masterSlaveStub(); });
}

unsigned short Ferrox_SYS_SetLocalDeviceAsSlave(void) {
    return guarded("Ferrox_SYS_SetLocalDeviceAsSlave", [](ferrox::FerroxSystem& s) { return s.masterSlaveStub(); });
}

unsigned short Ferrox_SYS_ConnectToSlave(int /*id*/) {
    // The slave id is dropped unread.
    return guarded("Ferrox_SYS_ConnectToSlave", [](ferrox::FerroxSystem& s) { return s.masterSlaveStub(); });
}

unsigned short Ferrox_SYS_DisconnectFromSlave(void) {
    // This call is made directly, outside the guard and without the module object. Calling it
    // first therefore builds no backend, and an exception from it is not turned into 0 here.
    return ferrox::FerroxSystem::disconnectFromSlave();
}

unsigned short Ferrox_SYS_GetAPIVerNum(char* out) {
    // Also outside the guard; the version text goes into out, which the header asks to hold at
    // least 6 bytes.
    return ferrox::FerroxSystem::getApiVersion(out);
}

unsigned short Ferrox_SYS_TerminateProcess(void) {
    return guarded("Ferrox_SYS_TerminateProcess", [](ferrox::FerroxSystem& s) { return s.terminate(); });
}

unsigned short Ferrox_SYS_DownloadFPGA(const char* path) {
    // FPGA download goes through the line card because FpgaDownload is one of its members,
    // although it is exported as a system call. The path pointer is passed on as given.
    return lineCard("Ferrox_SYS_DownloadFPGA", [&](LineCard& lc) { return lc.fpga.download(path); });
}

unsigned short Ferrox_LC_FillTxPkt(FerroxTxPkt packet) {
    // The 2068-byte record arrives by value on this stack frame, and the lambda reaches it by
    // reference capture.
    return lineCard("Ferrox_LC_FillTxPkt", [&](LineCard& lc) { return lc.tx.fillTxPkt(packet); });
}

unsigned short Ferrox_LC_StartTxPkt(int port) {
    return lineCard("Ferrox_LC_StartTxPkt", [&](LineCard& lc) { return lc.tx.startTxPkt(port); });
}

unsigned short Ferrox_LC_StopTxPkt(int port) {
    return lineCard("Ferrox_LC_StopTxPkt", [&](LineCard& lc) { return lc.tx.stopTxPkt(port); });
}

unsigned short Ferrox_LC_PauseTxPkt(int port) {
    return lineCard("Ferrox_LC_PauseTxPkt", [&](LineCard& lc) { return lc.tx.pauseTxPkt(port); });
}

unsigned short Ferrox_LC_ResumeTxPkt(int port) {
    return lineCard("Ferrox_LC_ResumeTxPkt", [&](LineCard& lc) { return lc.tx.resumeTxPkt(port); });
}

unsigned short Ferrox_LC_SetRxCaptureConfiguration(FerroxRxCaptureConfiguration config) {
    // The 226-byte capture configuration is handled the same way: held on this frame and captured
    // by reference.
    return lineCard("Ferrox_LC_SetRxCaptureConfiguration",
                    [&](LineCard& lc) { return lc.capture.setRxCaptureConfiguration(config); });
}

unsigned short Ferrox_LC_StartRxCapture(int port) {
    return lineCard("Ferrox_LC_StartRxCapture", [&](LineCard& lc) { return lc.capture.startRxCapture(port); });
}

unsigned short Ferrox_LC_StopRxCapture(int port) {
    return lineCard("Ferrox_LC_StopRxCapture", [&](LineCard& lc) { return lc.capture.stopRxCapture(port); });
}

unsigned short Ferrox_LC_StartRxUDFCounter(int port) {
    return lineCard("Ferrox_LC_StartRxUDFCounter", [&](LineCard& lc) { return lc.capture.startRxUdfCounter(port); });
}

unsigned short Ferrox_LC_StopRxUDFCounter(int port) {
    return lineCard("Ferrox_LC_StopRxUDFCounter", [&](LineCard& lc) { return lc.capture.stopRxUdfCounter(port); });
}

unsigned short Ferrox_LC_ReadPHY(FerroxPhyRead request) {
    return lineCard("Ferrox_LC_ReadPHY", [&](LineCard& lc) { return lc.port.readPhy(request); });
}

unsigned short Ferrox_LC_WritePHY(FerroxPhyWrite request) {
    return lineCard("Ferrox_LC_WritePHY", [&](LineCard& lc) { return lc.port.writePhy(request); });
}

unsigned short Ferrox_LC_SetMediaType(FerroxMediaType media) {
    return lineCard("Ferrox_LC_SetMediaType", [&](LineCard& lc) { return lc.port.setMediaType(media); });
}

unsigned short Ferrox_LC_SetFlowControl(FerroxFlowControl flowControl) {
    return lineCard("Ferrox_LC_SetFlowControl", [&](LineCard& lc) { return lc.port.setFlowControl(flowControl); });
}

unsigned short Ferrox_LC_GetLinkStatus(int port) {
    return lineCard("Ferrox_LC_GetLinkStatus", [&](LineCard& lc) { return lc.port.getLinkStatus(port); });
}

unsigned short Ferrox_LC_GetBoardStatus(void) {
    // Board status takes no port, so its lambda captures nothing.
    return lineCard("Ferrox_LC_GetBoardStatus", [](LineCard& lc) { return lc.port.getBoardStatus(); });
}

unsigned short Ferrox_LC_SetTimeStamp(FerroxTimeStamp timeStamp) {
    // The time-stamp record is passed on unchecked here; the header's mode range of 0 to 2 is not
    // tested in this function.
    return lineCard("Ferrox_LC_SetTimeStamp", [&](LineCard& lc) { return lc.port.setTimeStamp(timeStamp); });
}

unsigned short Ferrox_LC_SetRxDTrailer(FerroxRxDTrailer trailer) {
    return lineCard("Ferrox_LC_SetRxDTrailer", [&](LineCard& lc) { return lc.port.setRxDTrailer(trailer); });
}

unsigned short Ferrox_LC_SetTxDTrailer(FerroxTxDTrailer trailer) {
    return lineCard("Ferrox_LC_SetTxDTrailer", [&](LineCard& lc) { return lc.port.setTxDTrailer(trailer); });
}

unsigned short Ferrox_LC_StartCounterStatistics(int port) {
    // The port is passed on unchecked here, as in every port-number export above.
    return lineCard("Ferrox_LC_StartCounterStatistics",
                    [&](LineCard& lc) { return lc.port.startCounterStatistics(port); });
}

unsigned short Ferrox_LC_StopCounterStatistics(int port) {
    return lineCard("Ferrox_LC_StopCounterStatistics",
                    [&](LineCard& lc) { return lc.port.stopCounterStatistics(port); });
}

unsigned short Ferrox_LC_ClearCounterStatistics(int port) {
    return lineCard("Ferrox_LC_ClearCounterStatistics",
                    [&](LineCard& lc) { return lc.port.clearCounterStatistics(port); });
}

}  // extern "C"
