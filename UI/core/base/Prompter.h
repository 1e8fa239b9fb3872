#pragma once
// The dialogs of the operator program: message boxes (with their buttons),
// input boxes and the file-open dialog. The program shows Qt dialogs; tests
// use ScriptedPrompter, which records every text and returns queued answers.
// Every call blocks its caller until answered. Called on the user-interface
// thread only.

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

    // An input box; nullopt when the operator cancels.
    virtual std::optional<std::string> input(const std::string& prompt, const std::string& title = {},
                                             const std::string& defaultText = {}) = 0;

    // The file-open dialog. filter is in the "Label (*.ext)|*.ext|..." form.
    // The chosen path, or "" when the operator cancels.
    virtual std::string openFile(const std::string& filter, const std::string& initialFolder = {},
                                 const std::string& title = {}) = 0;

    // The folder dialog: the chosen folder, or "" when the operator cancels.
    virtual std::string chooseFolder(const std::string& initialFolder = {}, const std::string& title = {}) = 0;
};

}  // namespace qdesk
