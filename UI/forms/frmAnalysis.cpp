/*
 * Builds the Memory Analysis window around AnalysisTools. Each analysis run has two steps.
 * RunAnalysis step 1 is given the dump size, and step 2 is given a dump file path and returns the
 * parser's text, which showOutput puts in the output box. Analysis uses the program folder's
 * run.out, and Log Analysis asks the operator for an older .out file. Save Log hands the typed
 * path to SaveAnalysisLog. Every handler runs through runHandler, so errors become prompter
 * messages.
 */
#include "UI/forms/frmAnalysis.h"

#include "UI/core/tools/AnalysisLogCopy.h"
#include "UI/core/base/HandlerError.h"
#include "UI/forms/FormText.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qdesk {

frmAnalysis::frmAnalysis(DeskModule& module, ProgramLauncher& launcher, NumericTool& numericTool, QWidget* parent)
    : QWidget(parent), m_module(module), m_tools(module, launcher, numericTool, {}) {
    setObjectName("frmAnalysis");
    setWindowTitle("Memory Analysis");
    createControls();
    connectControls();
    // Load
    cmbAnalysis->addItem("C_SOC_MSG");
    cmbAnalysis->setCurrentIndex(0);
    // This overwrites the 1024 that createControls put in txtSize, so it must come after
    // createControls.
    txtSize->setText(QString::number(module.ctx.settings().iSocSize));
}

void frmAnalysis::createControls() {
    auto* grid = new QGridLayout(this);
    cmbAnalysis = named(new QComboBox, "cmbAnalysis");
    // Not editable, so the name always comes from the list.
    cmbAnalysis->setEditable(false);
    btnAnalysis = named(new QPushButton("Analysis"), "btnAnalysis");
    txtSize = named(new QLineEdit("1024"), "txtSize");
    btnSaveLog = named(new QPushButton("Save Log"), "btnSaveLog");
    txtLogPath = named(new QLineEdit, "txtLogPath");
    btnAnalysisLog = named(new QPushButton("Log Analysis"), "btnAnalysisLog");
    txtOutput = named(new QPlainTextEdit, "txtOutput");
    // The output box is left editable.
    txtOutput->setReadOnly(false);
    txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed-pitch font with no wrapping keeps the parser's columns aligned; long lines scroll
    // sideways instead of breaking.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(12);
    txtOutput->setFont(font);

    grid->addWidget(cmbAnalysis, 0, 0);
    grid->addWidget(btnAnalysis, 0, 1);
    grid->addWidget(labelFor("Dump Size:", txtSize), 0, 2);
    grid->addWidget(txtSize, 0, 3);
    grid->addWidget(btnAnalysisLog, 0, 4);
    grid->addWidget(btnSaveLog, 1, 0);
    grid->addWidget(txtLogPath, 1, 1, 1, 4);
    // The output box takes whatever room the window gives it.
    grid->addWidget(txtOutput, 2, 0, 1, 5);
    // Row 2 stretches, so any extra height the window gets goes to the output box.
    grid->setRowStretch(2, 1);
}

void frmAnalysis::runHandler(const char* name, const std::function<void()>& body) {
    runHandlerReportingErrors(m_module.ctx.prompter(), name, body);
}

void frmAnalysis::showOutput(const std::string& text) {
    QString shown = localQString(text);
    // Line ends are normalised to LF: CRLF pairs first, then any stray CR is removed, so
    // "a\r\nb\r" is shown as "a\nb".
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.remove(QLatin1Char('\r'));
    txtOutput->setPlainText(shown);
}

void frmAnalysis::connectControls() {
    connect(btnAnalysis, &QPushButton::clicked, this, [this] {
        runHandler("btnAnalysis_Click", [this] {
            const std::string name = localString(cmbAnalysis->currentText());
            // Step 1's result is ignored; only step 2's text over run.out is shown.
            m_tools.RunAnalysis(name, 1, localString(txtSize->text()));
            showOutput(m_tools.RunAnalysis(name, 2, m_module.ctx.programFile("run.out")));
        });
    });
    connect(btnAnalysisLog, &QPushButton::clicked, this, [this] {
        runHandler("btnAnalysisLog_Click", [this] {
            const std::string name = localString(cmbAnalysis->currentText());
            // Step 1 runs before the file is chosen, so it has already run even if the operator
            // cancels.
            m_tools.RunAnalysis(name, 1, localString(txtSize->text()));
            const std::string path =
                m_module.ctx.prompter().openFile("Log File (*.out)|*.out", m_module.ctx.programFolder());
            // An empty path means the dialog was cancelled; the output box keeps its old text.
            if (path.empty()) {
                return;
            }
            showOutput(m_tools.RunAnalysis(name, 2, path));
        });
    });
    connect(btnSaveLog, &QPushButton::clicked, this, [this] {
        // The path is passed exactly as typed, including an empty one.
        runHandler("btnSaveLog_Click",
                   [this] { SaveAnalysisLog(m_module.ctx, localString(txtLogPath->text())); });
    });
}

}  // namespace qdesk
