/*
 * Implements the fake link's calls. Each call first goes through begin, which logs it and turns
 * the missing-library and missing-function knobs into a fault. Only a call that gets past that
 * reaches the memory map, the MIB tables or a plain success value of 1. Memory calls parse their
 * address and value text with parseHex, and words are kept masked to 24 bits, so any word that is
 * written and read back comes out as six upper-case hex digits.
 */
#include "tests/support/FakeLinkApi.h"

#include <cstdio>

namespace qdesk {
namespace {

// Masking before formatting keeps the text at six digits and inside buf, for example 0x1A2B gives
// "001A2B" and 0x7001A2B gives "001A2B" as well.
std::string hex6(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(v & 0xFFFFFFu));
    return buf;
}

// The interval is left out of the log line, so "ReadMIB 1 2 3 0 4" reads the same whatever
// interval the caller passed.
std::string mibLine(const char* name, int port, int group, int table, int index, int param) {
    return std::string(name) + " " + std::to_string(port) + " " + std::to_string(group) + " " +
           std::to_string(table) + " " + std::to_string(index) + " " + std::to_string(param);
}

}  // namespace

// Shifting wraps at 32 bits, so with more than eight digits only the last eight survive before the
// mask. For example "123456789" becomes 0x23456789, then 0x456789. "0x10" gives 0, because the x
// stops the scan.
std::uint32_t FakeLinkApi::parseHex(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    std::uint32_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        }
        if (d < 0) {
            break;
        }
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return v & 0xFFFFFFu;
}

// Both memory calls mask the address, so 0x1000010 and 0x10 name the same word.
std::uint32_t FakeLinkApi::word(int port, int space, std::uint32_t address) const {
    const auto it = m_memory.find({port, space, address & 0xFFFFFFu});
    return it == m_memory.end() ? 0 : it->second;
}

void FakeLinkApi::setWord(int port, int space, std::uint32_t address, std::uint32_t value) {
    m_memory[{port, space, address & 0xFFFFFFu}] = value & 0xFFFFFFu;
}

// The line is logged before the knobs are checked, so faulted calls still appear in calls.
// libraryMissing wins over missingFunctions.
LinkResult FakeLinkApi::begin(const std::string& name, const std::string& logLine) {
    calls.push_back(logLine);
    LinkResult r;
    if (libraryMissing) {
        r.fault = LinkFault::LibraryMissing;
        r.detail = "libQuelbrinLink.so (fake: no library)";
    } else if (missingFunctions.count(name) != 0) {
        r.fault = LinkFault::FunctionMissing;
        r.detail = name + " in libQuelbrinLink.so";
    }
    return r;
}

LinkResult FakeLinkApi::QBAction(int code, int value) {
    LinkResult r = begin("QBAction", "QBAction " + std::to_string(code) + " " + std::to_string(value));
    r.value = r.reached() ? 1 : 0;
    return r;
}

// The error out-parameter is written only when the call is reached. A faulted call leaves the
// caller's variable unchanged.
LinkResult FakeLinkApi::QBGetLastError(int unused, int& error) {
    LinkResult r = begin("QBGetLastError", "QBGetLastError " + std::to_string(unused));
    if (r.reached()) {
        error = 20;
        r.value = 1;
    }
    return r;
}

// The log keeps the address text as given, not the parsed value.
LinkResult FakeLinkApi::ReadMemory(int port, const std::string& address, std::string& value, int space) {
    const std::uint32_t a = parseHex(address);
    LinkResult r = begin("ReadMemory", "ReadMemory " + std::to_string(port) + " " + address + " " +
                                           std::to_string(space));
    if (!r.reached()) {
        return r;
    }
    // readCount also counts reads that are then refused. onRead runs first, so a hook can change
    // the word that this same read reports.
    ++readCount;
    if (onRead) {
        onRead(port, space, a);
    }
    // A refused read leaves value untouched. With readsBeforeRefusal set to 2, the first two reads
    // count it down to 0 and succeed, and every later read is refused. The default of -1 never
    // reaches 0.
    if (refuseReads || readsBeforeRefusal == 0) {
        return r;
    }
    if (readsBeforeRefusal > 0) {
        --readsBeforeRefusal;
    }
    value = readReply ? *readReply : hex6(word(port, space, a));
    r.value = 1;
    return r;
}

