/*
 * AccessVarByName underlies the rest of this code. It looks a variable up in m.Vars, adds the
 * offset to its hex address, and reads or writes six-digit words over the link in the variable's
 * memory space. The write wrappers, ModifyVar and ModemAction go through it. ReadMemoryR drives
 * the mailbox with it: it writes a tagged request into VmeDslCmdReg, writes the command to
 * VmeDslCmd, and polls VmeDslCmd for the answer. It then checks the tag echoed in VmeRxNsfRdId and
 * reads the words from CfgParamsTempBuf. The sequence number in m.modemCount is shared by all
 * requests, and m.lastMailboxError keeps the last outcome.
 */
#include "UI/core/vars/VarAccess.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskLogs.h"
#include "UI/core/base/NumberHelpers.h"
#include "UI/core/base/TextHelpers.h"

#include <cmath>
#include <cstdio>

namespace qdesk {
namespace {

// Whole requests tried before ReadMemoryR gives up.
constexpr int kMailboxAttempts = 3;
// Each attempt polls up to 100 times, sleeping 10 ms between polls, about a second in all.
constexpr int kMailboxPolls = 100;
constexpr int kMailboxPollMs = 10;
constexpr std::int32_t kMailboxMaxWords = 128;
constexpr std::uint32_t kRequestTagBase = 0x200000;
// After the first request, the sequence runs 129 up to 1000000, then wraps to 128. Sequence 129
// gives tag 200081; the largest, 1000000, gives 2F4240, still six digits.
constexpr std::int32_t kSeqFirst = 128;
constexpr std::int32_t kSeqLast = 1000000;

// The word is taken as unsigned, so a 24-bit value with its top bit set stays positive.
std::uint32_t hexOrThrow(std::string_view text) {
    return static_cast<std::uint32_t>(HexToLong(text));
}

// A write counts as taken when AccessVarByName returns "ffffff" rather than "".
bool writeWord(DeskModule& m, const std::string& name, std::int32_t offset, const std::string& value) {
    return !AccessVarByName(m, 1, false, name, value, offset, 1).empty();
}

// One mailbox request; "" when it went through, else the reason.
std::string mailboxAttempt(DeskModule& m, const std::string& address, std::int32_t count) {
    ModemCount& mc = m.modemCount;
    if (mc.iReadSeq < kSeqFirst) {
        mc.iReadSeq = kSeqFirst;
    }
    mc.iReadSeq = mc.iReadSeq < kSeqLast ? mc.iReadSeq + 1 : kSeqFirst;
    const std::string tag = upperHexText(kRequestTagBase + static_cast<std::uint32_t>(mc.iReadSeq));

    // The command word goes last, after its three parameters are in place; || stops at the first
    // refused write.
    if (!writeWord(m, "VmeDslCmdReg", 0, tag) || !writeWord(m, "VmeDslCmdReg", 1, toUpperAscii(address)) ||
        !writeWord(m, "VmeDslCmdReg", 2, upperHexText(static_cast<std::uint32_t>(count))) ||
        !writeWord(m, "VmeDslCmd", 0, "81407D")) {
        return "ReadMemoryR command write fail";
    }
    std::string answer;
    for (int poll = 0; poll < kMailboxPolls; ++poll) {
        if (poll > 0) {
            m.ctx.clock().sleepMs(kMailboxPollMs);
        }
        // Only the first two characters count: 51 is done and 49 failed. Any other answer keeps
        // polling, and after the last poll it is a timeout.
        answer = AccessVarByName(m, 1, true, "VmeDslCmd", "", 0, 1).substr(0, 2);
        if (answer == "51" || answer == "49") {
            break;
        }
    }
    if (answer == "49") {
        return "ReadMemoryR command fail";
    }
    if (answer != "51") {
        return "ReadMemoryR timeout";
    }
    // The firmware copies about ten words a millisecond into its buffer.
    const int settleMs = static_cast<int>(std::nearbyint(static_cast<double>(count) / 10.0));
    if (settleMs > 0) {
        m.ctx.clock().sleepMs(settleMs);
    }
    // The reply's id must equal this request's tag, so words answered for an earlier request are
    // not taken.
    if (AccessVarByName(m, 1, true, "VmeRxNsfRdId", "", 0, 1).substr(0, 6) != tag) {
        return "ReadMemoryR command successfully but typeid value not match";
    }
    return {};
}

}  // namespace

std::string AccessVarByName(DeskModule& m, std::int32_t port, bool bRead, const std::string& name,
                            const std::string& value, std::int32_t offset, std::int32_t fmt) {
    // An unknown name gives "", the same as a refusal.
    const clsVar* v = m.Vars.vars.find(name);
    if (v == nullptr) {
        return {};
    }
    const int space = memSpaceOf(v->memtype);
    // The offset is in words: offset 2 is the word two addresses past the variable's.
    const std::uint32_t base = hexOrThrow(v->addr) + static_cast<std::uint32_t>(offset);
    std::string result;
    if (bRead) {
        std::string buffer(4096, ' ');
        if (requireLinkValue(m.link.ReadMemory(port, upperHexText(base), buffer, space)) == 0) {
            return {};
        }
        // Only the buffer's first six characters, one word, make the result.
        result = buffer.substr(0, 6);
    } else if (value.size() <= 6) {
        if (requireLinkValue(m.link.WriteMemory(port, upperHexText(base), toUpperAscii(value), space)) == 0) {
            return {};
        }
        // "ffffff" marks a taken write; with fmt other than 1 it goes through FormatWord like a
        // read word.
        result = "ffffff";
    } else {
        // Twelve digits write two words, at base and base+1; eight digits are refused with this
        // message.
        if (value.size() % 6 != 0) {
            m.ctx.prompter().message("Multiworld write memory must be 6 digi each");
            return {};
        }
        for (std::size_t k = 0; k * 6 < value.size(); ++k) {
            const std::string piece = toUpperAscii(value.substr(k * 6, 6));
            const std::uint32_t a = base + static_cast<std::uint32_t>(k);
            // A refused piece stops the loop; the pieces before it stay written.
            if (requireLinkValue(m.link.WriteMemory(port, upperHexText(a), piece, space)) == 0) {
                return {};
            }
        }
        result = "ffffff";
    }
    return fmt == 1 ? result : FormatWord(result, fmt);
}

std::string TryWriteVarByName(DeskModule& m, std::int32_t port, const std::string& name, const std::string& value,
                              std::int32_t offset) {
    // A multi-word value of the wrong length is refused with its own message.
    const bool saidAlready = value.size() > 6 && value.size() % 6 != 0;
    if (!AccessVarByName(m, port, false, name, value, offset, 2).empty() || saidAlready) {
        return {};
    }
    return "The box did not take the write of " + name + " on port " + std::to_string(port) +
           "; the word is unchanged";
}

void WriteVarByName(DeskModule& m, std::int32_t port, const std::string& name, const std::string& value,
                    std::int32_t offset) {
    const std::string refusal = TryWriteVarByName(m, port, name, value, offset);
    if (!refusal.empty()) {
        throw DeskError(ErrorNumber::DeviceIo, refusal);
    }
}

std::string ParseVarName(const std::string& name, const std::string& part) {
    std::string port = "1";
    std::string id = name;
    std::string offset = "0";
    // Without a colon, nothing is split: "Foo+2" gives port 1, id "Foo+2" and offset 0.
    const std::string rest = GetField(name, ":", 2);
    if (!rest.empty()) {
        port = GetField(name, ":", 1);
        const std::string after = GetField(rest, "+", 2);
        if (!after.empty()) {
            id = GetField(rest, "+", 1);
            offset = after;
        } else {
            id = rest;
        }
    }
    if (part == "p") {
        return port;
    }
    if (part == "id") {
        return id;
    }
    if (part == "o") {
        return offset;
    }
    return {};
}

std::int32_t ModifyVar(DeskModule& m, std::int32_t port, const std::string& name, const std::string& value) {
    const std::string current = AccessVarByName(m, port, true, name, "", 0, 2);
    std::int64_t next = 0;
    if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
        if (current.empty()) {
            throw DeskError(ErrorNumber::TypeMismatch, "no current value of " + name + " to step from");
        }
        const std::int32_t step = ToLong(std::string_view(value).substr(1));
        // The current word is hex. With "00000A" and "+5", next is 15, written as "F".
        const std::int64_t now = hexOrThrow(current);
        next = value[0] == '+' ? now + step : now - step;
        // Only the step is range-checked; a plain value goes through ToLong as it stands.
        if (next < INT32_MIN || next > INT32_MAX) {
            throw DeskError(ErrorNumber::Overflow);
        }
    } else {
        next = ToLong(value);
    }
    // Negative values come out as eight digits and are refused as a
    // multi-word value, as are values above 0xFFFFFF.
    WriteVarByName(m, port, name, upperHexText(static_cast<std::uint32_t>(next)));
    return 0;
}

