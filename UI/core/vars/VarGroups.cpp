// The group operations of the variable set and the group file.
//
// A group file line: name, blank, group, blank, display format, " #",
// description, " #", log switch (a blank before it when not negative), " #",
// last-monitored flag ("1" or "0"); lines end in CR LF.

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/FileCase.h"
#include "UI/core/base/FileLines.h"
#include "UI/core/base/NameText.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/core/vars/clsVars.h"

#include <set>

namespace qdesk {
namespace {

// A description goes into one field of one line: a "#" would move the later
// fields and a line break would split the line, so each becomes a blank.
std::string descriptionField(std::string s) {
    for (char& c : s) {
        if (c == '#' || c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return s;
}

// Names and group names are cut from the line at blanks and come before the
// first "#", so a "#" there would shift every field after it; it becomes "_"
// (a blank would shift the blank-separated fields instead).
std::string nameField(std::string s) {
    for (char& c : s) {
        if (c == '#' || c == '\r' || c == '\n') {
            c = '_';
        }
    }
    return s;
}

// Calls f with every non-empty line of a group file's bytes, whatever ends
// its lines.
template <typename F>
void forEachFilledLine(const std::string& bytes, F&& f) {
    for (const std::string& line : fileLines(bytes)) {
        if (!line.empty()) {
            f(std::string_view(line));
        }
    }
}

}  // namespace

void clsVars::SetGroup(const std::string& strKey, const std::string& strG, const std::string& strFormat,
                       const std::string& strShowLog, bool bLastSave, const std::string& strDesc) {
    clsVar* v = vars.find(strKey);
    if (v == nullptr) {
        return;
    }
    // "CORVANE" never takes a variable out of a group the operator gave it.
    if (v->strGroup != "DEFAULT" && strG == "CORVANE") {
        return;
    }
    v->strGroup = strG;
    v->strGroupMemo = trimBlanks(strDesc);
    const auto showlog = tryToInt(strShowLog);
    if (!showlog.ok()) {
        return;
    }
    v->showlog = showlog.value;
    v->bLastSave = bLastSave;
    if (strFormat.empty()) {
        v->iDisplayFormat = 0;
        return;
    }
    const auto format = tryToLong(strFormat);
    if (format.ok()) {
        v->iDisplayFormat = format.value;
    }
}

void clsVars::SetGroupFromFile(AppContext& ctx, const std::string& strFilename) {
    const std::string path = findFileAnyCase(ctx.localPath(strFilename));
    if (!fileExists(path)) {
        return;
    }
    std::string bytes;
    if (readFile(path, bytes)) {
        ctx.prompter().message("Set Group information from file FAIL!");
        return;
    }
    forEachFilledLine(bytes, [this](std::string_view line) {
        const std::string logField = GetField(line, "#", 3);
        std::string showlog(trimBlanksAndTabs(logField));
        if (showlog.empty()) {
            showlog.assign(1, '1');  // not = "1": g++ 12 at -O3 warns falsely (-Wrestrict) on that
        }
        // Name, group and format end where the description starts: a "#"
        // inside a group name would otherwise move every later field.
        const std::string_view head = line.substr(0, line.find('#'));
        SetGroup(GetField(head, " ", 1), GetField(head, " ", 2), GetField(head, " ", 3), showlog,
                 GetField(line, "#", 4) == "1", trimBlanks(GetField(line, "#", 2)));
    });
}

void clsVars::SaveGroup(AppContext& ctx, const std::string& strFilename) const {
    // The file only gains or updates lines: the lines of names this set does
    // not hold (a map that failed to load, the other side's map) are kept.
    // A file loaded as "GROUP.txt" is saved back into it, not beside it.
    const std::string path = findFileAnyCase(ctx.localPath(strFilename));
    std::string previous;
    if (fileExists(path) && readFile(path, previous)) {
        ctx.prompter().message("Save group information to file FAIL!");
        return;
    }
    std::string out;
    std::set<std::string> written;  // name keys: names match without case
    for (const clsVar& v : vars) {
        if (!GetField(v.name, ":", 2).empty()) {
            continue;  // a monitor row variable
        }
        written.insert(nameKey(nameField(v.name)));
        out += nameField(v.name);
        out += ' ';
        out += nameField(v.strGroup);
        out += ' ';
        out += std::to_string(v.iDisplayFormat);
        out += " #";
        out += descriptionField(v.strGroupMemo);
        out += " #";
        if (v.showlog >= 0) {
            out += ' ';
        }
        out += std::to_string(v.showlog);
        out += " #";
        out += v.bLastSave ? '1' : '0';
        out += "\r\n";
    }
    forEachFilledLine(previous, [&](std::string_view line) {
        const std::string name = GetField(line, " ", 1);
        if (vars.find(name) == nullptr && written.count(nameKey(name)) == 0) {
            out += line;
            out += "\r\n";
        }
    });
    if (writeFileAtomically(path, out)) {
        ctx.prompter().message("Save group information to file FAIL!");
    }
}

}  // namespace qdesk
