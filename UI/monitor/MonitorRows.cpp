/*
 * Lays out the monitor's row grid from a list of variable names and keeps, per row, the word last
 * shown, its format and a cached variable lookup. build() clears the rows and every last-saved
 * mark, then expands each named variable into one row per port, word and half. It places the rows
 * top to bottom in columns that wrap at the window height, and adds a row variable to the set for
 * each key it lacks. Paging moves the column origin by whole columns, and checkPage guards every
 * page change so the int positions cannot overflow. build, show and clearValue move the revision
 * the window watches.
 */
#include "UI/monitor/MonitorRows.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/base/NumberHelpers.h"
#include "UI/core/base/TextHelpers.h"

#include <limits>

namespace qdesk {
namespace {

// With address captions (varDisp 2) the tip is the name plus the word offset, e.g. "abc+2" for
// word 2. Otherwise it is the group memo, prefixed by "name:" when the name has 31 or more
// characters, or the bare name when there is no memo.
std::string toolTipOf(const clsVar& base, int word, int varDisp) {
    if (varDisp == 2) {
        return word == 0 ? base.name : base.name + "+" + std::to_string(word);
    }
    if (base.strGroupMemo.empty()) {
        return base.name;
    }
    if (base.name.size() < 31) {
        return base.strGroupMemo;
    }
    return base.name + ":" + base.strGroupMemo;
}

// The ports a build takes from the port list, in list order.
std::vector<int> buildPorts(const RowBuildInput& in) {
    std::vector<int> ports;
    for (std::size_t i = 0; i < in.portItems.size(); ++i) {
        // In mode 2 every listed port is taken; otherwise only the item at selectedPort, so a
        // selection out of range yields no ports and build places no rows.
        if (in.mode != 2 && static_cast<int>(i) != in.selectedPort) {
            continue;
        }
        // An item whose port field does not read as a number is skipped.
        const auto p = tryToLong(GetField(in.portItems[i], "-", 1));
        if (p.ok()) {
            ports.push_back(p.value);
        }
    }
    return ports;
}

// The grid's first column of a page, in twips inside the frame. Computed in
// 64 bits: a far page must be refused, not wrapped onto a near one.
std::int64_t pageOffset(std::int64_t page) {
    // Pages are 0 or negative, so page 0 starts at 100 and page -2 at -8800 + 100 = -8700, left of
    // the frame.
    return page * kRowColumnTwips + 100;
}

// Refuses a page whose columns would not fit the frame's coordinates.
void checkPage(std::int64_t page) {
    const std::int64_t first = pageOffset(page);
    // The worst case is one row per column: 32768 columns of 4400 plus the box's 3400 offset, so
    // page 0 ends at 100 + 144179200 + 3400 = 144182700.
    const std::int64_t last = first + static_cast<std::int64_t>(kMaxMonitorRows) * kRowColumnTwips + 3400;
    if (first < std::numeric_limits<int>::min() || last > std::numeric_limits<int>::max()) {
        throw DeskError(ErrorNumber::Overflow);
    }
}

}  // namespace

// RowKey(3,"abc",0,0) gives "3:abc", word 2 gives "3:abc+2", half 'X' word 0 gives "3:abc+X", and
// half 'Y' word 2 gives "3:abc+Y2". Word 0 never appears in a key.
std::string RowKey(int port, const std::string& name, int word, char half) {
    std::string key = std::to_string(port) + ":" + name;
    if (half != 0) {
        key += '+';
        key += half;
        if (word > 0) {
            key += std::to_string(word);
        }
    } else if (word > 0) {
        key.append(1, '+').append(std::to_string(word));  // not "+" + ...: g++ 12 at -O3 warns falsely (-Wrestrict)
    }
    return key;
}

std::string formatRowWord(std::uint32_t word, int format) {
    // Only the low 24 bits are shown; other formats are produced by FormatWord from these six hex
    // digits.
    std::string digits = upperHexText(word & 0xFFFFFFu, 6);
    // Hex shows the digits themselves.
    return format == 2 ? digits : FormatWord(digits, format);
}

RowBuildResult MonitorRows::build(clsVars& vars, const RowBuildInput& in) {
    // The marks are cleared first so that only the names placed by this build keep them. The
    // revision moves even when the build ends with no rows.
    for (clsVar& v : vars.vars) {
        v.bLastSave = false;
    }
    m_rows.clear();
    m_lastRow = 0;
    ++m_revision;
    if (in.destNames.empty()) {
        return RowBuildResult::NoRows;
    }
    const std::vector<int> ports = buildPorts(in);
    // The check runs after the rows are cleared, so a refused page throws DeskError Overflow and
    // leaves the grid empty.
    checkPage(iPage);
    std::int64_t x = pageOffset(iPage);
    int y = 200;
    // Example: a window height of 5000 gives columnEnd 1784. Rows at y 200, 570, 940, 1310 and
    // 1680 fit, and 2050 starts a new column, so five rows fit per column.
    const int columnEnd = in.windowHeightTwips - kRowLabelHeightTwips - 3000;
    for (const std::string& name : in.destNames) {
        clsVar* base = vars.vars.find(name);
        if (base == nullptr) {
            continue;
        }
        base->bLastSave = true;
        // Copies: adding row variables may not move the base, but the
        // fields are read after every add all the same.
        const std::string baseName = base->name;
        const std::string memtype = base->memtype;
        const std::int32_t memsize = base->memsize;
        const std::int32_t format = base->iDisplayFormat;
        const std::string tipBase = base->addr;
        const auto address = tryHexToLong(base->addr);
        // An L variable gets an X and a Y row for each word. Any other type runs the loop once
        // with half 0, the single NUL character.
        const std::string halves = memtype == "L" ? "XY" : std::string(1, '\0');
        for (const int p : ports) {
            for (std::int32_t k = 0; k < memsize; ++k) {
                const std::string tip = toolTipOf(*vars.vars.find(baseName), k, in.varDisp);
                for (const char half : halves) {
                    // The limit is checked before a row is placed, so there are never more than
                    // kMaxMonitorRows rows, and m_lastRow then indexes the last row placed.
                    if (iRowCount() >= kMaxMonitorRows) {
                        m_lastRow = iRowCount() - 1;
                        return RowBuildResult::Truncated;
                    }
                    if (y > columnEnd) {
                        y = 200;
                        x += kRowColumnTwips;
                    }
                    MonitorRow row;
                    row.key = RowKey(p, baseName, k, half);
                    // When the base address reads as hex, each word gets base+k, e.g. base "100"
                    // with k 2 gives "102". Otherwise every word reuses the base's text.
                    const std::string wordAddr =
                        address.ok() ? upperHexText(static_cast<std::uint32_t>(address.value) + static_cast<std::uint32_t>(k))
                                     : tipBase;
                    row.caption = in.varDisp == 2 ? std::to_string(p) + ":" + FormatMemAddr(wordAddr, memtype) : row.key;
                    row.toolTip = tip;
                    // A label or box whose left edge falls outside (0, frame width) is hidden;
                    // this is how the columns of other pages disappear.
                    row.labelLeft = static_cast<int>(x + 300);
                    row.labelTop = y + 100;
                    row.labelVisible = row.labelLeft > 0 && row.labelLeft < in.frameWidthTwips;
                    row.boxLeft = static_cast<int>(x + 3400);
                    row.boxTop = y;
                    row.boxVisible = row.boxLeft > 0 && row.boxLeft < in.frameWidthTwips;
                    // A row variable that already exists keeps its own fields. A missing one is
                    // created as a one-word variable, and for L rows the half becomes its memory
                    // type.
                    if (!vars.vars.contains(row.key)) {
                        clsVar rv;
                        rv.name = row.key;
                        rv.memtype = half != 0 ? std::string(1, half) : memtype;
                        rv.addr = wordAddr;
                        rv.memsize = 1;
                        rv.iDisplayFormat = format;
                        rv.portID = p;
                        rv.bLastSave = true;
                        vars.vars.add(std::move(rv));
                    }
                    m_rows.push_back(std::move(row));
                    y += kRowStepTwips;
                }
            }
        }
    }
    if (m_rows.empty()) {
        // Names that the set lacks still leave the first row, hidden.
        m_rows.emplace_back();
    }
    m_lastRow = iRowCount() - 1;
    return RowBuildResult::Built;
}

void MonitorRows::pageForward() {
    // Forward makes the page more negative. The check comes first, so a refusal leaves iPage as it
    // was.
    checkPage(static_cast<std::int64_t>(iPage) - 1);
    --iPage;
}

void MonitorRows::pageBack() {
    // Going back stops at page 0.
    if (iPage < 0) {
        ++iPage;
    }
}

bool MonitorRows::setPageText(const std::string& text) {
    const auto number = tryToFloat(text);
    if (!number.ok() || number.value < 0) {
        return false;
    }
    // The float is converted by tryToLong, and valueOrThrow throws when that fails. A text of "3"
    // sets page -3.
    const std::int32_t whole = valueOrThrow(tryToLong(number.value));
    checkPage(-static_cast<std::int64_t>(whole));
    iPage = -whole;
    return true;
}

std::string MonitorRows::text(int i) const {
    const MonitorRow& r = row(i);
    // row() indexes with at(), so an index out of range throws std::out_of_range.
    return r.word ? formatRowWord(*r.word, r.shownFormat) : std::string();
}

bool MonitorRows::show(int i, std::uint32_t word, int format, int labelFormat) {
    MonitorRow& r = m_rows.at(static_cast<std::size_t>(i));
    bool changed = false;
    if (r.word && r.shownFormat == format) {
        // One format writes different words as different texts.
        changed = (*r.word & 0xFFFFFFu) != (word & 0xFFFFFFu);
    } else {
        // With a different format or an empty box, the two display texts are compared, so a format
        // switch that gives the same text is not a change.
        changed = text(i) != formatRowWord(word, format);
    }
    // The revision also moves when a row loses the change colour (r.changed was set) or its label
    // format differs, so those repaint too.
    if (changed || r.changed || r.labelFormat != labelFormat || r.shownFormat != format) {
        ++m_revision;
    }
    r.word = word;
    r.shownFormat = format;
    r.labelFormat = labelFormat;
    r.changed = changed;
    return changed;
}

void MonitorRows::clearValue(int i) {
    // An index out of range is ignored here, while show and rememberVar throw through at().
    if (!hasRow(i)) {
        return;
    }
    m_rows[static_cast<std::size_t>(i)].word.reset();
    ++m_revision;
}

clsVar* MonitorRows::knownVar(int i, std::uint64_t generation) const {
    const MonitorRow& r = row(i);
    // A pointer cached under another generation is withheld, so the caller has to look the
    // variable up again in a replaced set; generation 0 means it was never looked up.
    return r.varGeneration == generation ? r.var : nullptr;
}

void MonitorRows::rememberVar(int i, clsVar* var, std::uint64_t generation) {
    MonitorRow& r = m_rows.at(static_cast<std::size_t>(i));
    r.var = var;
    r.varGeneration = generation;
}

}  // namespace qdesk
