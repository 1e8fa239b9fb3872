/*
 * Forwards each FerroxApi call unchanged to the matching exported tester API function and hands
 * back its 16-bit flag as it is, so 1 means done and 0 failed or refused; nothing is checked,
 * retried or kept here.
 */
#include "Dll/QuelbrinFx/FerroxExportApi.h"

namespace qfx {

std::uint16_t FerroxExportApi::init(FerroxFrameCallback callback) {
    // The callback goes straight through; the tester API then calls it on its receive thread for
    // each frame.
    return Ferrox_SYS_Init(callback);
}

std::uint16_t FerroxExportApi::detect(char* description) {
    // description must have kDescriptionBytes of room; FxBridge passes a zeroed array of that
    // size.
    return Ferrox_SYS_DetectFerroxDevice(description);
}

std::uint16_t FerroxExportApi::connect() {
    return Ferrox_SYS_ConnectToFerroxDevice();
}

std::uint16_t FerroxExportApi::changeToPgMode() {
    return Ferrox_SYS_ChangeToPGMode();
}

std::uint16_t FerroxExportApi::changeToTapMode() {
    return Ferrox_SYS_ChangeToTAPMode();
}

std::uint16_t FerroxExportApi::terminateProcess() {
    return Ferrox_SYS_TerminateProcess();
}

std::uint16_t FerroxExportApi::fillTxPkt(const FerroxTxPkt& packet) {
    // The whole transmit record goes over in one call, its port field included.
    return Ferrox_LC_FillTxPkt(packet);
}

std::uint16_t FerroxExportApi::startTxPkt(int port) {
    return Ferrox_LC_StartTxPkt(port);
}

std::uint16_t FerroxExportApi::stopTxPkt(int port) {
    return Ferrox_LC_StopTxPkt(port);
}

std::uint16_t FerroxExportApi::pauseTxPkt(int port) {
    return Ferrox_LC_PauseTxPkt(port);
}

std::uint16_t FerroxExportApi::resumeTxPkt(int port) {
    return Ferrox_LC_ResumeTxPkt(port);
}

std::uint16_t FerroxExportApi::setMediaType(const FerroxMediaType& media) {
    return Ferrox_LC_SetMediaType(media);
}

std::uint16_t FerroxExportApi::setFlowControl(const FerroxFlowControl& flowControl) {
    return Ferrox_LC_SetFlowControl(flowControl);
}

std::uint16_t FerroxExportApi::startCounterStatistics(int port) {
    return Ferrox_LC_StartCounterStatistics(port);
}

std::uint16_t FerroxExportApi::stopCounterStatistics(int port) {
    return Ferrox_LC_StopCounterStatistics(port);
}

std::uint16_t FerroxExportApi::clearCounterStatistics(int port) {
    return Ferrox_LC_ClearCounterStatistics(port);
}

}  // namespace qfx