std::int32_t ModemAction(DeskModule& m, std::int32_t port, const std::string& action) {
    std::string logText;
    std::string reportText;
    if (action == "disconnect") {
        const std::string flags = AccessVarByName(m, port, true, "SystemFlag3", "", 0, 2);
        if (flags.empty()) {
            throw DeskError(ErrorNumber::TypeMismatch, "SystemFlag3 could not be read");
        }
        // The bit is ORed into the word as read: "000001" is written back as "101".
        WriteVarByName(m, port, "SystemFlag3", upperHexText(hexOrThrow(flags) | 0x000100u));
        reportText = "Modem manually disconnect,cnt=";
    } else if (action == "soft_retrain") {
        AccessVarByName(m, port, true, "SystemFlag3", "", 0, 2);
        WriteVarByName(m, port, "VmeDslCmd", "810007");
        reportText = "Modem manually soft disconnect,cnt=";
    } else {
        return 0;
    }
    // The count moves only after the writes, since a refused write has thrown by then.
    ++m.modemCount.iManualDisc;
    const std::string count = std::to_string(m.modemCount.iManualDisc);
    std::string logPath;
    AppendLog(m.ctx, logPath, "Modem manually disconnect,cnt=" + count, false);
    if (m.ctx.settings().bCRLog) {
        std::string crPath = m.ctx.programFile("CR.txt");
        AppendcipherLog(m.ctx, crPath, reportText + count, false);
    }
    return 0;
}

