#pragma once
// The dialogs of the operator program: message boxes (with their buttons),
// input boxes and the file-open dialog. The program shows Qt dialogs; tests
// use ScriptedPrompter, which records every text and returns queued answers.
// Every call but notify() blocks its caller until answered. Called on the
// user-interface thread only.

#include <optional>
#include <string>

namespace qdesk {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Question, Warning, Critical };
enum class PromptAnswer { Ok, Cancel, Yes, No };

class Prompter {
public:
    virtual ~Prompter() = default;

    // A message box. An empty caption stands for the program's own title.
    virtual PromptAnswer message(const std::string& text, const std::string& caption = {},
                                 PromptButtons buttons = PromptButtons::Ok,
                                 PromptIcon icon = PromptIcon::None) = 0;

    // A notice: shown without waiting for the operator, so the work in hand
    // (a poll, a run, their timers) goes on. A prompter without a box of
    // that kind shows a message box.
    virtual void notify(const std::string& text) { message(text); }

    // An input box; nullopt when the operator cancels.
    virtual std::optional<std::string> input(const std::string& prompt, const std::string& title = {},
                                             const std::string& defaultText = {}) = 0;

    // The file-open dialog. filter is in the "Label (*.ext)|*.ext|..." form.
    // The chosen path, or "" when the operator cancels.
    virtual std::string openFile(const std::string& filter, const std::string& initialFolder = {},
                                 const std::string& title = {}) = 0;

    // The folder dialog: the chosen folder, or "" when the operator cancels.
    virtual std::string chooseFolder(const std::string& initialFolder = {}, const std::string& title = {}) = 0;

    // This prompter is being replaced by next (a close that nobody watches):
    // each dialog it still has up is put to next and answered with next's
    // answer, so a caller waiting there goes on. The answers take effect
    // when the caller's wait runs its events again. A prompter whose dialogs
    // never stay up has nothing to hand over.
    virtual void handOver(Prompter& /*next*/) {}
};

}  // namespace qdesk
