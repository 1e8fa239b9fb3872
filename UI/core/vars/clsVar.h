#pragma once
// clsVar: one firmware variable of the variable map (a named run of 24-bit
// words in one memory space), with the display and grouping settings the
// monitor and the group file keep, the history of the values read, and 24
// bit or state labels for the connection report. Every variable lives in the
// one variable set (clsVars); the monitor keeps one per row, named by the
// row's key.
//
// The history grows by one entry per changed value for as long as the
// variable is polled (hours at a 1 ms poll), up to its newest kMaxHisCount
// entries, so it is stored compactly: 12 bytes an entry for words of six upper-case hex digits (the library's
// form); any other text is kept as it came, in a side list. Consecutive
// entries always differ (exact text comparison).
//
// User-interface thread only.

#include "UI/core/base/AppContext.h"
#include "UI/core/binding/LinkApi.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qdesk {

// One history entry: milliseconds since program start, the word as read,
// and whether the connection report has dealt with it.
struct HisEntry {
    std::int64_t tick = 0;
    std::string value;
    bool reported = false;
};

// The memory-space code of a memory type: "X" 0x40, "Y" 0x80, "L" 0x40 (the
// X word), any other 0x00.
int memSpaceOf(const std::string& memtype);

class clsVar {
public:
    static constexpr int kStateCount = 24;
    // The newest entries kept: a variable read for days (the monitor's rows
    // at its fastest period) would otherwise grow without end. Reaching it
    // drops the oldest half, so a row holds 96 KiB at most; a row that
    // changes at every read of a 1 ms poll keeps its last 6 to 12 minutes.
    static constexpr std::int32_t kMaxHisCount = 1 << 13;

    // Fields; the name is also the key in the variable set and must not be
    // changed once the variable is in it.
    std::string name;
    std::string addr;             // hexadecimal, no prefix
    std::string strGroup = "DEFAULT";
    std::string memtype;          // "X", "Y", "L" or "P"
    std::int32_t memsize = 0;     // words
    std::string memo;
    std::int16_t showlog = 1;
    std::int32_t iDisplayFormat = 0;  // 0 by reference, 1 decimal, 2 hex, 3 signed
    std::string strGroupMemo;
    std::int32_t rptType = 1;     // 1 single-bit transitions, 2 any change
    std::int32_t portID = 0;      // 0: the current port
    bool bLastSave = false;

private:
    // The last history entry without its reported bit (kNoEntry: none), so
    // a poll that reads an unchanged word never touches the history itself.
    // It sits in the padding after bLastSave: a map load makes one clsVar
    // per variable, and eight bytes more each (248 instead of 240) were
    // enough for the allocator to give a freed set's memory back to the
    // system, so that every later load faulted all of it in again, five
    // times slower (bench_uicore_mapload). Keep the size where it is.
    std::uint32_t m_lastPacked = kNoEntry;

public:
    // History.
    std::int32_t iHisCount() const { return m_his ? static_cast<std::int32_t>(m_his->ticks.size()) : 0; }
    HisEntry hisEntry(std::int32_t iPos) const;           // throws 9 when out of range
    std::string GetHisValue(std::int32_t iPos) const;     // throws 9 when out of range
    void setHisCheckd();
    bool getHisCheckd() const;
    void ClearHis();
    // Appends unless strValue equals the last entry's value; at
    // kMaxHisCount entries the oldest half goes first.
    void AddValue(std::int64_t iTick, const std::string& strValue);
    // Change code of the last history step for bit iPos (see the .cpp).
    std::int32_t hisCheck(std::int32_t iPos) const;

    // Labels of bits 0..23; throws 9 out of range.
    void SetState(std::int32_t iPos, const std::string& strState);
    std::string GetState(std::int32_t iPos) const;

    std::string GetVarInfo() const;

    // Writes the history log "work/varhis.log" in the program folder for
    // plot type id "1".."4" (any other id: an empty file); the work folder
    // is made when missing. Throws DeskError when the file cannot be
    // written. Linear in the history's length.
    void DumpHis(AppContext& ctx, const std::string& id) const;

    // Reads the first word and adds it to the history: 1 read, -1 read
    // failed (or the library could not be reached), -3 short reply, -2
    // failure after the read, 0 address not hexadecimal. Never throws.
    std::int32_t GetCurrentValue(AppContext& ctx, LinkApi& link);

    // Reads all memsize words into valueAry (emptied first), stopping at the
    // first refused read. The history is untouched. Throws DeskError for an
    // address that is not hexadecimal or a library that cannot be reached.
    void GetValueAry(AppContext& ctx, LinkApi& link, std::vector<std::string>& valueAry) const;

    // The port the variable is read on: portID, or the current port.
    std::int32_t effectivePort(const AppContext& ctx) const;
    // History values as 24-bit numbers, for the dumps; throws 13 for an
    // entry whose text is not hexadecimal.
    std::uint32_t hisNumber(std::int32_t iPos) const;
    // hisNumber of the last entry, which must be there; kept beside the
    // history's pointer, so a poll that reads an unchanged word never
    // touches the history itself.
    std::uint32_t lastHisNumber() const;

private:
    static constexpr std::uint32_t kReportedBit = 0x80000000u;
    static constexpr std::uint32_t kOddBit = 0x40000000u;  // low bits index the odd texts
    static constexpr std::uint32_t kPayload = 0x3FFFFFFFu;
    static constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;  // never a last entry (no reported bit there)

    std::string valueText(std::uint32_t packed) const;
    std::uint32_t pack(const std::string& value);
    void checkIndex(std::int32_t iPos) const;
    void dropOldestHalf();

    struct History {
        std::vector<std::int64_t> ticks;
        std::vector<std::uint32_t> values;
        std::vector<std::string> odd;  // texts that are not six upper-case hex digits
    };
    std::unique_ptr<History> m_his;  // made at the first entry
    std::unique_ptr<std::array<std::string, kStateCount>> m_states;  // made at the first label
};

}  // namespace qdesk
