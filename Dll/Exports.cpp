// The exported C functions of QuelbrinLink. Each converts its arguments and
// forwards to the module; no exception leaves.

#include "Dll/DisplayPort.h"
#include "Dll/DumpMemory.h"
#include "Dll/LinkModule.h"
#include "Dll/QuelbrinLink.h"
#include "Dll/MibAccess.h"
#include "Dll/RawCommand.h"
#include "Dll/RemoteFile.h"

#define QB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

template <typename F>
int guarded(F&& f) {
    try {
        return f();
    } catch (...) {
        return 0;
    }
}

qlink::LinkModule& module();

// For the calls that reach the link outside the module's own entry points:
// one call at a time, as LinkModule's entry points do themselves.
template <typename F>
int gated(F&& f) {
    return guarded([&] {
        const qlink::LinkCallGate::Scope call(module().callGate());
        return f();
    });
}

qlink::LinkModule& module() {
    // The display window, and with it the Qt host services for this copy.
    static const bool display = (qlink::installDisplayWindow(), true);
    (void)display;
    return qlink::LinkModule::instance();
}

}  // namespace

QB_EXPORT int QBGetLastError(int /*unused*/, int* error) {
    if (error != nullptr) {
        *error = 20;
    }
    return 1;
}

QB_EXPORT int QBAction(int code, int value) {
    return guarded([&] { return module().qbAction(code, value); });
}

QB_EXPORT int ReadMemory(int port, const char* address, char* value, int space) {
    return guarded([&] { return module().readMemory(port, address, value, space); });
}

QB_EXPORT int WriteMemory(int port, const char* address, const char* value, int space) {
    return guarded([&] { return module().writeMemory(port, address, value, space); });
}

QB_EXPORT int SetIPPort(const char* address, int port) {
    return guarded([&] { return module().setIPPort(address, port); });
}

QB_EXPORT int SetUSBSerialNumber(const char* serial) {
    return guarded([&] { return module().setUSBSerialNumber(serial); });
}

QB_EXPORT int ReadRemoteFile(const char* localPath, const char* remoteName) {
    return gated([&] { return qlink::readRemoteFile(module(), localPath, remoteName); });
}

QB_EXPORT int WriteRemoteFile(const char* localPath, const char* remoteName) {
    return gated([&] { return qlink::writeRemoteFile(module(), localPath, remoteName); });
}

QB_EXPORT int RawCommand(const char* text) {
    return gated([&] { return qlink::rawCommand(module(), text); });
}

QB_EXPORT int ReadMIB(int port, int group, int table, int index, int param, int interval, char* value) {
    return gated([&] { return qlink::readMib(module(), port, group, table, index, param, interval, value); });
}

QB_EXPORT int WriteMIB(int port, int group, int table, int index, int param, const char* value) {
    return gated([&] { return qlink::writeMib(module(), port, group, table, index, param, value); });
}

QB_EXPORT int DescMIB(int port, int group, int table, int index, int param, int /*interval*/, char* text) {
    return gated([&] { return qlink::descMib(module(), port, group, table, index, param, text); });
}

QB_EXPORT int DescDriver(char* text) {
    return guarded([&] { return qlink::descDriver(text); });
}

QB_EXPORT int DumpMemory(int port, int space, const char* start, int count, const char* path, int format) {
    return gated([&] { return qlink::dumpMemory(module(), port, space, start, count, path, format); });
}

QB_EXPORT int DumpMemoryWithCount(int count, const char* address, int space, const char* second, int secondSpace) {
    return gated(
        [&] { return qlink::dumpMemoryWithCount(module(), count, address, space, second, secondSpace); });
}
