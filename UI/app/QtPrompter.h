#pragma once
// The program's dialogs as Qt dialogs: message boxes, input boxes and the
// file-open dialog (the main window's CD, the program's one file dialog).
// Each blocks its caller until answered, running the event loop meanwhile.
// Texts show as written (platform/qt/QtText.h). The dialogs up at a time
// are known, so a close that nobody watches can answer them (handOver).
// User-interface thread only.

#include "UI/core/base/Prompter.h"

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QDialog;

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
    // Each dialog up, the innermost first, is put to next and closed with
    // its answer.
    void handOver(Prompter& next) override;

    // "Label (*.a)|*.a|Other|*.b" as Qt's "Label (*.a);;Other (*.b)".
    static std::string qtFilter(const std::string& filter);

private:
    // A dialog up, and how to put it to another prompter and close it with
    // that one's answer.
    struct OpenDialog {
        QPointer<QDialog> dialog;
        std::function<void(Prompter& next, QDialog& dialog)> handOver;
    };
    // Shows dialog modally until answered, known as up meanwhile.
    int run(QDialog& dialog, std::function<void(Prompter&, QDialog&)> handOver);

    std::string m_title = "QuelbrinDesk";
    std::string m_initialFolder;
    std::vector<OpenDialog> m_open;
};

}  // namespace qdesk