LinkResult FakeLinkApi::WriteMemory(int port, const std::string& address, const std::string& value,
                                    int space) {
    // The value goes through parseHex too, so "ABCDEF12" is stored as 0xCDEF12.
    const std::uint32_t a = parseHex(address);
    LinkResult r = begin("WriteMemory", "WriteMemory " + std::to_string(port) + " " + address + " " + value +
                                            " " + std::to_string(space));
    if (!r.reached() || refuseWrites) {
        return r;
    }
    ++writeCount;
    const std::uint32_t v = parseHex(value);
    setWord(port, space, a, v);
    r.value = 1;
    // onWrite runs after the store, so the hook sees the new word and may overwrite it.
    if (onWrite) {
        onWrite(port, space, a, v);
    }
    return r;
}

LinkResult FakeLinkApi::ReadMIB(int port, int group, int table, int index, int param, int /*interval*/,
                                std::string& value) {
    LinkResult r = begin("ReadMIB", mibLine("ReadMIB", port, group, table, index, param));
    if (!r.reached()) {
        return r;
    }
    const auto it = mibValues.find({port, group, table, index, param});
    // A missing key refuses the read and leaves value untouched. When the key is present, the text
    // is written even if readMibCode supplies a different result.
    if (it == mibValues.end()) {
        return r;
    }
    value = it->second;
    r.value = readMibCode.value_or(1);
    return r;
}

LinkResult FakeLinkApi::WriteMIB(int port, int group, int table, int index, int param, const std::string& value) {
    LinkResult r = begin("WriteMIB", mibLine("WriteMIB", port, group, table, index, param) + " " + value);
    if (r.reached() && !refuseMibWrites) {
        // This creates or replaces the object, so a later ReadMIB on the same key returns the new
        // text.
        mibValues[{port, group, table, index, param}] = value;
        r.value = 1;
    }
    return r;
}

LinkResult FakeLinkApi::DescMIB(int port, int group, int table, int index, int param, int /*interval*/,
                                std::string& value) {
    LinkResult r = begin("DescMIB", mibLine("DescMIB", port, group, table, index, param));
    if (!r.reached()) {
        return r;
    }
    // Same rules as ReadMIB, applied to the description table and descMibCode.
    const auto it = mibDescriptions.find({port, group, table, index, param});
    if (it == mibDescriptions.end()) {
        return r;
    }
    value = it->second;
    r.value = descMibCode.value_or(1);
    return r;
}

LinkResult FakeLinkApi::DescDriver(std::string& value) {
    LinkResult r = begin("DescDriver", "DescDriver");
    if (r.reached()) {
        value = "Driver verion=1.71, MIB version=000600, Parsing FW version=,EndMark Addr=007e92";
        r.value = 1;
    }
    return r;
}

LinkResult FakeLinkApi::DumpMemory(int port, int space, const std::string& address, int count,
                                   const std::string& path, int format) {
    LinkResult r = begin("DumpMemory", "DumpMemory " + std::to_string(port) + " " + std::to_string(space) + " " +
                                           address + " " + std::to_string(count) + " " + path + " " +
                                           std::to_string(format));
    // No file or memory is touched; the call is only logged and reports 1.
    r.value = r.reached() ? 1 : 0;
    return r;
}

LinkResult FakeLinkApi::DumpMemoryWithCount(int count, const std::string& address, int space,
                                            const std::string& address2, int space2) {
    LinkResult r = begin("DumpMemoryWithCount", "DumpMemoryWithCount " + std::to_string(count) + " " + address +
                                                    " " + std::to_string(space) + " " + address2 + " " +
                                                    std::to_string(space2));
    r.value = r.reached() ? 1 : 0;
    return r;
}

LinkResult FakeLinkApi::ReadRemoteFile(const std::string& localPath, const std::string& remoteName) {
    LinkResult r = begin("ReadRemoteFile", "ReadRemoteFile " + localPath + " " + remoteName);
    r.value = r.reached() ? 1 : 0;
    return r;
}

LinkResult FakeLinkApi::WriteRemoteFile(const std::string& localPath, const std::string& remoteName) {
    LinkResult r = begin("WriteRemoteFile", "WriteRemoteFile " + localPath + " " + remoteName);
    r.value = r.reached() ? 1 : 0;
    return r;
}

LinkResult FakeLinkApi::RawCommand(const std::string& text) {
    // The result of begin is passed on unchanged, so a reached call keeps LinkResult's default
    // value.
    return begin("RawCommand", "RawCommand " + text);
}

LinkResult FakeLinkApi::SetIPPort(const std::string& address, int port) {
    return begin("SetIPPort", "SetIPPort " + address + " " + std::to_string(port));
}

LinkResult FakeLinkApi::SetUSBSerialNumber(const std::string& serial) {
    return begin("SetUSBSerialNumber", "SetUSBSerialNumber " + serial);
}

}  // namespace qdesk
