/*
 * Runs the link test's single actions for the window. Each method checks the typed texts, picks
 * the port by portRule and calls one QuelbrinLink export through m_module.link, most of them
 * wrapped in requireLinkValue. TestAction, DumpTest and MibTest catch exceptions and turn them
 * into one prompter message; the others let them reach the caller. readTestKey stands apart,
 * reading the decipher key from the settings file.
 */
#include "UI/core/tools/LinkTestRun.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/IniLines.h"
#include "UI/core/base/NumberHelpers.h"
#include "UI/core/base/SettingsFile.h"
#include "UI/core/tools/TesterControl.h"
#include "UI/core/base/TextCipher.h"
#include "UI/core/vars/VarAccess.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace qdesk {

namespace {

// Room given to ReadMemory and ReadMIB for their text result: a string of 4096 spaces.
constexpr std::size_t kTextRoom = 4096;

// Uses tryToFloat, so a text such as "2.5" counts as numeric here.
bool numeric(const std::string& s) { return tryToFloat(s).ok(); }

// Needs exactly six characters, each from 'a' to 'z', so "Pogrim" and "pogri" fail.
bool isTestKey(const std::string& key) {
    if (key.size() != 6) {
        return false;
    }
    for (char c : key) {
        if (c < 'a' || c > 'z') {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string readTestKey(AppContext& ctx) {
    std::string bytes;
    const std::string path = ctx.programFile(kSettingsFileName);
    // A missing file, or a read that returns an error, gives the default key.
    if (!fileExists(path) || readFile(path, bytes)) {
        return kDefaultTestKey;
    }
    std::string key = kDefaultTestKey;
    for (const auto& line : splitIniLines(bytes)) {
        const IniLine l = parseIniLine(line);
        if (l.key == "TESTKEY") {
            // Each TESTKEY line overrides the one before. A malformed one resets the key to the
            // default even after a good one.
            key = isTestKey(l.value) ? l.value : std::string(kDefaultTestKey);
        }
    }
    return key;
}

LinkTestRun::LinkTestRun(DeskModule& module, FxApi& fx, std::function<int()> windowHandle)
    : m_module(module), m_fx(fx), m_windowHandle(std::move(windowHandle)) {}

// portText "3" gives 3 and is left alone. "com2" or "" gives 1, and portText becomes "1".
std::int32_t LinkTestRun::portRule(std::string& portText) {
    const auto port = tryToLong(portText);
    if (port.ok()) {
        return port.value;
    }
    portText.assign(1, '1');  // not = "1": g++ 12 at -O3 warns falsely (-Wrestrict) on that
    return 1;
}

bool LinkTestRun::addressAccepted(const std::string& address) {
    if (trimBlanks(address).empty()) {
        return false;
    }
    // Only a lower-case 'x' is looked for, anywhere in the text, so "0X10" passes.
    if (address.find('x') != std::string::npos) {
        m_module.ctx.prompter().message("Address don't need to write 0x");
        return false;
    }
    return true;
}

void LinkTestRun::TestAction(int entry, const std::string& par) {
    try {
        // A par that is not numeric is sent as 0, and entries outside 0 to 3 do nothing.
        const std::int32_t value = numeric(par) ? ToLong(par) : 0;
        if (entry >= 1 && entry <= 3) {
            requireLinkValue(m_module.link.QBAction(entry + 1, value));
        } else if (entry == 0) {
            // ACTION_INIT gets the window handle, or 0 when no handle function was given.
            requireLinkValue(m_module.link.QBAction(ACTION_INIT, m_windowHandle ? m_windowHandle() : 0));
        }
    } catch (const std::exception&) {
        m_module.ctx.prompter().message("Error run QBAction");
    }
}

std::optional<std::string> LinkTestRun::ReadMemoryTest(std::string& portText, const std::string& address,
                                                       int space) {
    if (!addressAccepted(address)) {
        return std::nullopt;
    }
    const std::int32_t port = portRule(portText);
    // The port is stored in settings before the read, so it is kept even when the read fails.
    m_module.ctx.settings().iPort = port;
    std::string value(kTextRoom, ' ');
    // Only a return of 1 counts as a read; any other value gives nullopt.
    if (requireLinkValue(m_module.link.ReadMemory(port, trimBlanks(address), value, space)) != 1) {
        return std::nullopt;
    }
    return value;
}

void LinkTestRun::WriteMemoryTest(std::string& portText, const std::string& address, const std::string& data,
                                  int space) {
    // The blank check runs before addressAccepted, so a blank address gets this message rather
    // than silence.
    if (trimBlanks(address).empty() || trimBlanks(data).empty()) {
        m_module.ctx.prompter().message("Addr & Data must have value");
        return;
    }
    if (!addressAccepted(address)) {
        return;
    }
    const std::int32_t port = portRule(portText);
    m_module.ctx.settings().iPort = port;
    // A return of 0 becomes a DeskError for the window, naming the address and the port.
    if (requireLinkValue(m_module.link.WriteMemory(port, trimBlanks(address), trimBlanks(data), space)) == 0) {
        throw DeskError(ErrorNumber::DeviceIo, "The box did not take the write at " + trimBlanks(address) +
                                                   " on port " + std::to_string(port) + "; the word is unchanged");
    }
}

std::optional<std::string> LinkTestRun::ReadMemoryRTest(std::string& portText, const std::string& address, int space,
                                                        const std::string& lengthText) {
    if (!addressAccepted(address)) {
        return std::nullopt;
    }
    const std::int32_t port = portRule(portText);
    m_module.ctx.settings().iPort = port;
    const auto length = tryToLong(lengthText);
    // A length that is not a number reads with length 1. Unlike DumpTest, lengthText is left as
    // typed.
    return ReadMemoryR(m_module, port, trimBlanks(address), space, length.ok() ? length.value : 1);
}

void LinkTestRun::DumpTest(std::string& portText, int space, const std::string& address, std::string& lengthText,
                           const std::string& logFile, const std::string& dumpType) {
    AppContext& ctx = m_module.ctx;
    try {
        const std::int32_t port = portRule(portText);
        auto length = tryToLong(lengthText);
        // A bad length becomes 1, and the box text is rewritten to match.
        if (!length.ok()) {
            length.value = 1;
            lengthText = "1";
        }
        if (logFile.empty()) {
            ctx.prompter().message("Please provide log filename");
            return;
        }
        // A bare name lands in the program folder, the current folder.
        std::string path = ctx.localPath(logFile);
        // A bare "dump.txt" becomes the program folder's dump.txt, while an absolute path is used
        // as given.
        if (std::filesystem::path(path).is_relative()) {
            path = ctx.programFile(path);
        }
        if (fileExists(path)) {
            const PromptAnswer a = ctx.prompter().message(
                "Filename=" + logFile + " exist,Continue will replace it\r\nAre you sure to continue", {},
                PromptButtons::YesNo);
            if (a != PromptAnswer::Yes) {
                return;
            }
            // The old file is removed only after a Yes. A failed removal throws into the handler
            // below.
            if (auto err = removeFile(path)) {
                throw *err;
            }
        }
        const auto type = tryToLong(dumpType);
        if (!type.ok()) {
            ctx.prompter().message("dumptype must be numeric");
            return;
        }
        ctx.prompter().message("Dumping.... Parameter: port=" + std::to_string(port) + ",Addr=" + address +
                               ", Len=" + std::to_string(length.value) + ",Filename=" + logFile +
                               ",dumptype=" + std::to_string(type.value));
        // Only a return of 1 counts as done. The dump type is passed on as the number typed.
        const int done = requireLinkValue(m_module.link.DumpMemory(port, space, address, length.value, path, type.value));
        // A refused dump is not a complete one.
        ctx.prompter().message(done == 1 ? "Dump Complete" : "Dump Failed");
    } catch (const std::exception& e) {
        // Any exception, DeskError or not, is shown by its number and description through
        // toDeskError.
        const DeskError err = toDeskError(e);
        ctx.prompter().message("ErrNum=" + std::to_string(err.number()) + " ErrDesc=" + err.description());
    }
}

void LinkTestRun::MibTest(int action, std::array<std::string, 6>& fields, std::string& portText) {
    AppContext& ctx = m_module.ctx;
    // Only group, table, index and param are checked here; interval and value are converted later.
    for (std::size_t i = 0; i < 4; ++i) {
        if (!numeric(fields[i])) {
            ctx.prompter().message("MIB data must be numeric");
            return;
        }
    }
    try {
        const std::int32_t group = ToLong(fields[0]);
        const std::int32_t table = ToLong(fields[1]);
        const std::int32_t index = ToLong(fields[2]);
        const std::int32_t param = ToLong(fields[3]);
        const std::int32_t interval = ToLong(fields[4]);
        const std::int32_t port = portRule(portText);
        ctx.settings().iPort = port;
        if (action == 0) {
            // fields[5] is cleared first, so a failed read leaves the box empty.
            fields[5].clear();
            std::string value(kTextRoom, ' ');
            const int r = requireLinkValue(m_module.link.ReadMIB(port, group, table, index, param, interval, value));
            // A refused read leaves no value to show; showing 0 would pass it off as one.
            const auto word = tryHexToLong(value);
            if (r != 1 || !word.ok()) {
                throw DeskError(ErrorNumber::TypeMismatch);
            }
            // The reply is parsed by tryHexToLong and shown in decimal.
            fields[5] = std::to_string(word.value);
        } else if (action == 1) {
            // A write needs a numeric value box, sent as upperHexText of its number. Actions other
            // than 0 and 1 do nothing.
            if (!numeric(fields[5])) {
                ctx.prompter().message("MIB value must be numeric");
                return;
            }
            // A refused write goes to the handler below, as a refused read does.
            if (requireLinkValue(m_module.link.WriteMIB(port, group, table, index, param,
                                                        upperHexText(ToLong(fields[5])))) == 0) {
                throw DeskError(ErrorNumber::DeviceIo);
            }
        }
    } catch (const std::exception&) {
        ctx.prompter().message("Errhnd: cmbMIBAction error");
    }
}

void LinkTestRun::SwitchTester(bool on) {
    SysSetting& s = m_module.ctx.settings();
    if (on) {
        // bTesterOn is recorded only after SetTrafficTester returns, so an exception leaves it as
        // it was.
        SetTrafficTester(m_module.ctx, m_fx, true);
        s.bTesterOn = true;
    } else {
        SetTrafficTester(m_module.ctx, m_fx, false);
        s.bTesterOn = false;
    }
}

std::optional<std::string> LinkTestRun::PacketTest(const std::string& count, const std::string& size,
                                                   const std::string& totalBits) {
    AppContext& ctx = m_module.ctx;
    bool ok = true;
    for (const std::string* box : {&count, &size, &totalBits}) {
        // IsHexNum is called before && ok, so every box is checked even after one fails.
        ok = IsHexNum(ctx, *box, 0) && ok;
    }
    const auto c = tryToLong(count);
    const auto sz = tryToLong(size);
    const auto bits = tryToLong(totalBits);
    if (!ok || !c.ok() || !sz.ok() || !bits.ok()) {
        ctx.prompter().message("Parameter must be numeric");
        return std::nullopt;
    }
    return RunPacketTest(ctx, m_fx, c.value, sz.value, bits.value, c.value);
}

std::string LinkTestRun::TestDecrypt(const std::string& text, const std::string& key) {
    // DecryptText takes the key before the text, the reverse of this method's order.
    return DecryptText(m_module.ctx.random(), key, text);
}

}  // namespace qdesk
