/*
 * Builds the text listing of one MIB-2 table. It maps the table name to a table number, then reads
 * each row of the table's layout through GetMIBValue or AccessVarByName. Each row becomes a
 * CRLF-led line: "name=value" padded to kMibTextColumn, then the description. Helpers decode the
 * vendor-id text and the band-plan words, and give the OID suffix for a table number.
 * GetMIB2TableText catches any failure, shows it through the prompter and returns the text built
 * up to that point.
 */
#include "UI/workbench/mib/MibTableTexts.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/vars/MibRead.h"
#include "UI/core/base/NumberHelpers.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/core/vars/VarAccess.h"
#include "UI/workbench/mib/MibTableRows.h"

#include <array>
#include <utility>

namespace qdesk {
namespace {

// Remote reads add this to the block number. Local block n reads index n, while remote block n
// reads index 128+n; for example, remote block 3 reads index 131.
constexpr std::int32_t kRemoteIndexBase = 128;

struct TableNumber {
    std::string_view name;
    int number;
};

// Eighteen name-to-number pairs. Numbers 18 to 21 have no name here; PMChCurrT is 22.
constexpr std::array<TableNumber, 18> kTableNumbers = {{
    {"LineT", 1},
    {"LineBandT", 2},
    {"ChannelStatusT", 3},
    {"SCStatusT", 4},
    {"SCStatusBandT", 5},
    {"SCStatusSegmentT", 6},
    {"LineInventoryT", 7},
    {"LineConfTemplateT", 8},
    {"LineConfProfT", 9},
    {"KV_MIB_Xdsl2LineConfProfModeSpecTable", 10},
    {"KV_MIB_Xdsl2LineConfProfModeSpecBandUsTable", 11},
    {"CHConfProfileT", 12},
    {"KV_MIB_Xdsl2LineAlarmConfTemplateTable", 13},
    {"LineAlarmConfProfileT", 14},
    {"ChAlarmConfProfileT", 15},
    {"PMLineCurrT", 16},
    {"PMLineInitCurrT", 17},
    {"PMChCurrT", 22},
}};

// Indexed by table number. Entry 0 is never returned because the range check rejects 0. Only
// numbers 1 to 19 have a suffix, so PMChCurrT (22) gets empty text.
constexpr std::array<const char*, 20> kOidSuffixes = {
    "",       ".1.1",   ".2.1",   ".1.2",   ".2.2",   ".2.3",   ".2.4",   ".2.5",   ".3.1",   ".5.1.1",
    ".5.1.2", ".5.1.3", ".5.1.4", ".5.2.1", ".5.3.1", ".5.3.2", ".5.3.3", ".4.1.1", ".4.1.2", ".4.2.1",
};

// The leading CRLF means each object line breaks from whatever text came before. The padding lines
// up every description in one column.
std::string objectLine(const std::string& labelAndValue, std::string_view description) {
    std::string line = kCrLf;
    line += PadRight(labelAndValue, kMibTextColumn);
    line += description;
    return line;
}

std::string blockLine(int n) {
    return std::string(kCrLf) + "------------------------     Index=" + std::to_string(n) +
           "     ------------------------";
}

// Word k of a run of six-digit words in decimal; "0" beyond the end.
std::string wordAsDecimal(std::string_view value, std::size_t k) {
    // Word k spans characters 6k to 6k+5; word 2 is characters 12 to 17. A short final word is
    // converted as it stands, because substr stops at the end of the value.
    const std::size_t at = 6 * k;
    if (at >= value.size()) {
        return "0";
    }
    return HexToDecStr(value.substr(at, 6));
}

// Band b shows its words firstWord+2b and firstWord+2b+1 as "(start-end)". BandPlanLines asks for
// 3 DS bands from word 0, giving DS1, DS2 and DS3 from words 0 to 5. It asks for 4 US bands from
// word 32, giving US0 to US3 from words 32 to 39. Missing words read as "0".
std::string bandPairs(std::string_view value, std::size_t firstWord, int firstBand, int bands, const char* prefix) {
    std::string text;
    for (int b = 0; b < bands; ++b) {
        const std::size_t w = firstWord + 2 * static_cast<std::size_t>(b);
        if (b > 0) {
            text += ",";
        }
        text += prefix + std::to_string(firstBand + b) + "=(" + wordAsDecimal(value, w) + "-" +
                wordAsDecimal(value, w + 1) + ")";
    }
    return text;
}

// Appends the rows of one table to text; throws on the first failed read.
void appendRows(DeskModule& m, const MibTableLayout& layout, std::int32_t table, std::int32_t base, std::string& text) {
    // The port is read once from the settings, so all rows of one listing use the same port.
    const std::int32_t port = m.ctx.settings().iPort;
    for (int n = 1; n <= layout.blocks; ++n) {
        if (layout.blockLine) {
            text += blockLine(n);
        }
        const std::int32_t index = base + n;
        if (layout.bandPlanParam != 0) {
            const std::string value = GetMIBValue(m, port, 0, table, index, layout.bandPlanParam, 0, 1);
            text += kCrLf;
            text += BandPlanLines(value);
        }
        // The parameter number restarts in each block, so every block reads the same parameter
        // numbers at its own index.
        std::int32_t param = layout.firstParam;
        for (const MibTextRow& row : layout.rows) {
            std::string value;
            switch (row.kind) {
            case MibRowKind::Number:
                value = GetMIBValue(m, port, 0, table, index, param, 0, 0);
                break;
            case MibRowKind::Text:
                value = GetMIBValue(m, port, 0, table, index, param, 0, 1);
                break;
            case MibRowKind::VendorId:
                value = DecodeVendorID(GetMIBValue(m, port, 0, table, index, param, 0, 1), 1);
                break;
            case MibRowKind::FwVar:
                // Firmware-variable rows read by variable name and ignore table, index and
                // parameter.
                value = AccessVarByName(m, 1, true, row.varName, "", row.offset, row.format);
                break;
            }
            text += objectLine(std::string(row.name) + "=" + value, row.description);
            ++param;
        }
    }
}

}  // namespace

// A linear scan by exact name. An unknown name gives "0", which the caller converts and passes on
// as table 0.
std::string GetMIBTableNo(std::string_view tableName) {
    for (const TableNumber& t : kTableNumbers) {
        if (t.name == tableName) {
            return std::to_string(t.number);
        }
    }
    return "0";
}

std::string GetMIBTableOID(std::int32_t tableNumber) {
    if (tableNumber < 1 || tableNumber >= static_cast<std::int32_t>(kOidSuffixes.size())) {
        return {};
    }
    return kOidSuffixes[static_cast<std::size_t>(tableNumber)];
}

// With mode 1, keeps the first four characters as the country code. It then reads up to seven
// two-character hex pairs at positions 4 to 17 and appends each as a character code, skipping "00"
// pairs. Any other mode returns empty text.
std::string DecodeVendorID(std::string_view vendorIdText, std::int32_t mode) {
    if (mode != 1) {
        return {};
    }
    std::string text = "Country code:";
    text += vendorIdText.substr(0, 4);
    text += ",Vendor=";
    // A failed or unavailable read ("0", "NA") is shorter than the id: its
    // missing pairs carry nothing rather than ending the whole listing.
    for (std::size_t k = 0; k < 7; ++k) {
        const std::size_t at = 4 + 2 * k;
        if (at + 2 > vendorIdText.size()) {
            break;
        }
        const std::string_view pair = vendorIdText.substr(at, 2);
        if (pair == "00") {
            continue;
        }
        const Converted<std::int32_t> code = tryHexToLong(pair);
        // A pair with a space or tab is rejected even when tryHexToLong accepts it. The
        // TypeMismatch thrown here is caught by GetMIB2TableText.
        if (!code.ok() || pair.find_first_of(" \t") != std::string_view::npos) {
            throw DeskError(ErrorNumber::TypeMismatch);
        }
        text += static_cast<char>(code.value);
    }
    return text;
}

std::string BandPlanLines(std::string_view value) {
    // Two lines joined by CRLF with no leading CRLF, so appendRows adds the CRLF before them.
    std::string text = PadRight(bandPairs(value, 0, 1, 3, "DS"), kMibTextColumn);
    text += "|Downstream band plan setting";
    text += kCrLf;
    text += PadRight(bandPairs(value, 32, 0, 4, "US"), kMibTextColumn);
    text += "|Upstream band plan setting";
    return text;
}

std::string GetMIB2TableText(DeskModule& m, std::string_view tableName, bool bRemote) {
    // In standard mode a remote listing reads nothing and returns empty text, not even the banner.
    if (m.ctx.settings().bStandard && bRemote) {
        return {};
    }
    std::string text;
    try {
        // The number is computed before the special names are checked, so ToLong also runs for
        // names that return early.
        const std::int32_t table = ToLong(GetMIBTableNo(tableName));
        if (tableName == "SCStatusSegmentT") {
            return text;
        }
        if (tableName == "SCStatusBandT") {
            return "Information already provided in LineBandTable";
        }
        if (tableName == "LineSegmentT") {
            return "Information already provided in SCStatusSegmentTable";
        }
        text = kCrLf;
        text += bRemote ? kRemoteBanner : kLocalBanner;
        const MibTableLayout* layout = mibTableLayout(tableName);
        // Only the banner is returned when the table has no row list, and when a vendor block is
        // asked for the remote side.
        if (layout == nullptr || (layout->vendorBlock && bRemote)) {
            return text;
        }
        appendRows(m, *layout, table, bRemote ? kRemoteIndexBase : 0, text);
    } catch (const std::exception& ex) {
        const DeskError e = toDeskError(ex);
        m.ctx.prompter().message("Describe MIB have exceptions, err num =" + std::to_string(e.number()) +
                                 ",desc=" + e.description());
    }
    return text;
}

}  // namespace qdesk
