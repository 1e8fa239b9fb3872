#pragma once
// The program's dialogs as Qt dialogs: message boxes, input boxes and the
// file-open dialog (the main window's CD, the program's one file dialog).
// Each blocks its caller until answered, running the event loop meanwhile.
// User-interface thread only.

#include "UI/core/base/Prompter.h"

#include <string>

namespace qdesk {

class QtPrompter final : public Prompter {
public:
    // The caption of boxes that name none, and the folder the file dialog
    // opens in when its caller names none.
    void setTitle(std::string title) { m_title = std::move(title); }
    void setInitialFolder(std::string folder) { m_initialFolder = std::move(folder); }
    const std::string& initialFolder() const { return m_initialFolder; }

    PromptAnswer message(const std::string& text, const std::string& caption, PromptButtons buttons,
                         PromptIcon icon) override;
    // A box that does not block: it stays until the operator closes it.
    void notify(const std::string& text) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& defaultText) override;
    std::string openFile(const std::string& filter, const std::string& initialFolder,
                         const std::string& title) override;
    std::string chooseFolder(const std::string& initialFolder, const std::string& title) override;

    // "Label (*.a)|*.a|Other|*.b" as Qt's "Label (*.a);;Other (*.b)".
    static std::string qtFilter(const std::string& filter);

private:
    std::string m_title = "QuelbrinDesk";
    std::string m_initialFolder;
};

}  // namespace qdesk
