/*
 * Turns the memory editor's texts and the row boxes' texts into link reads and writes. Write
 * checks the address, sets any unreadable step to 0 and finds the selected variable; writeWords
 * then picks the memory spaces from its type. It either writes one value to each space or, for Add
 * and Minus, reads, adjusts and rewrites each word through stepWord. loadRow and writeRowValue go
 * through AccessVarByName with the port, id and offset taken from a row key. SetVariable,
 * DumpMemory and PlotHistory act on variables in the module's set, and results come back as
 * messages or enum values.
 */
#include "UI/monitor/MonitorWriter.h"

#include "UI/core/tools/PlotLauncher.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/base/NumberHelpers.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/core/vars/VarAccess.h"
#include "UI/core/vars/VarHistoryFiles.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace qdesk {
namespace {

// Every word is masked to 24 bits; the masking in stepWord is what makes Add and Minus wrap.
constexpr std::uint32_t kWordMask = 0xFFFFFF;
constexpr const char* kNotNumeric = "The value must be numeric";
// A write the library refused: the word in the box is unchanged.
constexpr const char* kNotUpdated = "Update value have problem";

// Only spaces and tabs are stripped, and an all-blank text gives "".
std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) {
        return {};
    }
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool isHexText(const std::string& s) {
    return tryHexToLong(s).ok();
}

// The data text as the hexadecimal word to write; "" when it cannot be read
// in its base.
std::string dataAsHex(const std::string& data, DataBase base) {
    if (base == DataBase::Hex) {
        // Hex text is kept as typed, apart from trimming, once tryHexToLong can read it.
        return isHexText(data) ? trimmed(data) : std::string();
    }
    if (base == DataBase::Dec) {
        const std::string t = trimmed(data);
        // Decimal text may hold digits only, so a sign or a decimal point is refused.
        if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return {};
        }
        const auto v = tryToLong(t);
        // A value above FFFFFF (16777215) is refused rather than truncated to 24 bits.
        return v.ok() && static_cast<std::uint32_t>(v.value) <= kWordMask ? upperHexText(static_cast<std::uint32_t>(v.value))
                                                                          : std::string();
    }
    // Any other base is binary and is converted by BinToHex.
    return BinToHex(trimmed(data));
}

std::string digitsInBase(const std::string& hexDigits, DataBase base) {
    switch (base) {
        case DataBase::Hex:
            return hexDigits;
        case DataBase::Dec:
            // Decimal digits are reached through the binary form.
            return BinToDec(HexToBin(hexDigits));
        case DataBase::Bin:
            return HexToBin(hexDigits);
    }
    return hexDigits;
}

}  // namespace

bool MonitorWriter::isNumber(const std::string& text) {
    return tryToFloat(text).ok();
}

WriteOutcome MonitorWriter::Write(int mode, EditorFields& f, int port, const std::string& variable) {
    if (f.addr.empty()) {
        return {false, "You Must assign address what you want to set"};
    }
    // The port goes into the settings before any check, so it is kept even when the write is
    // refused.
    m_module.ctx.settings().iPort = port;
    for (std::string& step : f.step) {
        // A step is read as hexadecimal digits; one that is no number at
        // all, or none in that base, counts as 0.
        if (!isNumber(step) || !isHexText(step)) {
            step.assign(1, '0');  // not = "0": g++ 12 at -O3 warns falsely (-Wrestrict) on that
        }
    }
    const clsVar* v = m_module.Vars.vars.find(variable);
    if (v == nullptr) {
        // An unknown variable gives an empty outcome: not applied and no message.
        return {};
    }
    // Write 0, Add and Minus put "0" in place of the data, so only mode 0 needs txtData filled.
    const std::string data = mode == 0 ? f.data : std::string("0");
    if (trimmed(data).empty() || trimmed(f.addr).empty()) {
        return {false, "Variable address or data must be provided"};
    }
    if (!isHexText(f.addr)) {
        return {false, kNotNumeric};
    }
    return writeWords(mode, f, port, v->memtype);
}

