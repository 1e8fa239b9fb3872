#pragma once
// A prompter for tests: records every dialog in order and answers from
// queues that the test fills beforehand.
//
// A dialog whose queue is empty counts as unanswered (tests can assert there
// were none) and gets: a message box its first button (Ok or Yes), an input
// box a cancel, a file dialog a cancel (""). Single-threaded, like the dialogs.

#include "UI/core/base/Prompter.h"

#include <deque>
#include <functional>
#include <vector>

namespace qdesk {

enum class PromptKind { Message, Input, OpenFile, ChooseFolder, Notice };

struct PromptRecord {
    PromptKind kind = PromptKind::Message;
    std::string text;     // message text, input prompt, file filter
    std::string caption;  // caption, input title, dialog title
    std::string extra;    // input default text, file initial folder
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
};

class ScriptedPrompter final : public Prompter {
public:
    void queueAnswer(PromptAnswer answer) { m_answers.push_back(answer); }
    void queueInput(std::optional<std::string> text) { m_inputs.push_back(std::move(text)); }
    void queueFile(std::string path) { m_files.push_back(std::move(path)); }

    PromptAnswer message(const std::string& text, const std::string& caption, PromptButtons buttons,
                         PromptIcon icon) override;
    // Recorded as a Notice; it waits for nothing.
    void notify(const std::string& text) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& defaultText) override;
    std::string openFile(const std::string& filter, const std::string& initialFolder,
                         const std::string& title) override;
    // Answered from the same queue as the file dialog.
    std::string chooseFolder(const std::string& initialFolder, const std::string& title) override;

    // Runs while a message box is up, before it is answered: a test lets
    // the event loop run there, as a real box does while it waits for OK.
    std::function<void(const std::string& text)> whileShown;

    const std::vector<PromptRecord>& records() const { return m_records; }
    // The text of every message box, in order.
    std::vector<std::string> messages() const;
    // The text of every notice, in order.
    std::vector<std::string> notices() const;
    int unanswered() const { return m_unanswered; }
    void clear();

private:
    std::vector<std::string> textsOf(PromptKind kind) const;
    // The next queued path of the file and folder dialogs; "" when none.
    std::string nextPath();

    std::vector<PromptRecord> m_records;
    std::deque<PromptAnswer> m_answers;
    std::deque<std::optional<std::string>> m_inputs;
    std::deque<std::string> m_files;
    int m_unanswered = 0;
};

}  // namespace qdesk
