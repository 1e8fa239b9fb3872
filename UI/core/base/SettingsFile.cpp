/*
 * Reads and writes the settings file. LoadIni resets the settings to the reader's defaults, clears
 * the path and COM mappings, then feeds each parsed line to applyLine, which tries the flag keys,
 * the number table with its special keys, the text keys and last the host's keys, and fills in any
 * map path left empty. A value that is no number throws DeskError through fail() with the line
 * number and key; a value out of range is only traced. The writer builds the owned lines from
 * SysSetting in a fixed order, copies every other line of the old file after them and saves
 * through the atomic writer.
 */
#include "UI/core/base/SettingsFile.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/base/IniLines.h"
#include "platform/TraceSink.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace qdesk {
namespace {

// int64 max marks a missing bound: the fields are 32-bit, so a real bound never takes this value,
// and -kAny marks no lower bound.
constexpr std::int64_t kAny = std::numeric_limits<std::int64_t>::max();

// field is a pointer to member, so one table row both matches the key and names the SysSetting
// field that receives the value.
struct NumberKey {
    std::string_view key;
    std::int32_t SysSetting::*field;
    std::int64_t min;  // -kAny: no lower bound
    std::int64_t max;  // kAny: no upper bound
};

// Number keys that go straight into a field. USB_CLOCK, PORTS and the rate
// arrays have rules of their own.
constexpr NumberKey kNumberKeys[] = {
    {"COMMVER", &SysSetting::iCommVer, -kAny, kAny},
    {"PORT", &SysSetting::iIPPort, 0, 65535},
    {"LINESIMPORT", &SysSetting::iLineSimPort, 0, 256},
    {"NG_PORT", &SysSetting::iNGPort, 0, 65535},
    {"DISPLAYFORMAT", &SysSetting::iDisplayFormat, -kAny, kAny},
    {"MDI_LEFT", &SysSetting::iMdiLeft, -kAny, kAny},
    {"MDI_TOP", &SysSetting::iMdiTop, -kAny, kAny},
    {"MDI_WIDTH", &SysSetting::iMdiWidth, -kAny, kAny},
    {"MDI_HEIGHT", &SysSetting::iMdiHeight, -kAny, kAny},
    {"CLIENT_LEFT", &SysSetting::iClientLeft, -kAny, kAny},
    {"CLIENT_TOP", &SysSetting::iClientTop, -kAny, kAny},
    {"CLIENT_WIDTH", &SysSetting::iClientWidth, -kAny, kAny},
    {"CLIENT_HEIGHT", &SysSetting::iClientHeight, -kAny, kAny},
    {"FS_DELAY", &SysSetting::iFsDelay, -kAny, kAny},
    {"SLICE_CURRENT", &SysSetting::iSliceCurrent, -kAny, kAny},
    {"VARDISP", &SysSetting::iVarDisp, -kAny, kAny},
    {"IC", &SysSetting::iChip, -kAny, kAny},
    {"SOCSIZE", &SysSetting::iSocSize, 1, kAny},
};

// number counts every line splitIniLines returns, from 1, and key is that line's parsed key; both
// serve only the messages.
struct LineContext {
    int number = 0;
    std::string key;
};

[[noreturn]] void fail(ErrorNumber number, const LineContext& where) {
    throw DeskError(number, errorDescription(number) + " in " + kSettingsFileName + " line " +
                                std::to_string(where.number) + " (" + where.key + ")");
}

std::int32_t numberValue(const std::string& value, const LineContext& where) {
    const auto r = tryToLong(value);
    if (!r.ok()) {
        fail(r.error, where);
    }
    return r.value;
}

// Any number that is not zero is true, so "0.5" or "-1" sets the flag and "0" clears it; text that
// is no number throws.
bool flagValue(const std::string& value, const LineContext& where) {
    const auto r = tryToFloat(value);
    if (!r.ok()) {
        fail(r.error, where);
    }
    return r.value != 0.0;
}

// Stores v unless it is outside [min, max]; a value outside is traced.
void storeInRange(std::int32_t& field, std::int32_t v, std::int64_t min, std::int64_t max,
                  const LineContext& where) {
    // With PORT=70000 the check against 65535 fails, a warning is traced and the field keeps its
    // earlier value.
    if ((min != -kAny && v < min) || (max != kAny && v > max)) {
        qplat::trace(qplat::TraceLevel::Warn, std::string(kSettingsFileName) + " line " +
                                                  std::to_string(where.number) + ": " + where.key +
                                                  " out of range, kept " + std::to_string(field));
        return;
    }
    field = v;
}

// RATE_US1 .. RATE_MSG5: the element (0 to 4) for a key with that prefix.
std::optional<std::size_t> rateElement(const std::string& key, std::string_view prefix) {
    // The key must be the prefix plus exactly one digit from 1 to kRateSpecs: "RATE_US3" gives
    // element 2, while "RATE_US0" or "RATE_US12" match nothing.
    if (key.size() != prefix.size() + 1 || key.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    const char d = key.back();
    if (d < '1' || d > '0' + SysSetting::kRateSpecs) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(d - '1');
}

// Exactly eight characters, each from 'a' to 'z'; anything else, upper case included, is refused.
bool isCipherKey(const std::string& v) {
    if (v.size() != 8) {
        return false;
    }
    for (char c : v) {
        if (c < 'a' || c > 'z') {
            return false;
        }
    }
    return true;
}

// Table keys go through their range checks, while the rate arrays take any 32-bit value. Returns
// false only for a key none of these knows, so the caller tries the text keys next.
bool applyNumberKey(SysSetting& s, const IniLine& l, const LineContext& where) {
    for (const auto& k : kNumberKeys) {
        if (l.key == k.key) {
            storeInRange(s.*k.field, numberValue(l.value, where), k.min, k.max, where);
            return true;
        }
    }
    if (auto e = rateElement(l.key, "RATE_US")) {
        s.iRateUs[*e] = numberValue(l.value, where);
    } else if (auto e = rateElement(l.key, "RATE_DS")) {
        s.iRateDs[*e] = numberValue(l.value, where);
    } else if (l.key == "USB_CLOCK") {
        const std::int32_t v = numberValue(l.value, where);
        // 0 stands for a clock of 10; a negative value is traced and the old clock kept.
        storeInRange(s.iUsbClock, v == 0 ? 10 : v, 1, kAny, where);
    } else if (l.key == "PORTS") {
        const std::int32_t n = numberValue(l.value, where);
        // A count above kMaxPorts throws before anything is stored, since the loop below indexes
        // iPortEnable by port number.
        if (n > SysSetting::kMaxPorts) {
            fail(ErrorNumber::SubscriptOutOfRange, where);
        }
        storeInRange(s.iPorts, n, 0, kAny, where);
        // Ports 1 to n are enabled by index, so PORTS=4 sets iPortEnable[1] to [4]; a negative n
        // enables none, and enables above n are not cleared here.
        for (std::int32_t p = 1; p <= n; ++p) {
            s.iPortEnable[static_cast<std::size_t>(p)] = 1;
        }
    } else {
        return false;
    }
    return true;
}

bool applyTextKey(SysSetting& s, const IniLine& l) {
    // MAP1 and MAP2 each store their path and also pick the map in use, so whichever of the two
    // lines comes later in the file decides bUseMap1.
    if (l.key == "MAP1") {
        s.strMap1 = l.value;
        s.bUseMap1 = true;
    } else if (l.key == "MAP2") {
        s.strMap2 = l.value;
        s.bUseMap1 = false;
    } else if (l.key == "TOOLS") {
        s.strToolsDir = l.value;
    } else if (l.key == "FWDIR") {
        s.strFwDir = l.value;
    } else if (l.key == "IP") {
        s.strIP = l.value;
    } else if (l.key == "USB") {
        s.strUsbSerial = l.value;
    } else if (l.key == "NG_IP") {
        s.strNGIP = l.value;
    } else if (l.key == "ADAMUSB") {
        s.strAdamPort = l.value;
    } else if (auto e = rateElement(l.key, "RATE_MSG")) {
        s.strRateMsg[*e] = l.value;
    } else if (l.key == "SHOWLOG") {
        // Only the exact text "1" turns these on; unlike VARTYPE, "2" or "1.0" leaves them off.
        s.bShowLog = l.value == "1";
    } else if (l.key == "STANDARD") {
        s.bStandard = l.value == "1";
    } else {
        return false;
    }
    return true;
}

// The host's own keys: COM<n>, NUMERICTOOL, DRIVEROOT, DRIVE_<letter>, CIPHERKEY.
bool applyHostKey(AppContext& ctx, const IniLine& l, const LineContext& where) {
    // A device line needs a positive port from portNumber() and a key that begins with COM.
    if (const int port = qplat::ComNameMapper::portNumber(l.key); port > 0 && l.key.rfind("COM", 0) == 0) {
        ctx.comNames().setDevice(port, l.value);
    } else if (l.key == "NUMERICTOOL") {
        // A file passed from bench to bench must not choose a program to run.
        ctx.settings().strIgnoredNumericTool = l.value;
    } else if (l.key == "DRIVEROOT") {
        ctx.paths().setDefaultRoot(l.value);
    } else if (l.key.size() == 7 && l.key.rfind("DRIVE_", 0) == 0) {
        ctx.paths().setDriveRoot(l.key[6], l.value);
    } else if (l.key == "CIPHERKEY") {
        if (isCipherKey(l.value)) {
            ctx.settings().strCipherKey = l.value;
        } else {
            qplat::trace(qplat::TraceLevel::Warn, std::string(kSettingsFileName) + " line " +
                                                      std::to_string(where.number) +
                                                      ": CIPHERKEY is not eight lower-case letters, kept");
        }
    } else {
        return false;
    }
    return true;
}

// VARTYPE and VDSL2 are checked first because they are read as flags, not numbers; a key nobody
// knows falls through all three helpers and the line is skipped.
void applyLine(AppContext& ctx, const IniLine& l, const LineContext& where) {
    SysSetting& s = ctx.settings();
    if (l.key == "VARTYPE") {
        s.bEncrypt = flagValue(l.value, where);
    } else if (l.key == "VDSL2") {
        s.bMIB2 = flagValue(l.value, where);
    } else if (!applyNumberKey(s, l, where) && !applyTextKey(s, l)) {
        applyHostKey(ctx, l, where);
    }
}

}  // namespace

// A missing file returns before anything is reset, so the start values stay; otherwise defaults,
// drive roots and COM names are reset first, so only what the file holds applies.
void LoadIni(AppContext& ctx) {
    const std::string path = ctx.programFile(kSettingsFileName);
    if (!fileExists(path)) {
        return;
    }
    SysSetting& s = ctx.settings();
    setIniDefaults(s, ctx.programFolder());
    ctx.paths().reset();
    ctx.comNames().clear();
    std::string text;
    if (auto err = readFile(path, text)) {
        throw *err;
    }
    LineContext where;
    for (std::string_view raw : splitIniLines(text)) {
        ++where.number;
        const IniLine line = parseIniLine(raw);
        where.key = line.key;
        applyLine(ctx, line, where);
    }
    // Empty maps are filled only after every line is read, since VARTYPE may follow the map lines;
    // with VARTYPE=1 and no MAP1, MAP1 becomes the program file vars_ot.ic.
    const char* const mapSuffix1 = s.bEncrypt ? "vars_ot.ic" : "globalsg_ot.lst";
    const char* const mapSuffix2 = s.bEncrypt ? "vars_rt.ic" : "globalsg_rt.lst";
    if (s.strMap1.empty()) {
        s.strMap1 = ctx.programFile(mapSuffix1);
    }
    if (s.strMap2.empty()) {
        s.strMap2 = ctx.programFile(mapSuffix2);
    }
}

// The writer: the keys it owns in their fixed order, then the file's other
// lines as they were.

namespace {

using KeyValue = std::pair<std::string, std::string>;

std::string flag(bool b) {
    return b ? "1" : "0";
}

// Numbers are written with to_string and flags as 1 or 0, so LoadIni reads back what is written;
// keys such as TOOLS, NG_PORT or LINESIMPORT never appear here.
std::vector<KeyValue> ownedLines(const SysSetting& s) {
    std::vector<KeyValue> out = {
        {"COMMVER", std::to_string(s.iCommVer)},
        {"DISPLAYFORMAT", std::to_string(s.iDisplayFormat)},
    };
    // The map in use goes last, so reading the file back selects it again.
    if (s.bUseMap1) {
        out.insert(out.end(), {{"MAP2", s.strMap2}, {"MAP1", s.strMap1}});
    } else {
        out.insert(out.end(), {{"MAP1", s.strMap1}, {"MAP2", s.strMap2}});
    }
    out.insert(out.end(), {
                              {"VARTYPE", flag(s.bEncrypt)},
                              {"VDSL2", flag(s.bMIB2)},
                              {"MDI_LEFT", std::to_string(s.iMdiLeft)},
                              {"MDI_TOP", std::to_string(s.iMdiTop)},
                              {"MDI_WIDTH", std::to_string(s.iMdiWidth)},
                              {"MDI_HEIGHT", std::to_string(s.iMdiHeight)},
                              {"CLIENT_LEFT", std::to_string(s.iClientLeft)},
                              {"CLIENT_TOP", std::to_string(s.iClientTop)},
                              {"CLIENT_WIDTH", std::to_string(s.iClientWidth)},
                              {"CLIENT_HEIGHT", std::to_string(s.iClientHeight)},
                              {"USB_CLOCK", std::to_string(s.iUsbClock)},
                              {"FS_DELAY", std::to_string(s.iFsDelay)},
                              {"SLICE_CURRENT", std::to_string(s.iSliceCurrent)},
                          });
    for (std::size_t e = 0; e < SysSetting::kRateSpecs; ++e) {
        const std::string n = std::to_string(e + 1);
        out.insert(out.end(), {{"RATE_US" + n, std::to_string(s.iRateUs[e])},
                               {"RATE_DS" + n, std::to_string(s.iRateDs[e])},
                               {"RATE_MSG" + n, s.strRateMsg[e]}});
    }
    out.insert(out.end(), {
                              {"FWDIR", s.strFwDir},
                              {"PORTS", std::to_string(s.iPorts)},
                              {"VARDISP", std::to_string(s.iVarDisp)},
                              {"IC", std::to_string(s.iChip)},
                              {"SOCSIZE", std::to_string(s.iSocSize)},
                              {"SHOWLOG", flag(s.bShowLog)},
                              {"STANDARD", flag(s.bStandard)},
                          });
    // Any COMMVER other than 10 or 30 writes no transport key at all.
    if (s.iCommVer == 10) {
        out.emplace_back("USB", s.strUsbSerial);
    } else if (s.iCommVer == 30) {
        out.insert(out.end(), {{"IP", s.strIP}, {"PORT", std::to_string(s.iIPPort)}});
    }
    return out;
}

// Every key the writer decides on, whether it writes it this time or not.
const std::set<std::string>& ownedKeys() {
    // Built once from one USB and one TCP setting, so USB, IP and PORT are all owned even when the
    // current COMMVER writes none of them; an old line with those keys is then dropped rather than
    // copied.
    static const std::set<std::string> keys = [] {
        SysSetting usb;
        usb.iCommVer = 10;
        SysSetting tcp;
        tcp.iCommVer = 30;
        std::set<std::string> k;
        for (const auto& s : {usb, tcp}) {
            for (const auto& [key, value] : ownedLines(s)) {
                k.insert(key);
            }
        }
        return k;
    }();
    return keys;
}

}  // namespace

// For old text "TOOLS=x\r\nCOMMVER=10\r\n" the result is the owned lines followed by TOOLS=x; the
// old COMMVER line is dropped because it is owned, and blank lines are dropped too.
std::string SettingsText(const SysSetting& s, const std::string& existingText) {
    std::string out;
    for (const auto& [key, value] : ownedLines(s)) {
        out += key;
        out += '=';
        out += value;
        out += "\r\n";
    }
    for (std::string_view line : splitIniLines(existingText)) {
        if (trimIniBlanks(line).empty() || ownedKeys().count(parseIniLine(line).key) != 0) {
            continue;
        }
        out += line;
        out += "\r\n";
    }
    return out;
}

FileError SaveIni(AppContext& ctx, const AtomicWriteHooks* hooks) {
    const std::string path = ctx.programFile(kSettingsFileName);
    std::string existing;
    // Without an old file existing stays empty, so only the owned lines are written.
    if (fileExists(path)) {
        if (auto err = readFile(path, existing)) {
            qplat::trace(qplat::TraceLevel::Error, std::string(kSettingsFileName) +
                                                       " not saved: the old file cannot be read (" +
                                                       err->description() + ")");
            return err;
        }
    }
    auto err = writeFileAtomically(path, SettingsText(ctx.settings(), existing), hooks);
    if (err) {
        qplat::trace(qplat::TraceLevel::Error,
                     std::string(kSettingsFileName) + " not saved: " + err->description());
    }
    return err;
}

}  // namespace qdesk
