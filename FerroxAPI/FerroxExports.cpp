// The exported C functions: each forwards to the one process-wide module
// object and turns any escaping exception into the failure result.

#include "FerroxAPI/FerroxAPI.h"
#include "FerroxAPI/FerroxSystem.h"
#include "FerroxAPI/PcapCaptureBackend.h"
#include "platform/TraceSink.h"

namespace {

ferrox::FerroxSystem& moduleSystem() {
    static ferrox::PcapCaptureBackend backend;
    static ferrox::FerroxSystem system(backend, ferrox::FerroxTimings{});
    return system;
}

template <typename F>
unsigned short guarded(const char* name, F&& f) {
    try {
        return f(moduleSystem());
    } catch (const std::exception& e) {
        qplat::trace(qplat::TraceLevel::Error, std::string("FerroxAPI: ") + name + ": " + e.what());
    } catch (...) {
        qplat::trace(qplat::TraceLevel::Error, std::string("FerroxAPI: ") + name + " failed");
    }
    return 0;
}

}  // namespace

extern "C" {

unsigned short Ferrox_SYS_Init(FerroxFrameCallback callback) {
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
    return guarded("Ferrox_SYS_SetLocalDeviceAsMaster", [](ferrox::FerroxSystem& s) { return s.masterSlaveStub(); });
}

unsigned short Ferrox_SYS_SetLocalDeviceAsSlave(void) {
    return guarded("Ferrox_SYS_SetLocalDeviceAsSlave", [](ferrox::FerroxSystem& s) { return s.masterSlaveStub(); });
}

unsigned short Ferrox_SYS_ConnectToSlave(int /*id*/) {
    return guarded("Ferrox_SYS_ConnectToSlave", [](ferrox::FerroxSystem& s) { return s.masterSlaveStub(); });
}

unsigned short Ferrox_SYS_DisconnectFromSlave(void) {
    return ferrox::FerroxSystem::disconnectFromSlave();
}

unsigned short Ferrox_SYS_GetAPIVerNum(char* out) {
    return ferrox::FerroxSystem::getApiVersion(out);
}

unsigned short Ferrox_SYS_TerminateProcess(void) {
    return guarded("Ferrox_SYS_TerminateProcess", [](ferrox::FerroxSystem& s) { return s.terminate(); });
}

}  // extern "C"
