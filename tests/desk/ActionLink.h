/*
 * Stands in for the link library in desk tests by passing every LinkApi call on to an embedded
 * FakeLinkApi, so the fake's call log and memory still apply. Only QBAction adds behaviour: an
 * optional hook runs first, then the fake's answer is taken and, when a code has an entry in
 * actionValues, its value is replaced. A test sets the fake's words and the table before driving
 * the desk code, then reads fake.calls to see what was sent.
 */
#pragma once
// A FakeLinkApi whose QBAction answers come from a table (code to value,
// 1 when not in the table), so a test can refuse a connect or hand back a
// display rectangle. Every call still lands in the fake's log.

#include "tests/support/FakeLinkApi.h"

#include <functional>
#include <map>

namespace desktest {

// Declared final and built from public members only, so a test configures the fake, the table and
// the hook directly, with no setters.
class ActionLink final : public qdesk::LinkApi {
public:
    // Holds all real behaviour: the call log, memory words, refused reads and the missing-library
    // flag used by the other tests.
    qdesk::FakeLinkApi fake;
    // Keyed by action code; a code missing here keeps whatever value the fake returned.
    std::map<int, int> actionValues;
    std::function<void(int code)> onAction;  // called before each QBAction

    // The fake is called before the table is consulted, so the call is logged even when its value
    // is overridden.
    qdesk::LinkResult QBAction(int code, int value) override {
        if (onAction) {
            // Runs before the call is forwarded, so the hook can change captured state, the fake's
            // included, ahead of this very call.
            onAction(code);
        }
        qdesk::LinkResult r = fake.QBAction(code, value);
        const auto v = actionValues.find(code);
        // The table value is applied only when the fake reports the call as reached; an unreached
        // result, such as a missing library, comes back unchanged.
        if (r.reached() && v != actionValues.end()) {
            r.value = v->second;
        }
        return r;
    }
    // From here on each override passes its arguments through unchanged and returns the fake's
    // result as is.
    qdesk::LinkResult QBGetLastError(int unused, int& error) override { return fake.QBGetLastError(unused, error); }
    qdesk::LinkResult ReadMemory(int port, const std::string& address, std::string& value, int space) override {
        return fake.ReadMemory(port, address, value, space);
    }
    qdesk::LinkResult WriteMemory(int port, const std::string& address, const std::string& value,
                                  int space) override {
        return fake.WriteMemory(port, address, value, space);
    }
    qdesk::LinkResult ReadMIB(int port, int group, int table, int index, int param, int interval,
                              std::string& value) override {
        return fake.ReadMIB(port, group, table, index, param, interval, value);
    }
    qdesk::LinkResult WriteMIB(int port, int group, int table, int index, int param,
                               const std::string& value) override {
        return fake.WriteMIB(port, group, table, index, param, value);
    }
    qdesk::LinkResult DescMIB(int port, int group, int table, int index, int param, int interval,
                              std::string& value) override {
        return fake.DescMIB(port, group, table, index, param, interval, value);
    }
    qdesk::LinkResult DescDriver(std::string& value) override { return fake.DescDriver(value); }
    qdesk::LinkResult DumpMemory(int port, int space, const std::string& address, int count, const std::string& path,
                                 int format) override {
        return fake.DumpMemory(port, space, address, count, path, format);
    }
    qdesk::LinkResult DumpMemoryWithCount(int count, const std::string& address, int space,
                                          const std::string& address2, int space2) override {
        return fake.DumpMemoryWithCount(count, address, space, address2, space2);
    }
    qdesk::LinkResult ReadRemoteFile(const std::string& localPath, const std::string& remoteName) override {
        return fake.ReadRemoteFile(localPath, remoteName);
    }
    qdesk::LinkResult WriteRemoteFile(const std::string& localPath, const std::string& remoteName) override {
        return fake.WriteRemoteFile(localPath, remoteName);
    }
    qdesk::LinkResult RawCommand(const std::string& text) override { return fake.RawCommand(text); }
    qdesk::LinkResult SetIPPort(const std::string& address, int port) override { return fake.SetIPPort(address, port); }
    qdesk::LinkResult SetUSBSerialNumber(const std::string& serial) override {
        return fake.SetUSBSerialNumber(serial);
    }
};

}  // namespace desktest
