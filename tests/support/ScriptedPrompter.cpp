/*
 * Answers the dialog calls from queues the test fills, recording each call first. Message answers,
 * input texts and paths are taken in call order, and paths are one queue shared by the file and
 * folder dialogs. A call that finds its queue empty adds to the unanswered count and gets a
 * default.
 */
#include "tests/support/ScriptedPrompter.h"

namespace qdesk {

PromptAnswer ScriptedPrompter::message(const std::string& text, const std::string& caption,
                                       PromptButtons buttons, PromptIcon icon) {
    m_records.push_back({PromptKind::Message, text, caption, {}, buttons, icon});
    // whileShown runs after the record and before the answer is taken, so an answer it queues is
    // the one this box gets.
    if (whileShown) {
        whileShown(text);
    }
    if (m_answers.empty()) {
        ++m_unanswered;
        // With nothing queued, yes-no boxes get Yes and any other button set gets Ok, OkCancel
        // included.
        return (buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel) ? PromptAnswer::Yes
                                                                                          : PromptAnswer::Ok;
    }
    const PromptAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void ScriptedPrompter::notify(const std::string& text) {
    // Notices touch no queue and never add to the unanswered count.
    m_records.push_back({PromptKind::Notice, text, {}, {}, PromptButtons::Ok, PromptIcon::Warning});
}

std::optional<std::string> ScriptedPrompter::input(const std::string& prompt, const std::string& title,
                                                   const std::string& defaultText) {
    m_records.push_back(
        {PromptKind::Input, prompt, title, defaultText, PromptButtons::OkCancel, PromptIcon::None});
    // A queued nullopt is a scripted cancel and is not counted; only an empty queue is.
    if (m_inputs.empty()) {
        ++m_unanswered;
        return std::nullopt;
    }
    std::optional<std::string> answer = std::move(m_inputs.front());
    m_inputs.pop_front();
    return answer;
}

std::string ScriptedPrompter::openFile(const std::string& filter, const std::string& initialFolder,
                                       const std::string& title) {
    m_records.push_back(
        {PromptKind::OpenFile, filter, title, initialFolder, PromptButtons::OkCancel, PromptIcon::None});
    return nextPath();
}

// Shared by openFile and chooseFolder, so a queued path goes to whichever of them is called next.
std::string ScriptedPrompter::nextPath() {
    if (m_files.empty()) {
        ++m_unanswered;
        return {};
    }
    std::string path = std::move(m_files.front());
    m_files.pop_front();
    return path;
}

std::string ScriptedPrompter::chooseFolder(const std::string& initialFolder, const std::string& title) {
    m_records.push_back({PromptKind::ChooseFolder, {}, title, initialFolder, PromptButtons::OkCancel, PromptIcon::None});
    return nextPath();
}

std::vector<std::string> ScriptedPrompter::textsOf(PromptKind kind) const {
    std::vector<std::string> texts;
    for (const auto& r : m_records) {
        if (r.kind == kind) {
            texts.push_back(r.text);
        }
    }
    return texts;
}

std::vector<std::string> ScriptedPrompter::messages() const {
    return textsOf(PromptKind::Message);
}

std::vector<std::string> ScriptedPrompter::notices() const {
    return textsOf(PromptKind::Notice);
}

void ScriptedPrompter::clear() {
    m_records.clear();
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
    // whileShown is left as it was.
    m_unanswered = 0;
}

}  // namespace qdesk
