#include "UI/core/vars/clsVars.h"

#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/DeskFolder.h"
#include "UI/core/base/FileCase.h"
#include "UI/core/base/TextCipher.h"
#include "UI/core/vars/VarMapParser.h"

#include <unistd.h>

namespace qdesk {
namespace {

struct DefaultVar {
    const char* name;
    const char* memtype;
    const char* addr;
    std::int32_t memsize;
};

constexpr DefaultVar kDefaults[] = {
    {"UserDebug0", "X", "0", 1}, {"UserDebug1", "X", "0", 1}, {"UserDebug2", "X", "0", 1},
    {"UserDebug3", "X", "0", 1}, {"UserDebug4", "X", "0", 1}, {"UserDebug5", "X", "0", 1},
    {"UserDebug6", "X", "0", 1}, {"UserDebug7", "X", "0", 1}, {"UserDebug8", "X", "0", 2},
    {"UserDebug9", "L", "0", 1}, {"TraceBuffer", "X", "6000", 3072},
};

}  // namespace

std::string mapLoadFailMessage(const std::string& name) {
    return "Load Quelbrin memory map file FAIL,Maybe variable(" + name + ") definition is dupicated";
}

// The group files are the operator's, often copied from a Windows bench
// ("GROUP_DEF1.txt"): each is the file of that name whatever its case, so
// it is applied, and saved back into, under the name it has.
std::string groupFilePath(AppContext& ctx) {
    const std::int32_t chip = ctx.settings().iChip;
    return findFileAnyCase(
        ctx.programFile(chip == 0 ? std::string("group.txt") : "group" + std::to_string(chip) + ".txt"));
}

std::string defaultGroupFilePath(AppContext& ctx) {
    const std::int32_t chip = ctx.settings().iChip;
    return findFileAnyCase(
        ctx.programFile(chip == 0 ? std::string("group_def.txt") : "group_def" + std::to_string(chip) + ".txt"));
}

std::string clsVars::AddDefVar() {
    std::string firstClash;
    for (const DefaultVar& d : kDefaults) {
        if (vars.emplace(d.name, d.memtype, d.addr, d.memsize, {}) == nullptr && firstClash.empty()) {
            firstClash = d.name;
        }
    }
    if (!vars.contains("DipSettings")) {
        vars.emplace("DipSettings", "P", "7FDF", 1, {});
    }
    return firstClash;
}

void clsVars::LoadVar(AppContext& ctx, const std::string& strFilename, bool bEncrypt, bool bClear) {
    if (strFilename.empty()) {
        return;
    }
    const std::string path = ctx.localPath(strFilename);
    if (!fileExists(path)) {
        if (bClear) {
            ctx.prompter().message("Can't get " + strFilename);
        }
        return;
    }
    // The whole file is read and deciphered before the set is touched, so a
    // file that cannot be read leaves the set as it was.
    std::string bytes;
    if (FileError e = readFile(path, bytes)) {
        ctx.prompter().message(mapLoadFailMessage(""));
        return;
    }
    if (hasBinaryBytes(bytes)) {
        ctx.prompter().message(mapLoadFailMessage(""));
        return;
    }
    // Only a first line with the variable-list layout makes a variable list:
    // an enciphered listing can begin with X, Y or L too.
    const bool varList = isVarListLine(firstLine(bytes));
    std::string text;
    if (varList || !bEncrypt) {
        text = std::move(bytes);
    } else {
        text = DecryptText(ctx.random(), ctx.settings().strCipherKey, bytes);
    }

    VarCollection loaded;
    if (!bClear) {
        loaded = std::move(vars);
    }
    const auto sink = [&](const VarDefinition& d) { loaded.emplace(d.name, d.memtype, d.addr, d.memsize, d.memo); };
    const MapParseResult r = varList ? parseVarList(text, sink) : parseMapListing(text, sink);
    if (bClear && r.ok() && r.defined == 0 && text.find_first_not_of(" \t\r\n\f\x1a") != std::string::npos) {
        // Text that defines nothing at all is not a map, or was deciphered
        // under the wrong key: the set stays as it was. A file that only
        // extends the set (hw.lst: often comments only, or a plain listing
        // in an enciphered installation) adds nothing and says nothing.
        ctx.prompter().message(mapLoadFailMessage(""));
        return;
    }
    vars = std::move(loaded);
    if (!r.ok()) {
        ctx.prompter().message(mapLoadFailMessage(r.errorName));
        return;
    }
    if (bClear) {
        const std::string clash = AddDefVar();
        if (!clash.empty()) {
            ctx.prompter().message(mapLoadFailMessage(clash));
        }
    }
    // The program's files and the library's logs are found in its folder.
    const int rc = ::chdir(throughHeldFolder(ctx.programFolder()).c_str());
    (void)rc;
}

}  // namespace qdesk
