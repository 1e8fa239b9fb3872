#include "UI/app/QtPrompter.h"

#include "UI/core/base/TextHelpers.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace qdesk {
namespace {

QString qs(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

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

PromptAnswer QtPrompter::message(const std::string& text, const std::string& caption, PromptButtons buttons,
                                 PromptIcon icon) {
    QMessageBox box(boxIcon(icon), qs(caption.empty() ? m_title : caption), qs(text), standardButtons(buttons),
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // messages carry file names, box texts and tool output
    return answerOf(box.exec());
}

void QtPrompter::notify(const std::string& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, qs(m_title), qs(text), QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setObjectName(QStringLiteral("noticeBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

std::optional<std::string> QtPrompter::input(const std::string& prompt, const std::string& title,
                                             const std::string& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), qs(title.empty() ? m_title : title),
                                               qs(prompt), QLineEdit::Normal, qs(defaultText), &ok);
    if (!ok) {
        return std::nullopt;
    }
    return text.toLatin1().toStdString();
}

std::string QtPrompter::openFile(const std::string& filter, const std::string& initialFolder,
                                 const std::string& title) {
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), qs(title),
                                                      qs(initialFolder.empty() ? m_initialFolder : initialFolder),
                                                      qs(qtFilter(filter)));
    return path.toLocal8Bit().toStdString();
}

std::string QtPrompter::chooseFolder(const std::string& initialFolder, const std::string& title) {
    const QString path = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), qs(title), qs(initialFolder.empty() ? m_initialFolder : initialFolder));
    return path.toLocal8Bit().toStdString();
}

std::string QtPrompter::qtFilter(const std::string& filter) {
    const std::vector<std::string> parts = SplitToArray(filter, "|");
    std::string out;
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        const std::string& label = parts[i];
        const std::string pattern = i + 1 < parts.size() ? parts[i + 1] : std::string("*");
        if (!out.empty()) {
            out += ";;";
        }
        std::string patterns = pattern;
        for (char& c : patterns) {
            if (c == ';') {
                c = ' ';
            }
        }
        // A label that already shows its patterns ("Log File (*.out)") is
        // not given them a second time.
        const std::string shown = " (" + patterns + ")";
        const bool labelShowsThem =
            label.size() >= shown.size() && label.compare(label.size() - shown.size(), shown.size(), shown) == 0;
        out += labelShowsThem ? label : label + shown;
    }
    return out;
}

}  // namespace qdesk
