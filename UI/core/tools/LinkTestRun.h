#pragma once
// The link test's logic: QuelbrinLink's exports driven one at a time with
// the texts an engineer typed (QBAction, ReadMemory, WriteMemory, the
// far-end ReadMemoryR, DumpMemory, ReadMIB, WriteMIB), the traffic tester's
// switch and packet test, and the text cipher's deciphering under the test
// key.
//
// Port rule: a numeric port text is the port; anything else is port 1 and
// the text becomes "1". Address rule: an address empty after trimming does
// nothing; one holding "x" is refused with a message. Results that go back
// into a box are returned; messages go through the prompter. Library faults
// and conversions throw DeskError to the window, which turns them into its
// messages. User-interface thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/binding/FxApi.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qdesk {

// The decipher test key: the settings file's TESTKEY, six lower-case
// letters, "pogrim" when absent or not of that form.
inline constexpr const char* kDefaultTestKey = "pogrim";
std::string readTestKey(AppContext& ctx);

class LinkTestRun {
public:
    // windowHandle: the main window's handle, passed with ACTION_INIT.
    LinkTestRun(DeskModule& module, FxApi& fx, std::function<int()> windowHandle);

    // The port of portText; a text that is not a number becomes "1".
    static std::int32_t portRule(std::string& portText);

    // entry 0 ACTION_INIT (with the window handle), 1..3 codes 2..4.
    void TestAction(int entry, const std::string& par);
    // The word read, or nullopt when nothing was read.
    std::optional<std::string> ReadMemoryTest(std::string& portText, const std::string& address, int space);
    void WriteMemoryTest(std::string& portText, const std::string& address, const std::string& data, int space);
    std::optional<std::string> ReadMemoryRTest(std::string& portText, const std::string& address, int space,
                                               const std::string& lengthText);
    void DumpTest(std::string& portText, int space, const std::string& address, std::string& lengthText,
                  const std::string& logFile, const std::string& dumpType);
    // fields: group, table, index, param, interval, value; a read puts
    // the value into fields[5]. action 0 read, 1 write.
    void MibTest(int action, std::array<std::string, 6>& fields, std::string& portText);
    // Switches the tester on (true) or off; off ends the program.
    void SwitchTester(bool on);
    // The packet test's result text, or nullopt when a box was refused.
    std::optional<std::string> PacketTest(const std::string& count, const std::string& size,
                                          const std::string& totalBits);
    std::string TestDecrypt(const std::string& text, const std::string& key);

private:
    bool addressAccepted(const std::string& address);

    DeskModule& m_module;
    FxApi& m_fx;
    std::function<int()> m_windowHandle;
};

}  // namespace qdesk
