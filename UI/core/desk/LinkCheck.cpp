/*
 * Checks whether a modem line came up well by reading firmware variables by name and parsing them
 * as hexadecimal. CheckLink resets LinkState and reads the DIP word. It then runs runCheck, which
 * walks the terminal side, modem status, CRC counters, clock word and attainable rates, and stops
 * at the first step that cannot go on. Finally CheckLink appends the DIP line. The CRC counters
 * are compared with m.modemCount and then stored there, so a failure is reported only when a
 * counter grew since the previous call. CheckLineRate looks up limits for the current line rate in
 * a semicolon-separated table.
 */
#include "UI/core/desk/LinkCheck.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/core/vars/VarAccess.h"

#include <array>
#include <cstdio>
#include <optional>

namespace qdesk {
namespace {

struct DipRow {
    const char* word;
    const char* label;
};

constexpr std::array<DipRow, 16> kDipRows = {{
    {"180800", "CO_000"}, {"180000", "CO_001"}, {"080800", "CO_010"}, {"080000", "CO_011"},
    {"100800", "CO_100"}, {"100000", "CO_101"}, {"000800", "CO_110"}, {"000000", "CO_111"},
    {"1A0800", "CPE_000"}, {"1A0000", "CPE_001"}, {"0A0800", "CPE_010"}, {"0A0000", "CPE_011"},
    {"120800", "CPE_100"}, {"120000", "CPE_101"}, {"020800", "CPE_110"}, {"020000", "CPE_111"},
}};

// The ModemStatus value that lets the check pass the waiting stage; any other value stops it with
// a "Waiting showtime" message.
constexpr std::int32_t kShowtime = 0x0F;

std::string readVar(DeskModule& m, std::int32_t port, const std::string& name) {
    // Reads with offset 0 and format 2, passing no value to write.
    return AccessVarByName(m, port, true, name, "", 0, 2);
}

// The first six characters of the trimmed, upper-case read.
std::string readWord6(DeskModule& m, std::int32_t port, const std::string& name) {
    return toUpperAscii(std::string(trimBlanksAndTabs(readVar(m, port, name)).substr(0, 6)));
}

// Empty or non-hexadecimal text gives nullopt, which runCheck treats as a quiet stop rather than
// an error.
std::optional<std::int32_t> hexValue(const std::string& word) {
    if (word.empty()) {
        return std::nullopt;
    }
    const Converted<std::int32_t> v = tryHexToLong(word);
    if (!v.ok()) {
        return std::nullopt;
    }
    return v.value;
}

// The body of the check, without the DIP line; returns where it stopped.
void runCheck(DeskModule& m, const FwInfo& fwInfo, LinkState& state, std::int32_t port) {
    const std::optional<std::int32_t> terminal = hexValue(readWord6(m, port, "vdslTerminal"));
    if (!terminal) {
        return;
    }
    // Bit 0 of the terminal word marks the remote side. A version text at or above "030000" skips
    // the side test. For example, terminal 0x02 with version "020100" gives the "connect to CPE"
    // message.
    const bool remote = (*terminal & 1) != 0;
    if (!(fwInfo.strVer >= "030000" || remote)) {
        state.strMsg = "Please connect to CPE, currently it is connect to CO";
        return;
    }
    const std::optional<std::int32_t> modem = hexValue(readWord6(m, port, "ModemStatus"));
    if (!modem) {
        return;
    }
    if (*modem != kShowtime) {
        state.strMsg = "Waiting showtime,ModemStatus=" + std::to_string(*modem);
        return;
    }

    const std::optional<std::int32_t> ot = hexValue(readWord6(m, port, "vdslOtIntlvChanBadBlks"));
    if (!ot) {
        return;
    }
    // A counter above the stored value means new bad blocks. The stored value is updated even on
    // failure, so the next call compares against this reading. The OT counter is stored before the
    // RT read, so a failed RT read still refreshes it.
    if (*ot > m.modemCount.iOtBadBlks) {
        state.iState = kLinkFail;
        state.strMsg = "CO have CRC";
    }
    m.modemCount.iOtBadBlks = *ot;
    const std::optional<std::int32_t> rt = hexValue(readWord6(m, port, "vdslRtIntlvChanBadBlks"));
    if (!rt) {
        return;
    }
    if (*rt > m.modemCount.iRtBadBlks) {
        state.iState = kLinkFail;
        state.strMsg = "CPE have CRC";
    }
    m.modemCount.iRtBadBlks = *rt;
    if (state.iState == kLinkFail) {
        return;
    }

    // Three variable names are tried in turn, and the first non-empty trimmed read is used.
    std::string vcxo(trimBlanksAndTabs(readVar(m, port, "vdslVcxoValue")));
    if (vcxo.empty()) {
        vcxo = std::string(trimBlanksAndTabs(readVar(m, port, "VcxoValue")));
    }
    if (vcxo.empty()) {
        vcxo = std::string(trimBlanksAndTabs(readVar(m, port, "vdslCorvaneRtVcxo")));
    }
    vcxo = toUpperAscii(vcxo.substr(0, 6));
    if (vcxo == "000000") {
        state.strMsg = "Receving CPE clock setting, VCXO=" + vcxo;
        return;
    }
    // The comparison is text-wise on the upper-cased first six characters. For example, "9FFFFF"
    // passes, while "A00001" and "3FFFFF" fail.
    if (vcxo < "400000" || vcxo > "A00000") {
        state.iState = kLinkFail;
        state.strMsg = "Clock check fail, VCXO=" + vcxo;
        return;
    }

    const std::optional<std::int32_t> otRate = hexValue(readWord6(m, port, "vdslOtPhysCurrAttainableRate"));
    // The RT rate is read only when the OT rate was readable.
    const std::optional<std::int32_t> rtRate =
        otRate ? hexValue(readWord6(m, port, "vdslRtPhysCurrAttainableRate")) : std::nullopt;
    if (!otRate || !rtRate) {
        return;
    }
    const SysSetting& s = m.ctx.settings();
    // A zero or negative rate leaves the state at checking. Upstream may equal iSpecUs, but
    // downstream must exceed iSpecDs. With specs 1000 and 2000, OT 1000 with RT 2001 passes, and
    // RT 2000 fails.
    if (*otRate <= 0 || *rtRate <= 0) {
        state.strMsg = "Receving remote linerate";
    } else if (*otRate >= s.iSpecUs && *rtRate > s.iSpecDs) {
        // Upstream passes at its limit, downstream only above it.
        state.iState = kLinkPass;
        state.strMsg = "PASS\r\nUS_Rate=" + std::to_string(*otRate) + "\r\nDS_Rate=" + std::to_string(*rtRate) +
                       "\r\nVCXO=" + vcxo;
    } else {
        state.iState = kLinkFail;
        state.strMsg = "Rate too low,OT=" + std::to_string(*otRate) + ",RT=" + std::to_string(*rtRate);
    }
}

std::string sixDigits(std::int64_t v) {
    char text[32];
    // The absolute value is padded to six digits with a minus in front: -42 gives "-000042". Wider
    // values keep all their digits, so 1234567 gives "1234567".
    std::snprintf(text, sizeof text, v < 0 ? "-%06lld" : "%06lld", static_cast<long long>(v < 0 ? -v : v));
    return text;
}

std::string trimmedField(const std::string& item, int n) {
    return std::string(trimBlanksAndTabs(GetField(item, ":", n)));
}

bool sameNoCase(const std::string& a, const std::string& b) {
    return toUpperAscii(a) == toUpperAscii(b);
}

}  // namespace

// A linear search of the sixteen rows with the upper-cased word. The caller's text comes back
// unchanged when no row matches.
std::string DipLabel(const std::string& word) {
    const std::string w = toUpperAscii(word);
    for (const DipRow& row : kDipRows) {
        if (w == row.word) {
            return row.label;
        }
    }
    return word;
}

void CheckLink(DeskModule& m, const FwInfo& fwInfo, LinkState& state, std::int32_t port) {
    // With iChip 1 the state and its message are left exactly as they were.
    if (m.ctx.settings().iChip == 1) {
        return;
    }
    state.iState = kLinkChecking;
    state.strMsg.clear();
    // The DIP line is built before runCheck, so every early return in it still gets the line
    // appended.
    const std::string dip(trimBlanksAndTabs(readVar(m, port, "DipSettings")).substr(0, 6));
    const std::string dipLine = "DipSetting=" + dip + "," + DipLabel(dip);
    runCheck(m, fwInfo, state, port);
    state.strMsg += "\r\n" + dipLine;
}

std::string CheckLineRate(DeskModule& m, std::int32_t port, const std::string& table, bool bNoise,
                          std::int32_t distance) {
    // Empty terminal text returns the message. Non-empty text that is not hexadecimal throws
    // through valueOrThrow.
    const std::string terminalText(trimBlanksAndTabs(readVar(m, port, "vdslTerminal")));
    if (terminalText.empty()) {
        return "LineRate check have problem: access memory fail";
    }
    const std::int32_t terminal = valueOrThrow(tryHexToLong(terminalText));
    const bool remote = (terminal & 1) != 0;
    const std::string side = remote ? "rt" : "ot";
    const std::string rateText(trimBlanksAndTabs(
        readVar(m, port, remote ? "vdslRtPhysCurrLineRate" : "vdslOtPhysCurrLineRate")));
    if (rateText.empty()) {
        throw DeskError(ErrorNumber::TypeMismatch);
    }
    const std::int32_t rate = valueOrThrow(tryHexToLong(rateText));
    const std::string noise = bNoise ? "1" : "0";
    const std::string distanceText = std::to_string(distance);
    const std::string key = side + ":" + noise + ":" + distanceText;

    std::int32_t lower = 0;
    std::int32_t upper = 0;
    // The loop stops at the first empty item, so rows after ";;" are never reached. Side compares
    // without case; noise and distance compare as exact trimmed text. The limit fields are passed
    // to ToLong untrimmed.
    for (const std::string& item : SplitToArray(table, ";")) {
        if (item.empty()) {
            break;
        }
        if (sameNoCase(trimmedField(item, 1), side) && trimmedField(item, 2) == noise &&
            trimmedField(item, 3) == distanceText) {
            lower = ToLong(GetField(item, ":", 4));
            upper = ToLong(GetField(item, ":", 5));
            break;
        }
    }
    // Both limits are exclusive, so a rate equal to either one fails. With no matching row both
    // limits stay 0 and every rate fails. For example, key "rt:1:1000" matches the row
    // "RT:1:1000:10000:40000", and rate 30000 passes.
    const bool pass = lower < rate && rate < upper;
    return std::string(pass ? "Pass: Cond=" : "Fail: Cond=") + toUpperAscii(key) + ",line rate= " +
           sixDigits(rate) + ", Upper limit=" + sixDigits(upper) + ", Lower limit=" + sixDigits(lower);
}

}  // namespace qdesk
