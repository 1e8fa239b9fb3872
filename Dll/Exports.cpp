// The exported C functions of QuelbrinLink. Each converts its arguments and
// forwards to the module; no exception leaves. A call that reaches the link
// enters through LinkModule::call() (the module's own entry points do so
// themselves; the others take the LinkCall it hands out), so it holds the
// call gate.

#include <utility>

#include "Dll/DisplayPort.h"
#include "Dll/DumpMemory.h"
#include "Dll/LinkModule.h"
#include "Dll/MibAccess.h"
#include "Dll/QuelbrinLink.h"
#include "Dll/RawCommand.h"
#include "Dll/RemoteFile.h"
#include "platform/ExportGuard.h"

#define QB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// No exception leaves an export: what one would have thrown is traced with
// the export's name, and the call fails.
template <typename F>
int guarded(const char* name, F&& f) {
    return qplat::exportGuard<int>("QuelbrinLink", name, std::forward<F>(f));
}

using qlink::LinkCall;

qlink::LinkModule& module();

// The calls that reach the link outside the module's own entry points.
template <typename F>
int gated(const char* name, F&& f) {
    return guarded(name, [&] { return module().call(f); });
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
    return guarded("QBAction", [&] { return module().qbAction(code, value); });
}

QB_EXPORT int ReadMemory(int port, const char* address, char* value, int space) {
    return guarded("ReadMemory", [&] { return module().readMemory(port, address, value, space); });
}

QB_EXPORT int WriteMemory(int port, const char* address, const char* value, int space) {
    return guarded("WriteMemory", [&] { return module().writeMemory(port, address, value, space); });
}

QB_EXPORT int SetIPPort(const char* address, int port) {
    return guarded("SetIPPort", [&] { return module().setIPPort(address, port); });
}

QB_EXPORT int SetUSBSerialNumber(const char* serial) {
    return guarded("SetUSBSerialNumber", [&] { return module().setUSBSerialNumber(serial); });
}

QB_EXPORT int ReadRemoteFile(const char* localPath, const char* remoteName) {
    return gated("ReadRemoteFile",
                 [&](const LinkCall& call) { return qlink::readRemoteFile(call, localPath, remoteName); });
}

QB_EXPORT int WriteRemoteFile(const char* localPath, const char* remoteName) {
    return gated("WriteRemoteFile",
                 [&](const LinkCall& call) { return qlink::writeRemoteFile(call, localPath, remoteName); });
}

QB_EXPORT int RawCommand(const char* text) {
    return gated("RawCommand", [&](const LinkCall& call) { return qlink::rawCommand(call, text); });
}

QB_EXPORT int ReadMIB(int port, int group, int table, int index, int param, int interval, char* value) {
    return gated("ReadMIB", [&](const LinkCall& call) {
        return qlink::readMib(call, port, group, table, index, param, interval, value);
    });
}

QB_EXPORT int WriteMIB(int port, int group, int table, int index, int param, const char* value) {
    return gated("WriteMIB", [&](const LinkCall& call) {
        return qlink::writeMib(call, port, group, table, index, param, value);
    });
}

QB_EXPORT int DescMIB(int port, int group, int table, int index, int param, int /*interval*/, char* text) {
    return gated("DescMIB", [&](const LinkCall& call) {
        return qlink::descMib(call, port, group, table, index, param, text);
    });
}

QB_EXPORT int DescDriver(char* text) {
    return guarded("DescDriver", [&] { return qlink::descDriver(text); });
}

QB_EXPORT int DumpMemory(int port, int space, const char* start, int count, const char* path, int format) {
    return gated("DumpMemory", [&](const LinkCall& call) {
        return qlink::dumpMemory(call, port, space, start, count, path, format);
    });
}

QB_EXPORT int DumpMemoryWithCount(int count, const char* address, int space, const char* second,
                                  int secondSpace) {
    return gated("DumpMemoryWithCount", [&](const LinkCall& call) {
        return qlink::dumpMemoryWithCount(call, count, address, space, second, secondSpace);
    });
}
