/*
 * Answers every prompt without a user. sayUnattended cuts each request to one line and writes it
 * to standard error with a program prefix and to the program log. Each request then gets the reply
 * that leaves things unchanged.
 */
#include "UI/core/base/UnattendedPrompter.h"

#include "UI/core/base/DeskLogs.h"
#include "UI/core/base/TextHelpers.h"

#include <cstdio>

namespace qdesk {
namespace {

const char* const kNotAsked = " (not asked: the program is closing)";

// What a file dialog was to ask for, from its title or else the kinds of
// file its filter offers ("Group File (*.txt)"), so the line tells which
// dialog went unanswered.
std::string fileDialogSubject(const std::string& title, const std::string& filter, const char* fallback) {
    if (!title.empty()) {
        return title;
    }
    std::string kinds;
    const std::vector<std::string> parts = SplitToArray(filter, "|");
    // Filters alternate description and pattern, so the even items are the descriptions. "Group
    // File (*.txt)|*.txt" gives "Open file: Group File (*.txt)".
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        if (!parts[i].empty()) {
            kinds += (kinds.empty() ? ": " : ", ") + parts[i];
        }
    }
    return fallback + kinds;
}

}  // namespace

void sayUnattended(AppContext& ctx, const std::string& text) {
    std::string line = text;
    // Trailing CR and LF are dropped so the fixed "\n" below ends each line exactly once.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    std::fprintf(stderr, "QuelbrinDesk: %s\n", line.c_str());
    // Flushed at once so the line is out even if the process ends right after.
    std::fflush(stderr);
    std::string log;
    AppendLog(ctx, log, line, false);
}

PromptAnswer UnattendedPrompter::message(const std::string& text, const std::string& caption,
                                         PromptButtons buttons, PromptIcon /*icon*/) {
    sayUnattended(m_ctx, caption.empty() ? text : caption + ": " + text);
    // A question gets Cancel when it offers one, else No; a plain OK box gets Ok.
    switch (buttons) {
        case PromptButtons::OkCancel:
        case PromptButtons::YesNoCancel:
            return PromptAnswer::Cancel;
        case PromptButtons::YesNo:
            return PromptAnswer::No;
        case PromptButtons::Ok:
            break;
    }
    return PromptAnswer::Ok;
}

void UnattendedPrompter::notify(const std::string& text) {
    sayUnattended(m_ctx, text);
}

std::optional<std::string> UnattendedPrompter::input(const std::string& prompt, const std::string& /*title*/,
                                                     const std::string& /*defaultText*/) {
    sayUnattended(m_ctx, prompt + kNotAsked);
    return std::nullopt;
}

std::string UnattendedPrompter::openFile(const std::string& filter, const std::string& /*initialFolder*/,
                                         const std::string& title) {
    sayUnattended(m_ctx, fileDialogSubject(title, filter, "Open file") + kNotAsked);
    return {};
}

std::string UnattendedPrompter::chooseFolder(const std::string& /*initialFolder*/, const std::string& title) {
    // With no filter and no title, the line reads just "Choose folder" plus the not-asked note.
    sayUnattended(m_ctx, fileDialogSubject(title, {}, "Choose folder") + kNotAsked);
    return {};
}

}  // namespace qdesk
