// The MIB table window: controls, load, resize, tab listings and the plot
// buttons.

#include "UI/workbench/forms/frmMIB2.h"

#include "UI/core/base/HandlerError.h"
#include "UI/workbench/forms/TabRowWidget.h"
#include "UI/workbench/forms/frmMIB2Listing.h"
#include "platform/qt/QtPlacement.h"
#include "platform/qt/QtText.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <array>

namespace qdesk {
namespace {

// The tabs in their order; each caption is the table name the listing takes.
constexpr std::array<const char*, 14> kTabs = {
    "LineT",           "LineBandT",     "ChannelStatusT", "SCStatusT",       "SCStatusSegmentT",
    "LineInventoryT",  "PMLineCurrT",   "PMLineInitCurrT", "PMChCurrT",      "LineConfProfT",
    "CHConfProfileT",  "LineAlarmConfProfileT", "ChAlarmConfProfileT", "CorvaneT"};
// Tabs per row handed to TabRowWidget; with the fourteen captions of kTabs, the strip needs two
// rows.
constexpr int kTabsPerRow = 8;
// Index into kTabs of the SCStatusSegmentT page, which carries the per-tone plot row; it must
// change with any change to kTabs' order.
constexpr int kSegmentTab = 4;
// Index into kTabs of the LineConfProfT page, which carries the PSD plot row; it is tied to kTabs'
// order in the same way.
constexpr int kLineConfTab = 9;

// Turns a Qt string into the byte string that the listing and plot calls take, through
// qplat::textBytes.
std::string str(const QString& text) {
    return qplat::textBytes(text);
}

// Sets the widget's objectName to its system name and returns the same pointer, so a control can
// be created and named in one expression.
template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Replaces the combo's items and selects the first, so handlers that read currentText see the
// list's first entry until the user picks another.
void fill(QComboBox* combo, std::initializer_list<const char*> items) {
    combo->clear();
    for (const char* item : items) {
        combo->addItem(QString::fromLatin1(item));
    }
    combo->setCurrentIndex(0);
}

// The listing's CR LF line ends as the text box's line breaks.
QString shownText(const std::string& text) {
    QString shown = qplat::qtText(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

}  // namespace

// Order matters: formLoad fills the combos and selects the first tab before connectControls wires
// any signal, so no listing is read during construction; the minimum size then reads the
// geometries set by createControls.
frmMIB2::frmMIB2(DeskModule& module, DeskConnection& connection, ProgramLauncher& launcher, QWidget* parent)
    : QWidget(parent), m_module(module), m_plots(module, connection.fwInfo, launcher) {
    setObjectName(QStringLiteral("frmMIB2"));
    setWindowTitle(QStringLiteral("MIB"));
    createControls();
    formLoad();
    connectControls();
    // Never smaller than its controls need: the plot row of the widest tab
    // whole, and a few lines of the listing under the tab rows. A smaller
    // main window scrolls to the rest.
    const int right = std::max({btnAction->geometry().right(), btnPlot->geometry().right(),
                                btnLineConf->geometry().right()});
    // Four text lines, the box's two frame edges and the horizontal bar, which is always on and so
    // always takes its height.
    const int lines = 4 * txtInfor->fontMetrics().lineSpacing() + 2 * txtInfor->frameWidth() +
                      txtInfor->horizontalScrollBar()->sizeHint().height();
    // Width runs to the rightmost button plus a margin each side; height runs to the tab control's
    // bottom, then four margins and the text lines. E.g. a tab bottom at 153 px with 80 px of
    // lines gives 153 + 80 + 80 = 313 px.
    setMinimumSize(right + 2 * kMarginPixels, SSMIB2->y() + SSMIB2->height() + 4 * kMarginPixels + lines);
}

// Twips to pixels for this widget, via qplat::toPixels; every designed geometry below goes through
// it.
int frmMIB2::px(int twips) const {
    return qplat::toPixels(*this, twips);
}

void frmMIB2::createControls() {
    // The designed form size; layoutForSize later fits the tab control, the frame and the text box
    // to the window's actual size.
    resize(px(kFormWidthTwips), px(kFormHeightTwips));
    Label2 = named(new QLabel(QStringLiteral("DisplayMode"), this), "Label2");
    Label2->setTextFormat(Qt::PlainText);
    Label2->setGeometry(px(120), px(120), px(1080), px(312));
    // The designed width was made for a smaller font: keep the caption whole.
    QFont small = Label2->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    Label2->setFont(small);
    cmbDisplayMode = named(new QComboBox(this), "cmbDisplayMode");
    cmbDisplayMode->setGeometry(px(1200), px(120), px(1332), px(312));
    Label2->setBuddy(cmbDisplayMode);
    btnAction = named(new QPushButton(QStringLiteral("Refresh"), this), "btnAction");
    btnAction->setGeometry(px(2592), px(72), px(972), px(372));

    // The tab pages are children of SSMIB2, so the plot controls placed on them show only while
    // their tab is current.
    SSMIB2 = named(new TabRowWidget(kTabsPerRow, this), "SSMIB2");
    SSMIB2->setGeometry(0, px(480), px(11052), px(1812));
    // One empty page per caption in kTabs order, named SSMIB2_ plus the caption; the tab text is
    // what showCurrentTab passes as the table name.
    for (const char* caption : kTabs) {
        auto* page = new QWidget(SSMIB2);
        page->setObjectName(QStringLiteral("SSMIB2_") + QString::fromLatin1(caption));
        SSMIB2->addTab(page, QString::fromLatin1(caption));
    }
    // The per-tone plot row is placed on the page that kSegmentTab selects.
    QWidget* segment = SSMIB2->widget(kSegmentTab);
    Label1 = named(new QLabel(QStringLiteral("Plot"), segment), "Label1");
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(px(240), px(300), px(600), px(252));
    cmbSCStatusSegmentT = named(new QComboBox(segment), "cmbSCStatusSegmentT");
    Label1->setBuddy(cmbSCStatusSegmentT);
    cmbSCStatusSegmentT->setGeometry(px(960), px(240), px(5400), px(312));
    btnPlot = named(new QPushButton(QStringLiteral("Go"), segment), "btnPlot");
    btnPlot->setGeometry(px(6480), px(216), px(972), px(372));
    // The PSD plot row is placed on the page that kLineConfTab selects.
    QWidget* lineConf = SSMIB2->widget(kLineConfTab);
    Label3 = named(new QLabel(QStringLiteral("Plot"), lineConf), "Label3");
    Label3->setTextFormat(Qt::PlainText);
    Label3->setGeometry(px(240), px(300), px(600), px(252));
    cmbLineConf = named(new QComboBox(lineConf), "cmbLineConf");
    Label3->setBuddy(cmbLineConf);
    cmbLineConf->setGeometry(px(960), px(240), px(2400), px(312));
    btnLineConf = named(new QPushButton(QStringLiteral("Go"), lineConf), "btnLineConf");
    btnLineConf->setGeometry(px(3480), px(216), px(972), px(372));

    FrmXdslStatus = named(new QGroupBox(QStringLiteral("Information"), this), "FrmXdslStatus");
    // Starts below the tab control, which ends at 480 + 1812 = 2292 twips, leaving a 108-twip gap;
    // layoutForSize later sets its width and height from the window.
    FrmXdslStatus->setGeometry(0, px(2400), px(11055), px(8055));
    txtInfor = named(new QPlainTextEdit(FrmXdslStatus), "txtInfor");
    txtInfor->setGeometry(px(120), px(240), px(10815), px(7455));
    // No wrapping and both bars always on, so long listing lines scroll rather than fold, and the
    // minimum height can count the horizontal bar.
    txtInfor->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtInfor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtInfor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Fixed pitch, so the 60-character left column of the listing lines up.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    txtInfor->setFont(font);
}

// Every slot goes through runHandler, so an exception from a listing or plot call is reported and
// the window stays open.
void frmMIB2::connectControls() {
    // Any change of current tab, whether clicked or set from code after this connection, reads the
    // new tab's table.
    connect(SSMIB2, &QTabWidget::currentChanged, this,
            [this](int) { runHandler("SSMIB2_Click", [this] { showCurrentTab(); }); });
    connect(btnAction, &QPushButton::clicked, this,
            [this] { runHandler("btnAction_Click", [this] { showCurrentTab(); }); });
    connect(btnPlot, &QPushButton::clicked, this, [this] {
        // The plot call gets the combo's whole text, including the leading number and dash.
        runHandler("btnPlot_Click", [this] { m_plots.btnPlot_Click(str(cmbSCStatusSegmentT->currentText())); });
    });
    connect(btnLineConf, &QPushButton::clicked, this, [this] {
        runHandler("btnLineConf_Click", [this] { m_plots.btnLineConf_Click(str(cmbLineConf->currentText())); });
    });
}

// Fills the display mode with the three texts that MibTabText reads by their leading number,
// selects the first tab, and fills both plot pickers.
void frmMIB2::formLoad() {
    fill(cmbDisplayMode, {"1-Local", "2-Remote", "3-Both"});
    SSMIB2->setCurrentIndex(0);
    fill(cmbSCStatusSegmentT,
         {"1-xdsl2SCStatusSegmentLinRealImg", "3-xdsl2SCStatusSegmentLog", "4-xdsl2SCStatusSegmentQln",
          "5-xdsl2SCStatusSegmentSnr", "6-xdsl2SCStatusSegmentBitsGainAlloc-Bits",
          "7-xdsl2SCStatusSegmentBitsGainAlloc-Gain"});
    fill(cmbLineConf, {"1-PSD setting"});
}

// Lists the current tab's table in the chosen mode; when MibTabText returns nullopt (not
// connected), txtInfor keeps its text.
void frmMIB2::showCurrentTab() {
    const std::string caption = str(SSMIB2->tabText(SSMIB2->currentIndex()));
    const auto text = MibTabText(m_module, caption, str(cmbDisplayMode->currentText()));
    if (text) {
        txtInfor->setPlainText(shownText(*text));
    }
}

// Each step returns on a negative size, so later steps keep their earlier sizes. E.g. a 300 px
// window gives the tab control and frame 280 px of width and the text box 260 px.
void frmMIB2::layoutForSize() {
    // A window too small for the layout keeps the sizes set so far.
    const int m = kMarginPixels;
    const int tabWidth = width() - m;
    if (tabWidth < 0) {
        return;
    }
    // Only the width follows the window here; the tab control keeps its designed height.
    SSMIB2->resize(tabWidth, SSMIB2->height());
    FrmXdslStatus->resize(tabWidth, FrmXdslStatus->height());
    const int textWidth = FrmXdslStatus->width() - m;
    if (textWidth < 0) {
        return;
    }
    txtInfor->resize(textWidth, txtInfor->height());
    // The frame gets the height left below the tab control, less two margins.
    const int frameHeight = height() - SSMIB2->height() - SSMIB2->y() - 2 * m;
    if (frameHeight < 0) {
        return;
    }
    FrmXdslStatus->resize(FrmXdslStatus->width(), frameHeight);
    // The text box gets the frame's height less two margins.
    const int textHeight = frameHeight - 2 * m;
    if (textHeight < 0) {
        return;
    }
    txtInfor->resize(txtInfor->width(), textHeight);
}

// The base handler runs first, so width() and height() report the new size.
void frmMIB2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutForSize();
}

// The window is maximised only at its first show and only when its parent is an MDI subwindow;
// later shows keep the state the user left.
void frmMIB2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            sub->showMaximized();
        }
    }
}

void frmMIB2::runHandler(const char* name, const std::function<void()>& body) {
    // A handler's error is shown and the window goes on.
    runHandlerReportingErrors(m_module.ctx.prompter(), name, body);
}

}  // namespace qdesk
