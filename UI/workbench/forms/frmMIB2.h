#pragma once
// frmMIB2: the MIB table window, "MIB". One tab per MIB-2 table, eight to
// a row (TabRowWidget); a tab click or Refresh shows the table's listing for the
// local side, the remote side or both in txtInfor. The SCStatusSegmentT and LineConfProfT tabs
// also start the per-tone and PSD plots (PerTonePlots).
//
// The window keeps no state beyond its controls: every tab click or Refresh
// reads the tables again, and a new display mode takes effect at the next
// one. Every control carries its system name as objectName. It opens
// maximised in the main window's MDI area; restored, it takes its designed
// size, never smaller than its controls need (the plot row whole, a few
// lines of the listing). User-interface thread only.

#include "UI/core/desk/DeskConnection.h"
#include "UI/core/base/ProgramLauncher.h"
#include "UI/workbench/mib/PerTonePlots.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qdesk {

class frmMIB2 final : public QWidget {
public:
    static constexpr int kFormWidthTwips = 11112;
    static constexpr int kFormHeightTwips = 13272;
    static constexpr int kMarginPixels = 20;

    frmMIB2(DeskModule& module, DeskConnection& connection, ProgramLauncher& launcher, QWidget* parent = nullptr);

    PerTonePlots& plots() { return m_plots; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void connectControls();
    void formLoad();
    void layoutForSize();
    void showCurrentTab();
    void runHandler(const char* name, const std::function<void()>& body);
    int px(int twips) const;

    DeskModule& m_module;
    PerTonePlots m_plots;
    bool m_shownOnce = false;

    QLabel* Label2 = nullptr;
    QComboBox* cmbDisplayMode = nullptr;
    QPushButton* btnAction = nullptr;
    QTabWidget* SSMIB2 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbSCStatusSegmentT = nullptr;
    QPushButton* btnPlot = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* cmbLineConf = nullptr;
    QPushButton* btnLineConf = nullptr;
    QGroupBox* FrmXdslStatus = nullptr;
    QPlainTextEdit* txtInfor = nullptr;
};

}  // namespace qdesk
