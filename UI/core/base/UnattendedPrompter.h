#pragma once
// The prompter of a close that nobody watches (a logout, kill or Ctrl+C):
// every box and dialog, file dialogs included, becomes a line on standard
// error and in the program log, and
// returns at once with the answer that changes nothing (OK for a message,
// Cancel or No for a question, nothing for an input or a file dialog), so
// the close goes on to its end. User-interface thread only.

#include "UI/core/base/Prompter.h"

#include <string>

namespace qdesk {

class AppContext;

class UnattendedPrompter final : public Prompter {
public:
    explicit UnattendedPrompter(AppContext& ctx) : m_ctx(ctx) {}

    PromptAnswer message(const std::string& text, const std::string& caption, PromptButtons buttons,
                         PromptIcon icon) override;
    void notify(const std::string& text) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& defaultText) override;
    std::string openFile(const std::string& filter, const std::string& initialFolder,
                         const std::string& title) override;
    std::string chooseFolder(const std::string& initialFolder, const std::string& title) override;

private:
    AppContext& m_ctx;
};

// Writes text, without its trailing line ends, to standard error and to the
// program log. What a box would have said during an unattended close.
void sayUnattended(AppContext& ctx, const std::string& text);

}  // namespace qdesk