WriteOutcome MonitorWriter::writeWords(int mode, EditorFields& f, int port, const std::string& memtype) {
    LinkApi& link = m_module.link;
    const std::string address = trimmed(f.addr);
    std::vector<int> spaces;
    // X uses space 0x40, Y uses 0x80 and L uses both in that order. For any other type the list
    // stays empty, and the loops below write nothing.
    if (memtype == "X") {
        spaces = {0x40};
    } else if (memtype == "Y") {
        spaces = {0x80};
    } else if (memtype == "L") {
        spaces = {0x40, 0x80};
    }
    if (mode == 2 || mode == 3) {
        // Add takes step[0] and Minus takes step[1], negated. Write has already set any unreadable
        // step to "0".
        const auto step = tryHexToLong(f.step[mode == 2 ? 0 : 1]);
        const std::int64_t delta = mode == 2 ? step.value : -static_cast<std::int64_t>(step.value);
        for (const int space : spaces) {
            const StepResult r = stepWord(port, address, space, delta);
            // For an L variable X is stepped before Y, so a failure on Y comes after X has been
            // changed.
            if (r == StepResult::NotRead) {
                return {};  // a refused read ends the click quietly
            }
            if (r == StepResult::NotWritten) {
                return {false, kNotUpdated};
            }
        }
        return {true, {}};
    }
    if (!spaces.empty()) {
        const std::string value = mode == 0 ? dataAsHex(f.data, f.base) : std::string("0");
        if (value.empty()) {
            return {false, kNotNumeric};
        }
        for (const int space : spaces) {
            if (requireLinkValue(link.WriteMemory(port, address, value, space)) == 0) {
                return {false, kNotUpdated};
            }
        }
    }
    return {true, {}};
}

MonitorWriter::StepResult MonitorWriter::stepWord(int port, const std::string& address, int space,
                                                  std::int64_t delta) {
    // Only the first six characters of the buffer are parsed after the read.
    std::string word = "FFFFFF";
    if (requireLinkValue(m_module.link.ReadMemory(port, address, word, space)) == 0) {
        return StepResult::NotRead;
    }
    const auto current = tryHexToLong(word.substr(0, 6));
    if (!current.ok()) {
        return StepResult::NotRead;
    }
    // The sum is formed in 64 bits and then masked, so 000003 minus 5 gives -2, which wraps to
    // FFFFFE, and FFFFF8 plus 0x10 gives 000008.
    const std::int64_t next = (static_cast<std::int64_t>(static_cast<std::uint32_t>(current.value) & kWordMask) + delta);
    const auto wrapped = static_cast<std::uint32_t>(next) & kWordMask;
    if (requireLinkValue(m_module.link.WriteMemory(port, address, upperHexText(wrapped), space)) == 0) {
        return StepResult::NotWritten;
    }
    return StepResult::Written;
}

const char* MonitorWriter::dataBaseCaption(DataBase base) {
    switch (base) {
        case DataBase::Hex:
            return "Data(HEX)";
        case DataBase::Dec:
            return "Data(DEC)";
        case DataBase::Bin:
            return "Data(BIN)";
    }
    return "Data(HEX)";
}

void MonitorWriter::cycleDataBase(EditorFields& f) {
    // The cycle runs Hex, Dec, Bin and back to Hex, converting txtData at each step.
    switch (f.base) {
        case DataBase::Hex:
            f.data = BinToDec(HexToBin(f.data));
            f.base = DataBase::Dec;
            break;
        case DataBase::Dec:
            f.data = DecToBin(f.data);
            f.base = DataBase::Bin;
            break;
        case DataBase::Bin:
            f.data = BinToHex(f.data);
            f.base = DataBase::Hex;
            break;
    }
}

bool MonitorWriter::loadRow(const std::string& key, EditorFields& f, std::string& info, std::string& group) {
    // The key starts with the port, as RowKey writes it, e.g. 3 from "3:abc".
    const auto port = tryToLong(GetField(key, ":", 1));
    const clsVar* v = m_module.Vars.vars.find(key);
    if (v == nullptr || !port.ok()) {
        return false;
    }
    info = v->GetVarInfo();
    group = v->strGroup;
    f.addr = v->addr;
    f.type = v->memtype;
    f.format = v->iDisplayFormat;
    // The row's word is read in read mode and cut to six hex digits; an empty read leaves txtData
    // empty.
    const std::string word = AccessVarByName(m_module, port.value, true, key, "", 0, 2).substr(0, 6);
    f.data = word.empty() ? std::string() : digitsInBase(word, f.base);
    return true;
}

