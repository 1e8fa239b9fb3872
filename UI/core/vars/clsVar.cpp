/*
 * Implements clsVar's value history and memory reads. Each history entry is a tick plus a packed
 * 32-bit word. A text of six upper-case hex digits is stored as its 24-bit value; any other text
 * goes into the odd list, and the word holds kOddBit with its index there. The top bit marks an
 * entry the connection report has handled. m_lastPacked mirrors the last entry without that bit,
 * so AddValue can skip an unchanged value without touching the vectors. dropOldestHalf renumbers
 * the odd list. GetCurrentValue and GetValueAry read words through LinkApi.
 */
#include "UI/core/vars/clsVar.h"

#include "UI/core/base/Conversions.h"

namespace qdesk {
namespace {

// Lower-case digits give -1 on purpose: "00ff0a" then goes to the odd list, so the stored text
// comes back exactly as it was read.
int upperHexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The word of a text of exactly six upper-case hex digits, or -1.
std::int64_t sixDigitWord(const std::string& s) {
    if (s.size() != 6) {
        return -1;
    }
    std::int64_t v = 0;
    for (char c : s) {
        const int d = upperHexDigit(c);
        if (d < 0) {
            return -1;
        }
        // At most six digits, so the value fits in 24 bits and never reaches kOddBit or
        // kReportedBit.
        v = (v << 4) | d;
    }
    return v;
}

}  // namespace

// A map load makes one clsVar per variable; see m_lastPacked for what eight
// bytes more did to it (bench_uicore_mapload measures it).
static_assert(sizeof(clsVar) <= 240, "at 248 bytes every map load was five times slower");

int memSpaceOf(const std::string& memtype) {
    if (memtype == "X" || memtype == "L") {
        return 0x40;
    }
    if (memtype == "Y") {
        return 0x80;
    }
    return 0x00;
}

void clsVar::checkIndex(std::int32_t iPos) const {
    if (iPos < 0 || iPos >= iHisCount()) {
        throw DeskError(ErrorNumber::SubscriptOutOfRange);
    }
}

std::string clsVar::valueText(std::uint32_t packed) const {
    if ((packed & kOddBit) != 0) {
        return m_his->odd[packed & kPayload];
    }
    // Only exact six-digit upper-case texts were packed as numbers, so this rebuilds the same
    // text: 0x1A gives "00001A".
    return upperHexText(packed & 0xFFFFFFu, 6);
}

std::uint32_t clsVar::pack(const std::string& value) {
    const std::int64_t w = sixDigitWord(value);
    if (w >= 0) {
        return static_cast<std::uint32_t>(w);
    }
    m_his->odd.push_back(value);
    return kOddBit | static_cast<std::uint32_t>(m_his->odd.size() - 1);
}

HisEntry clsVar::hisEntry(std::int32_t iPos) const {
    checkIndex(iPos);
    const std::uint32_t p = m_his->values[static_cast<std::size_t>(iPos)];
    return HisEntry{m_his->ticks[static_cast<std::size_t>(iPos)], valueText(p), (p & kReportedBit) != 0};
}

std::string clsVar::GetHisValue(std::int32_t iPos) const {
    checkIndex(iPos);
    return valueText(m_his->values[static_cast<std::size_t>(iPos)]);
}

std::uint32_t clsVar::hisNumber(std::int32_t iPos) const {
    checkIndex(iPos);
    const std::uint32_t p = m_his->values[static_cast<std::size_t>(iPos)];
    if ((p & kOddBit) == 0) {
        return p & 0xFFFFFFu;
    }
    // An odd text is parsed as hex here; one that is not hex throws.
    return static_cast<std::uint32_t>(valueOrThrow(tryHexToLong(valueText(p))));
}

void clsVar::setHisCheckd() {
    if (iHisCount() > 0) {
        // Only the newest entry carries the mark, which is all getHisCheckd looks at.
        m_his->values.back() |= kReportedBit;
    }
}

bool clsVar::getHisCheckd() const {
    return iHisCount() > 0 && (m_his->values.back() & kReportedBit) != 0;
}

std::uint32_t clsVar::lastHisNumber() const {
    // Fast path that avoids the vectors; an odd last entry falls back to parsing its text.
    if (m_his && m_lastPacked != kNoEntry && (m_lastPacked & kOddBit) == 0) {
        return m_lastPacked & 0xFFFFFFu;
    }
    return hisNumber(iHisCount() - 1);
}

void clsVar::ClearHis() {
    m_his.reset();
    m_lastPacked = kNoEntry;
}

void clsVar::AddValue(std::int64_t iTick, const std::string& strValue) {
    if (m_his && m_lastPacked != kNoEntry) {
        const std::uint32_t last = m_lastPacked;
        const std::int64_t w = sixDigitWord(strValue);
        // For a packed number, comparing words is enough. For an odd entry, w < 0 is also
        // required, because a six-digit upper-case text would have been packed rather than kept as
        // odd text.
        const bool same = (last & kOddBit) == 0 ? w == static_cast<std::int64_t>(last)
                                                : w < 0 && valueText(last) == strValue;
        if (same) {
            return;
        }
    }
    if (!m_his) {
        m_his = std::make_unique<History>();
    } else if (m_his->ticks.size() >= static_cast<std::size_t>(kMaxHisCount)) {
        // At 8192 entries the older 4096 are dropped, so the next push leaves 4097.
        dropOldestHalf();
    }
    // Packing comes after the drop, because the drop renumbers the odd list and a new index taken
    // earlier would be stale.
    const std::uint32_t packed = pack(strValue);
    m_his->ticks.push_back(iTick);
    m_his->values.push_back(packed);
    m_lastPacked = packed;
}

void clsVar::dropOldestHalf() {
    // Half at a time, so the cost per added entry stays constant.
    History& h = *m_his;
    const auto drop = static_cast<std::ptrdiff_t>(h.ticks.size() / 2);
    h.ticks.erase(h.ticks.begin(), h.ticks.begin() + drop);
    h.values.erase(h.values.begin(), h.values.begin() + drop);
    if (!h.odd.empty()) {
        // The odd texts still named, numbered afresh.
        std::vector<std::string> kept;
        for (std::uint32_t& v : h.values) {
            if ((v & kOddBit) != 0) {
                kept.push_back(std::move(h.odd[v & kPayload]));
                // The reported bit is kept, and the index is replaced by the text's position in
                // the compacted list.
                v = (v & kReportedBit) | kOddBit | static_cast<std::uint32_t>(kept.size() - 1);
            }
        }
        h.odd = std::move(kept);
    }
    // Refreshed because the last entry's odd index may have changed. values is never empty here,
    // since at least half of 8192 entries remain.
    m_lastPacked = h.values.back() & ~kReportedBit;
}

// Codes: 0 no report, 3 a single entry, 4 any change when rptType is 2, 1 bit iPos rose, 2 it
// fell. Example: prev "000001", last "000003", iPos 1 gives 1.
std::int32_t clsVar::hisCheck(std::int32_t iPos) const {
    const std::int32_t n = iHisCount();
    if (n == 0) {
        return 0;
    }
    if (n == 1) {
        return 3;
    }
    if (getHisCheckd()) {
        return 0;
    }
    const std::string lastText = GetHisValue(n - 1);
    const std::string prevText = GetHisValue(n - 2);
    if (lastText == prevText) {
        return 0;
    }
    if (rptType == 2) {
        return 4;
    }
    if (rptType != 1) {
        return 0;
    }
    // Keeps the shift below within the width of a 32-bit word.
    if (iPos < 0 || iPos > 31) {
        return 0;
    }
    const auto last = tryHexToLong(lastText);
    const auto prev = tryHexToLong(prevText);
    if (!last.ok() || !prev.ok()) {
        return 0;
    }
    const std::uint32_t bit = 1u << iPos;
    const bool now = (static_cast<std::uint32_t>(last.value) & bit) != 0;
    const bool before = (static_cast<std::uint32_t>(prev.value) & bit) != 0;
    if (now && !before) {
        return 1;
    }
    if (!now && before) {
        return 2;
    }
    return 0;
}

void clsVar::SetState(std::int32_t iPos, const std::string& strState) {
    if (iPos < 0 || iPos >= kStateCount) {
        throw DeskError(ErrorNumber::SubscriptOutOfRange);
    }
    if (!m_states) {
        m_states = std::make_unique<std::array<std::string, kStateCount>>();
    }
    (*m_states)[static_cast<std::size_t>(iPos)] = strState;
}

std::string clsVar::GetState(std::int32_t iPos) const {
    if (iPos < 0 || iPos >= kStateCount) {
        throw DeskError(ErrorNumber::SubscriptOutOfRange);
    }
    return m_states ? (*m_states)[static_cast<std::size_t>(iPos)] : std::string();
}

std::string clsVar::GetVarInfo() const {
    std::string s = "Name:" + name + "\r\nType=" + memtype + "\r\nADDR:" + addr + "\r\nSize=" + std::to_string(memsize);
    if (!memo.empty()) {
        s += "\r\nmemo=" + memo;
    }
    if (!strGroupMemo.empty()) {
        s += "\r\ngrpmemo=" + strGroupMemo;
    }
    if (portID > 0) {
        s += "\r\nportid=" + std::to_string(portID);
    }
    return s;
}

std::int32_t clsVar::effectivePort(const AppContext& ctx) const {
    return portID > 0 ? portID : ctx.settings().iPort;
}

// result records how far the read got, so an exception caught below returns that stage: 0 before
// the address was parsed, -1 after, -2 once the read succeeded.
std::int32_t clsVar::GetCurrentValue(AppContext& ctx, LinkApi& link) {
    std::int32_t result = 0;
    try {
        const int space = memSpaceOf(memtype);
        const std::int32_t port = effectivePort(ctx);
        const auto address = tryHexToLong(addr);
        if (!address.ok()) {
            return result;
        }
        result = -1;
        std::string value = "FFFFFF";
        const LinkResult r = link.ReadMemory(port, upperHexText(static_cast<std::uint32_t>(address.value)), value, space);
        if (!r.reached() || r.value == 0) {
            return result;
        }
        result = -2;
        const auto tick = static_cast<std::int64_t>(ctx.elapsedMs());
        if (value.size() < 6) {
            return -3;
        }
        // Only the first six characters of the reply enter the history.
        AddValue(tick, value.substr(0, 6));
        result = 1;
    } catch (...) {
        // Reported through the result reached so far.
    }
    return result;
}

void clsVar::GetValueAry(AppContext& ctx, LinkApi& link, std::vector<std::string>& valueAry) const {
    const int space = memSpaceOf(memtype);
    const std::int32_t port = effectivePort(ctx);
    valueAry.clear();
    // An address that is not hexadecimal throws here, before anything is read.
    const std::int32_t base = valueOrThrow(tryHexToLong(addr));
    for (std::int32_t k = 0; k < memsize; ++k) {
        std::string value = "FFFFFF";
        // Unsigned addition, so an address past 0xFFFFFFFF wraps instead of overflowing.
        const std::uint32_t a = static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(k);
        // A read answered with 0 ends the loop, leaving only the words read before it.
        if (requireLinkValue(link.ReadMemory(port, upperHexText(a), value, space)) == 0) {
            break;
        }
        valueAry.push_back(value.substr(0, 6));
    }
}

}  // namespace qdesk
