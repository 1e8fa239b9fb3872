/*
 * Turns the text of a MIB header into a flat list of MibNode records, reading it line by line with
 * a small carried-over state. parseMibHeader squeezes the blanks in each line and passes it to
 * applyLine. applyLine first updates the ReaderState from markers: the level, the last idx count,
 * and the parent text between the first two "%". Then, for a "#define" line with the prefix, it
 * records a node stamped with that state, so each define takes the markers seen on earlier lines
 * and on its own line. Getnode reads a file, parses it, and adds the path to a read error.
 */
#include "UI/workbench/mib/MibHeader.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/FileLines.h"
#include "UI/core/base/TextHelpers.h"

namespace qdesk {
namespace {

constexpr std::string_view kPrefix = "KV_MIB_";
constexpr std::size_t kIdxWindow = 8;  // "%idx=" and at most three digits

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = toLowerAscii(c);
    }
    return out;
}

struct ReaderState {
    std::string parent;
    std::int32_t level = 0;
    // Starts at 1, so defines read before any "%idx=" marker get one index.
    std::int32_t idxCount = 1;
};

// Applies one squeezed line; false when it ends the reading.
bool applyLine(const std::string& line, ReaderState& st, std::vector<MibNode>& nodes) {
    const std::string lower = lowerAscii(line);
    // Markers are searched for in a lowercased copy so any case matches. Names and the parent are
    // cut from the original line, at the same positions since lowercasing keeps the length, to
    // keep their case.
    if (lower.find("%end%") != std::string::npos) {
        return false;
    }
    // Tested in this order, so a line holding several level markers takes the first one listed:
    // entrys over table over group.
    if (lower.find("%entrys%") != std::string::npos) {
        st.level = 3;
    } else if (lower.find("%table%") != std::string::npos) {
        st.level = 2;
    } else if (lower.find("%group%") != std::string::npos) {
        st.level = 1;
    }
    const std::size_t idx = lower.find("%idx=");
    if (idx != std::string::npos) {
        // For "%idx=12%" the window is those eight characters, the next "%" is at 7 and the digits
        // are "12". Without a closing "%" inside the window, the rest of the window is taken.
        const std::string window = line.substr(idx, kIdxWindow);
        const std::size_t close = window.find('%', 5);
        const std::string digits = window.substr(5, close == std::string::npos ? std::string::npos : close - 5);
        st.idxCount = ToLong(digits);
    }
    // The text between the first two "%" of any line, marker or not, becomes the parent for this
    // define and every later one until another such line.
    const std::size_t first = line.find('%');
    if (first != std::string::npos) {
        const std::size_t second = line.find('%', first + 1);
        if (second != std::string::npos) {
            st.parent = line.substr(first + 1, second - first - 1);
        }
    }
    if (lower.find("#define") == std::string::npos) {
        return true;
    }
    const std::size_t at = line.find(kPrefix);
    if (at == std::string::npos) {
        return true;
    }
    const std::size_t nameStart = at + kPrefix.size();
    // After squeezing, one blank separates name from number: "#define KV_MIB_Foo 3" gives Name
    // "Foo" and Number 3. A missing or non-numeric number leaves 0.
    const std::size_t nameEnd = line.find(' ', nameStart);
    MibNode node;
    node.Name = line.substr(nameStart, nameEnd == std::string::npos ? std::string::npos : nameEnd - nameStart);
    if (nameEnd != std::string::npos) {
        const std::size_t numEnd = line.find(' ', nameEnd + 1);
        const std::string number =
            line.substr(nameEnd + 1, numEnd == std::string::npos ? std::string::npos : numEnd - nameEnd - 1);
        const Converted<std::int32_t> n = tryToLong(number);
        node.Number = n.ok() ? n.value : 0;
    }
    node.Parent = st.parent;
    node.Level = st.level;
    node.IdxCount = st.idxCount;
    nodes.push_back(std::move(node));
    return true;
}

}  // namespace

std::vector<MibNode> parseMibHeader(std::string_view text) {
    std::vector<MibNode> nodes;
    ReaderState st;
    // Reading stops at the first line containing "%end%", and nothing of that line is recorded.
    for (const std::string& line : fileLines(std::string(text))) {
        if (!applyLine(SqueezeBlanks(line), st, nodes)) {
            break;
        }
    }
    return nodes;
}

std::vector<MibNode> Getnode(const std::string& path) {
    std::string bytes;
    if (FileError e = readFile(path, bytes)) {
        // The window's load says only the error otherwise; the operator must
        // learn which header it looked for (its name follows the MIB2 mode).
        throw DeskError(e->errorNumber(), e->description() + ": " + path);
    }
    return parseMibHeader(bytes);
}

}  // namespace qdesk