RowWrite MonitorWriter::writeRowValue(const std::string& key, const std::string& text) {
    if (!IsHexNum(m_module.ctx, text, 0)) {
        return RowWrite::NotNumeric;
    }
    const std::string id = ParseVarName(key, "id");
    const auto port = tryToLong(ParseVarName(key, "p"));
    const auto offset = tryToLong(ParseVarName(key, "o"));
    const clsVar* rowVar = m_module.Vars.vars.find(key);
    if (!port.ok() || !offset.ok() || rowVar == nullptr) {
        return RowWrite::Problem;
    }
    // A row format of 0 falls back to the global display format. Format 1 reads the typed decimal,
    // format 2 passes the text through FormatWord, and any other format cannot be written back.
    const int format = rowVar->iDisplayFormat != 0 ? rowVar->iDisplayFormat : m_module.ctx.settings().iDisplayFormat;
    std::string value;
    if (format == 1) {
        value = dataAsHex(text, DataBase::Dec);
        if (value.empty()) {
            return RowWrite::Problem;
        }
    } else if (format == 2) {
        value = FormatWord(text, 2);
    } else {
        return RowWrite::NotWritable;
    }
    // The library refused the write (the box gone, the link out of step):
    // the box keeps what was typed, and the operator learns the word is
    // unchanged.
    if (AccessVarByName(m_module, port.value, false, id, value, offset.value, 2).empty()) {
        return RowWrite::Problem;
    }
    return RowWrite::Written;
}

void MonitorWriter::SetVariable(const std::string& selVar, const EditorFields& f) {
    if (selVar.empty()) {
        return;
    }
    const std::string id = ParseVarName(selVar, "id");
    const auto size = tryToLong(f.size);
    for (clsVar& v : m_module.Vars.vars) {
        // Only variables with the same id and offset "0" change, i.e. the selected variable and
        // its word-0 rows. The size is set only when it reads as a number.
        if (ParseVarName(v.name, "id") != id || ParseVarName(v.name, "o") != "0") {
            continue;
        }
        if (isNumber(f.size) && size.ok()) {
            v.memsize = size.value;
        }
        v.memtype = f.type;
        v.addr = f.addr;
        v.iDisplayFormat = f.format;
    }
}

std::string MonitorWriter::DumpMemory(const std::string& variable, const std::string& count, bool selected) {
    if (!selected || variable.empty()) {
        return "Please select memory variable first";
    }
    const auto n = tryToLong(count);
    if (!isNumber(count) || !n.ok()) {
        return "Dump count must be numeric";
    }
    const clsVar* v = m_module.Vars.vars.find(variable);
    if (v == nullptr) {
        return {};
    }
    // An L variable dumps both spaces at its address; any other type dumps the one space
    // memSpaceOf gives it, with "NULL" as the second address.
    if (v->memtype == "L") {
        requireLinkValue(m_module.link.DumpMemoryWithCount(n.value, v->addr, 0x40, v->addr, 0x80));
    } else {
        requireLinkValue(m_module.link.DumpMemoryWithCount(n.value, v->addr, memSpaceOf(v->memtype), "NULL", 0x40));
    }
    return {};
}

std::string MonitorWriter::PlotHistory(const std::string& selVar, const std::string& plotTypeText) {
    const clsVar* v = m_module.Vars.vars.find(selVar);
    if (v == nullptr) {
        return {};
    }
    const std::string type = GetField(plotTypeText, "-", 1);
    const std::string folder = m_module.ctx.programFile("work");
    try {
        // When writing the history fails, the message names the work folder, and no script is
        // generated.
        v->DumpHis(m_module.ctx, type);
    } catch (const DeskError& e) {
        return "Can't write the history to " + folder + ": " + e.description();
    }
    const std::string script = folder + "/varhis_gnu.scr";
    GenHisPlotScript(type, script, selVar);
    // The script names the log without a folder, so gnuplot runs in the work
    // folder.
    return PlotLauncher(m_launcher).plot(script, folder).message;
}

int MonitorWriter::repeatIntervalMs(const std::string& secsText) {
    const auto secs = tryToFloat(secsText);
    // The test !(x > 0) also sends NaN to the default of 30000.
    if (!secs.ok() || !(secs.value > 0)) {
        return kDefaultRepeatMs;
    }
    // Seconds are multiplied by ten and rounded: "2.5" gives 25, "0.01" rounds to 0 and is raised
    // to 1, and huge values are clamped to INT_MAX.
    const double ms = std::nearbyint(secs.value * 10.0);
    if (ms < 1) {
        return 1;
    }
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace qdesk