std::string ReadMemoryR(DeskModule& m, std::int32_t /*port*/, const std::string& address, std::int32_t /*space*/,
                        std::int32_t count) {
    // An over-long request is refused before any mailbox traffic, and lastMailboxError is left as
    // it was.
    if (count > kMailboxMaxWords) {
        return {};
    }
    // reason starts non-empty so that at least one attempt runs; the loop stops at the first
    // attempt that returns "".
    std::string reason = "ReadMemoryR timeout";
    for (int attempt = 0; attempt < kMailboxAttempts && !reason.empty(); ++attempt) {
        reason = mailboxAttempt(m, address, count);
    }
    // Set on success too, which clears an earlier failure's text.
    m.lastMailboxError = reason;
    if (!reason.empty()) {
        // Never hand back the buffer's old words as if they were read.
        return {};
    }
    std::string words;
    words.reserve(static_cast<std::size_t>(count > 0 ? count : 0) * 6);
    for (std::int32_t j = 0; j < count; ++j) {
        // Word j of the reply sits j addresses into CfgParamsTempBuf; one word is read per link
        // call.
        const std::string w = AccessVarByName(m, 1, true, "CfgParamsTempBuf", "", j, 1);
        if (w.size() < 6) {
            m.lastMailboxError = "ReadMemoryR buffer read fail";
            return {};
        }
        words += w.substr(0, 6);
    }
    return words;
}

}  // namespace qdesk
