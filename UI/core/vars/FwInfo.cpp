/*
 * Reads the firmware's identity words from the box and formats them for the operator. ReadFwInfo
 * first reads a pointer word at 7fff. In MIB2 mode it then takes the six fields from MIB reads;
 * otherwise it reads six consecutive words from the space and address the pointer names, plus a
 * package word at 7fef. The remote-side flag comes last, from the terminal word. GetFwInfoText and
 * GetProductName turn a filled FwInfo into text, and ReadFwInfo always returns "".
 */
#include "UI/core/vars/FwInfo.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/vars/MibRead.h"

#include <array>
#include <cstdio>
#include <utility>

namespace qdesk {
namespace {

// Memory space codes for ReadMemory, chosen by the pointer's first character.
constexpr int kSpaceP = 0x00;
constexpr int kSpaceX = 0x40;
constexpr int kSpaceY = 0x80;
constexpr std::size_t kReadRoom = 4096;

struct Product {
    const char* code;
    const char* name;
};

// Board code to name, matched exactly by GetProductName, so a code must be exactly these six
// characters.
constexpr std::array<Product, 6> kProducts = {{
    {"000001", "Pelmor"},
    {"000002", "Quist"},
    {"000003", "Dravel"},
    {"000004", "Lunet"},
    {"000011", "Tavik"},
    {"000012", "Selvan"},
}};

// One word: the read's value trimmed, then its first six characters. false
// when the library refused the read.
bool readWord(DeskModule& m, const std::string& address, int space, std::string& word) {
    // The buffer is filled with spaces so that trimming removes whatever the read did not
    // overwrite.
    std::string buffer(kReadRoom, ' ');
    if (requireLinkValue(m.link.ReadMemory(m.ctx.settings().iPort, address, buffer, space)) == 0) {
        return false;
    }
    word = std::string(trimBlanksAndTabs(buffer).substr(0, 6));
    return true;
}

// Bit 0 of the terminal word. A text that is not hexadecimal (MIB2 mode can
// give "NA") names no remote side.
bool remoteSide(const std::string& terminal) {
    const Converted<std::int32_t> v = tryHexToLong(terminal);
    // "0003" has bit 0 set and names the remote side; "0002" and "NA" do not.
    return v.ok() && (v.value & 1) != 0;
}

void readFromMib(DeskModule& m, FwInfo& info) {
    // The first read, in decimal, wakes the layout check; its value is not used.
    GetMIBValue(m, 1, 2, 1, 1, 1, 1, 0);
    std::array<std::string*, 6> fields = {&info.strVer, &info.strDate, &info.strTime,
                                          &info.strBoard, &info.strTerminal, &info.strExtra};
    // Index i + 1 selects the fields in the order Ver, Date, Time, Board, Terminal, Extra;
    // strPackVer is not filled on this path.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        *fields[i] = GetMIBValue(m, 1, 2, 1, 1, static_cast<std::int32_t>(i + 1), 1, 1);
    }
}

// false when a read was refused (the fields before it stay).
bool readFromMemory(DeskModule& m, FwInfo& info, const std::string& pointer) {
    // pointer is never empty here, since ReadFwInfo returns first for an empty one; '0' selects P,
    // '1' selects X, and anything else selects Y.
    const char spaceDigit = pointer[0];
    const int space = spaceDigit == '0' ? kSpaceP : (spaceDigit == '1' ? kSpaceX : kSpaceY);
    // The last five characters are the hex base address: pointer "1012A0" selects space X and base
    // "012A0". The first word is read at the base text as given, and the rest at base + 1 to base
    // + 5 in upper-case hex.
    const std::string baseText = pointer.size() > 5 ? pointer.substr(pointer.size() - 5) : pointer;
    const std::int32_t base = valueOrThrow(tryHexToLong(baseText));
    std::array<std::string*, 6> fields = {&info.strVer, &info.strDate, &info.strTime,
                                          &info.strBoard, &info.strTerminal, &info.strExtra};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string address = i == 0 ? baseText : upperHexText(static_cast<std::uint32_t>(base) + i);
        std::string word;
        if (!readWord(m, address, space, word)) {
            return false;
        }
        *fields[i] = word;
    }
    std::string package;
    if (!readWord(m, "7fef", kSpaceP, package)) {
        return false;
    }
    info.strPackVer = PackageVersionName(package);
    return true;
}

}  // namespace

std::string PackageVersionName(const std::string& word) {
    // The comparison ignores case and uses the first six characters; a shorter or unknown word
    // gives "other".
    const std::string w = toUpperAscii(word.substr(0, 6));
    if (w == "000001") {
        return "V1";
    }
    if (w == "000002") {
        return "V2A";
    }
    if (w == "000003") {
        return "V2B";
    }
    if (w == "000004") {
        return "V2C";
    }
    return "other";
}

std::string ReadFwInfo(DeskModule& m, FwInfo& info) {
    std::string pointer;
    // A refused read returns quietly; only an empty pointer is reported to the operator.
    if (!readWord(m, "7fff", kSpaceP, pointer)) {
        return {};
    }
    if (pointer.empty()) {
        m.ctx.prompter().message("Can't get firmwareinfo");
        return {};
    }
    if (m.ctx.settings().bMIB2) {
        readFromMib(m, info);
    } else if (!readFromMemory(m, info, pointer)) {
        return {};
    }
    // Reached only when every read succeeded or the MIB path ran.
    info.bRT = remoteSide(info.strTerminal);
    return {};
}

std::string GetFwInfoText(const FwInfo& info, int mode) {
    // With no version, nothing is shown at all.
    if (info.strVer.empty()) {
        return {};
    }
    // Mode 0 gives one comma-separated line starting "Firmware Ver= ..."; any other mode uses CRLF
    // lines. Only mode 1 adds the site and product lines.
    const std::string sep = mode == 0 ? "," : "\r\n";
    std::string text = mode == 0 ? "Firmware " : "";
    text += "Ver= " + info.strVer;
    text += sep + "Date= " + info.strDate;
    text += sep + "Time= " + info.strTime;
    text += sep + "Board= " + info.strBoard;
    text += sep + "Terminal= " + info.strTerminal;
    text += sep + "PackVer= " + info.strPackVer;
    if (mode == 1) {
        text += sep + (info.bRT ? "Site:RT(CPE)" : "Site:OT(CO)");
        text += sep + "Product=" + GetProductName(info.strBoard);
    }
    return text;
}

std::string GetProductName(const std::string& code) {
    for (const Product& p : kProducts) {
        if (code == p.code) {
            return p.name;
        }
    }
    // An unknown board code gives "".
    return {};
}

}  // namespace qdesk
