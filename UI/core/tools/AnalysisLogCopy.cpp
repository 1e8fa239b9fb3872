#include "UI/core/tools/AnalysisLogCopy.h"

#include "UI/core/base/DeskFiles.h"

#include <filesystem>

namespace qdesk {

bool SaveAnalysisLog(AppContext& ctx, const std::string& pathText) {
    const auto b = pathText.find_first_not_of(' ');
    if (b == std::string::npos) {
        return false;
    }
    const std::string shown = pathText.substr(b, pathText.find_last_not_of(' ') - b + 1);
    std::string path = ctx.localPath(shown);
    if (std::filesystem::path(path).is_relative()) {
        path = ctx.programFile(path);
    }
    const std::string dump = ctx.programFile("run.out");
    // Without a dump there is nothing to keep, and an existing copy must not
    // be given up for nothing.
    if (!fileExists(dump)) {
        ctx.prompter().message(dump + " does not exist, nothing to save");
        return false;
    }
    if (fileExists(path)) {
        const PromptAnswer a = ctx.prompter().message(shown + " exist, replace? ", {}, PromptButtons::YesNo);
        if (a != PromptAnswer::Yes) {
            return false;
        }
    }
    // The copy replaces the old file in one step, so a failed copy leaves it as it was.
    if (auto err = copyFileAtomically(dump, path)) {
        ctx.prompter().message(shown + " can't be written: " + err->description());
        return false;
    }
    return true;
}

}  // namespace qdesk
