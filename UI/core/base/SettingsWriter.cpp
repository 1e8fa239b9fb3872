/*
 * Builds the text of the settings file from SysSetting and saves it. ownedLines() lists the owned
 * keys in a fixed order, ownedKeys() collects every key the writer could own, and SettingsText()
 * writes the owned lines first, then each non-blank line of the old text whose key is not owned.
 * SaveIni() reads the old file, if there is one, and hands the text to writeFileAtomically(),
 * tracing any failure.
 */
#include "UI/core/base/SettingsFile.h"

#include "UI/core/base/IniLines.h"
#include "platform/TraceSink.h"

#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace qdesk {
namespace {

using KeyValue = std::pair<std::string, std::string>;

std::string flag(bool b) {
    return b ? "1" : "0";
}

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
    // Rate keys go out element by element: RATE_US1, RATE_DS1, RATE_MSG1, then element 2, up to
    // kRateSpecs.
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
    // COMMVER 10 adds USB, 30 adds IP and PORT, and any other value adds neither.
    if (s.iCommVer == 10) {
        out.emplace_back("USB", s.strUsbSerial);
    } else if (s.iCommVer == 30) {
        out.insert(out.end(), {{"IP", s.strIP}, {"PORT", std::to_string(s.iIPPort)}});
    }
    return out;
}

// Every key the writer decides on, whether it writes it this time or not.
const std::set<std::string>& ownedKeys() {
    // Taking keys from a USB and a TCP setting covers both transports, so a PORT line left from an
    // earlier TCP setup is not copied back under COMMVER 10.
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

std::string SettingsText(const SysSetting& s, const std::string& existingText) {
    std::string out;
    // Each line, owned or copied, is followed by CR LF.
    for (const auto& [key, value] : ownedLines(s)) {
        out += key;
        out += '=';
        out += value;
        out += "\r\n";
    }
    for (std::string_view line : splitIniLines(existingText)) {
        // Blank lines are not copied, and a line is dropped when its parsed key is owned, whatever
        // value it carries.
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
    // Without an old file only the owned lines are written; an old file that cannot be read stops
    // the save before anything is written.
    if (fileExists(path)) {
        if (auto err = readFile(path, existing)) {
            qplat::trace(qplat::TraceLevel::Error, std::string(kSettingsFileName) +
                                                       " not saved: the old file cannot be read (" +
                                                       err->description() + ")");
            return err;
        }
    }
    // A failed write is traced and returned; a result that tests false means the save went
    // through.
    auto err = writeFileAtomically(path, SettingsText(ctx.settings(), existing), hooks);
    if (err) {
        qplat::trace(qplat::TraceLevel::Error,
                     std::string(kSettingsFileName) + " not saved: " + err->description());
    }
    return err;
}

}  // namespace qdesk
