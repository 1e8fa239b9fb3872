/*
 * Maps the program's prompts onto Qt dialogs parented to the active window. Each blocking method
 * builds its dialog and goes through run, which records it with a closure that replays the same
 * request on another prompter and closes the dialog with that answer; handOver walks these records
 * innermost first. Helpers in the anonymous namespace translate buttons, icons and answers between
 * the prompt enums and QMessageBox, and qtFilter rewrites pipe-separated file filters in Qt's
 * syntax.
 */
#include "UI/app/QtPrompter.h"

#include "UI/core/base/TextHelpers.h"
#include "platform/qt/QtText.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace qdesk {
namespace {

using qplat::qtText;
using qplat::textBytes;

// PromptButtons::Ok, and any value outside the enum, ends at the lone OK button below the switch.
QMessageBox::StandardButtons standardButtons(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case PromptButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case PromptButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case PromptButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// PromptIcon::None, and any value outside the enum, gives a box without an icon.
QMessageBox::Icon boxIcon(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Critical:
            return QMessageBox::Critical;
        case PromptIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Turns another prompter's answer into the button code done() takes, so the blocked exec returns
// as if that button were clicked.
int buttonOf(PromptAnswer answer) {
    switch (answer) {
        case PromptAnswer::Cancel:
            return QMessageBox::Cancel;
        case PromptAnswer::Yes:
            return QMessageBox::Yes;
        case PromptAnswer::No:
            return QMessageBox::No;
        case PromptAnswer::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// Every button besides Cancel, Yes and No reads as Ok.
PromptAnswer answerOf(int button) {
    switch (button) {
        case QMessageBox::Cancel:
            return PromptAnswer::Cancel;
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        default:
            return PromptAnswer::Ok;
    }
}

}  // namespace

// The dialog is recorded before exec so handOver can reach it while the nested event loop runs.
int QtPrompter::run(QDialog& dialog, std::function<void(Prompter&, QDialog&)> handOver) {
    m_open.push_back({&dialog, std::move(handOver)});
    const int result = dialog.exec();
    // Records are matched by pointer, so nested run calls each remove only their own; records
    // whose dialog has since been destroyed are purged too.
    std::erase_if(m_open, [&dialog](const OpenDialog& o) { return o.dialog.isNull() || o.dialog == &dialog; });
    return result;
}

// Walks a reversed copy, so changes run makes to m_open while a closure executes cannot disturb
// the iteration.
void QtPrompter::handOver(Prompter& next) {
    // Innermost first: its caller is the one waiting nearest.
    const std::vector<OpenDialog> open(m_open.rbegin(), m_open.rend());
    for (const OpenDialog& o : open) {
        // Dialogs destroyed or already hidden are skipped, so an answered dialog is not closed a
        // second time.
        if (!o.dialog.isNull() && o.dialog->isVisible()) {
            o.handOver(next, *o.dialog);
        }
    }
}

PromptAnswer QtPrompter::message(const std::string& text, const std::string& caption, PromptButtons buttons,
                                 PromptIcon icon) {
    // An empty caption falls back to the title set through setTitle.
    QMessageBox box(boxIcon(icon), qtText(caption.empty() ? m_title : caption), qtText(text),
                    standardButtons(buttons), QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // messages carry file names, box texts and tool output
    // Replays the same request on next and closes this box with the matching button, so answerOf
    // below sees that answer.
    const int button = run(box, [text, caption, buttons, icon](Prompter& next, QDialog& shown) {
        shown.done(buttonOf(next.message(text, caption, buttons, icon)));
    });
    return answerOf(button);
}

void QtPrompter::notify(const std::string& text) {
    // Shown non-modally so the caller returns at once, and deleted on close; it never goes through
    // run, so handOver leaves it open.
    auto* box = new QMessageBox(QMessageBox::Warning, qtText(m_title), qtText(text), QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setObjectName(QStringLiteral("noticeBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

std::optional<std::string> QtPrompter::input(const std::string& prompt, const std::string& title,
                                             const std::string& defaultText) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(qtText(title.empty() ? m_title : title));
    dialog.setLabelText(qtText(prompt));
    dialog.setTextValue(qtText(defaultText));
    // A handed-over text is written into the dialog before accept so textValue below returns it;
    // no answer rejects.
    const int result = run(dialog, [prompt, title, defaultText](Prompter& next, QDialog& shown) {
        const std::optional<std::string> answer = next.input(prompt, title, defaultText);
        if (answer) {
            static_cast<QInputDialog&>(shown).setTextValue(qtText(*answer));
            shown.accept();
        } else {
            shown.reject();
        }
    });
    // Cancel or a handover without an answer gives nullopt, unlike an accepted empty field, which
    // gives an empty string.
    if (result != QDialog::Accepted) {
        return std::nullopt;
    }
    return textBytes(dialog.textValue());
}

std::string QtPrompter::openFile(const std::string& filter, const std::string& initialFolder,
                                 const std::string& title) {
    // An empty initialFolder falls back to m_initialFolder, and the pipe-separated filter is
    // converted by qtFilter.
    QFileDialog dialog(QApplication::activeWindow(), qtText(title),
                       qtText(initialFolder.empty() ? m_initialFolder : initialFolder), qtText(qtFilter(filter)));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A handed-over path is selected before accept so selectedFiles below returns it; an empty
    // path rejects.
    const int result = run(dialog, [filter, initialFolder, title](Prompter& next, QDialog& shown) {
        const std::string path = next.openFile(filter, initialFolder, title);
        if (path.empty()) {
            shown.reject();
        } else {
            static_cast<QFileDialog&>(shown).selectFile(qtText(path));
            shown.accept();
        }
    });
    // Cancel or no selection returns an empty string, the same value a handover without a path
    // produces.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return textBytes(dialog.selectedFiles().constFirst());
}

std::string QtPrompter::chooseFolder(const std::string& initialFolder, const std::string& title) {
    QFileDialog dialog(QApplication::activeWindow(), qtText(title),
                       qtText(initialFolder.empty() ? m_initialFolder : initialFolder));
    // Directory mode with ShowDirsOnly lets only folders be listed and picked.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const int result = run(dialog, [initialFolder, title](Prompter& next, QDialog& shown) {
        const std::string folder = next.chooseFolder(initialFolder, title);
        if (folder.empty()) {
            shown.reject();
        } else {
            static_cast<QFileDialog&>(shown).selectFile(qtText(folder));
            shown.accept();
        }
    });
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return textBytes(dialog.selectedFiles().constFirst());
}

// Parts pair up as label then pattern. Example: "Log File (*.out)|*.out|All|*.*;*.txt" becomes
// "Log File (*.out);;All (*.* *.txt)": the first label already ends in its patterns and is kept,
// the second has them appended with semicolons turned to spaces.
std::string QtPrompter::qtFilter(const std::string& filter) {
    const std::vector<std::string> parts = SplitToArray(filter, "|");
    std::string out;
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        const std::string& label = parts[i];
        // An odd count of parts leaves the last label without a pattern; it gets the catch-all
        // "*".
        const std::string pattern = i + 1 < parts.size() ? parts[i + 1] : std::string("*");
        if (!out.empty()) {
            out += ";;";
        }
        std::string patterns = pattern;
        // Qt separates the patterns of one entry with spaces, the pipe format with semicolons.
        for (char& c : patterns) {
            if (c == ';') {
                c = ' ';
            }
        }
        // A label that already shows its patterns ("Log File (*.out)") is
        // not given them a second time.
        const std::string shown = " (" + patterns + ")";
        // The suffix must match exactly, leading space included: "Log (*.out)" counts, but
        // "Log(*.out)" does not and would become "Log(*.out) (*.out)".
        const bool labelShowsThem =
            label.size() >= shown.size() && label.compare(label.size() - shown.size(), shown.size(), shown) == 0;
        out += labelShowsThem ? label : label + shown;
    }
    return out;
}

}  // namespace qdesk
