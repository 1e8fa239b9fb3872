#pragma once
// frmAnalysis: the analysis window, "Memory Analysis". It dumps the chosen
// firmware buffer to run.out, runs the outside parser over it or over an
// older dump, shows the parser's output and keeps copies of the dump
// (AnalysisTools, AnalysisLogCopy). Controls carry their system names as
// objectName. User-interface thread only.

#include "UI/core/tools/AnalysisTools.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qdesk {

class frmAnalysis final : public QWidget {
public:
    frmAnalysis(DeskModule& module, ProgramLauncher& launcher, NumericTool& numericTool, QWidget* parent = nullptr);

private:
    void createControls();
    void connectControls();
    void runHandler(const char* name, const std::function<void()>& body);
    void showOutput(const std::string& text);

    DeskModule& m_module;
    AnalysisTools m_tools;

    QComboBox* cmbAnalysis = nullptr;
    QPushButton* btnAnalysis = nullptr;
    QLineEdit* txtSize = nullptr;
    QPushButton* btnSaveLog = nullptr;
    QLineEdit* txtLogPath = nullptr;
    QPushButton* btnAnalysisLog = nullptr;
    QPlainTextEdit* txtOutput = nullptr;
};

}  // namespace qdesk
