/*
 * GetMIBValue reads one MIB object into a buffer of 4096 blanks. Near-end indexes go straight
 * through the link's ReadMIB. For indexes from 128 up, DescMIB describes the object, and its
 * fields give the far-end address and word count for readFarEnd to pull through ReadMemoryR. The
 * text is then checked for the not-available markers and shaped by mode.
 */
#include "UI/core/vars/MibRead.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/base/NumberHelpers.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/core/vars/VarAccess.h"

#include <cstdio>

namespace qdesk {
namespace {

// Indexes from this value up name far-end objects by the difference, so index 130 reads the far
// end's object 2.
constexpr std::int32_t kFarEndIndex = 128;
// Words per mailbox request: a 250-word object goes as 100, 100 and 50.
constexpr std::int32_t kChunkWords = 100;

bool isNotAvailable(const std::string& value) {
    // The TCP route answers in lower case.
    const std::string head = toUpperAscii(value.substr(0, 6));
    // Only the first six characters are compared, so a marker followed by more words still gives
    // "NA".
    return head == "7FFFFF" || head == "7FFFFE" || head == "C69A53";
}

// The text after "=" of a "Name=value" field.
std::string fieldValue(const std::string& description, int n) {
    const std::string field = GetField(description, ",", n);
    const std::size_t eq = field.find('=');
    return eq == std::string::npos ? std::string() : field.substr(eq + 1);
}

// The far end's copy of an object, read through the mailbox; false when a
// request failed.
bool readFarEnd(DeskModule& m, std::int32_t port, const std::string& description, std::string& value) {
    // The description's sixth comma field holds the hex start address and its seventh the word
    // count; a field that is not a number throws.
    const std::int32_t address = valueOrThrow(tryHexToLong(trimBlanksAndTabs(fieldValue(description, 6))));
    std::int32_t left = valueOrThrow(tryToLong(fieldValue(description, 7)));
    // value held DescMIB's description until now; it is emptied so that only the words read
    // collect in it.
    value.clear();
    auto a = static_cast<std::uint32_t>(address);
    while (left > 0) {
        const std::int32_t n = left >= kChunkWords ? kChunkWords : left;
        const std::string words = ReadMemoryR(m, port, upperHexText(a), 0x40, n);
        // A failed chunk loses the words gathered so far, and GetMIBValue returns "".
        if (words.empty()) {
            return false;
        }
        value += words;
        left -= n;
        // Addresses count words, so the next chunk starts n addresses further on.
        a += static_cast<std::uint32_t>(n);
    }
    return true;
}

}  // namespace

std::string GetMIBValue(DeskModule& m, std::int32_t port, std::int32_t group, std::int32_t table,
                        std::int32_t index, std::int32_t param, std::int32_t interval, std::int32_t mode) {
    std::string value(4096, ' ');
    int code = 0;
    if (index < kFarEndIndex) {
        code = requireLinkValue(m.link.ReadMIB(port, group, table, index, param, interval, value));
    } else {
        // DescMIB writes the object's description into value, not its data; it is copied out
        // because readFarEnd reuses value for the words.
        code = requireLinkValue(m.link.DescMIB(port, group, table, index - kFarEndIndex, param, interval, value));
        const std::string description = value;
        if (!readFarEnd(m, port, description, value)) {
            return {};
        }
    }
    // The codes -1 and -2 only produce a message, and only in MIB2 mode; the read goes on with
    // whatever value holds.
    if (m.ctx.settings().bMIB2) {
        if (code == -1) {
            m.ctx.prompter().message("MIB version not compatible, data may not correct.Please update driver");
        } else if (code == -2) {
            m.ctx.prompter().message(
                "MIB end marker not correct, please update driver,It still work well when you access old MIB");
        }
    }
    if (isNotAvailable(value)) {
        return "NA";
    }
    if (mode != 0 && mode != 1) {
        return value;
    }
    std::string cleaned = StripNulls(value);
    if (mode == 1) {
        return cleaned;
    }
    // A value longer than six hex digits is not converted; the fixed text "123456" comes back
    // instead.
    if (cleaned.size() > 6) {
        return "123456";
    }
    return HexToDecStr(cleaned);
}

}  // namespace qdesk
