/*
 * Builds and runs the preference window: a display-format list, a Ports frame with Reverse and
 * MaxPort, and one check box per port placed from a hidden template box. formLoad runs from the
 * constructor and again on the first show after each close; it clamps iDisplayFormat to 1..3 and
 * rebuilds the port boxes from iPorts. Editing MaxPort, toggling a port box or pressing Reverse
 * writes into the module's SysSetting and then calls the refillPortLists hook. m_guard drops
 * toggles raised while that hook runs, and m_loaded tells showEvent whether a reload is due.
 */
#include "UI/forms/frmPreference.h"

#include "UI/core/desk/PortListWindow.h"
#include "UI/core/desk/PortPreferences.h"
#include "UI/forms/FormText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qdesk {
namespace {

// Indices into SysSetting.bFormOpen for the memory monitor and the workbench.
constexpr int kMonitorForm = 3;
constexpr int kWorkbenchForm = 6;
// Horizontal and vertical step between port boxes, in twips; px converts them for this widget.
constexpr int kPortStepXTwips = 600;
constexpr int kPortStepYTwips = 300;
// Pixel position of the template box inside the Ports frame; every real box is placed from it.
constexpr int kTemplateX = 12;
constexpr int kTemplateY = 54;

}  // namespace

// dynamic_cast yields null for a null window or one that is not a PortListWindow, so such a window
// is skipped.
void RefillOpenPortLists(const SysSetting& settings, QWidget* monitor, QWidget* workbench) {
    // Each window refills its own list through its object, which owns what
    // the list shows.
    const auto refill = [](QWidget* window) {
        if (auto* w = dynamic_cast<PortListWindow*>(window)) {
            w->FillPortList();
        }
    };
    // Only windows marked open are refilled, the workbench before the monitor.
    if (settings.bFormOpen[kWorkbenchForm]) {
        refill(workbench);
    }
    if (settings.bFormOpen[kMonitorForm]) {
        refill(monitor);
    }
}

frmPreference::frmPreference(DeskModule& module, SettingFormHooks hooks, QWidget* parent)
    : QWidget(parent), m_module(module), m_hooks(std::move(hooks)) {
    setWindowTitle(QStringLiteral("Preference"));
    // formLoad sets m_loaded, so the first showEvent after construction does not load again.
    createControls();
    fitCaptions(*this);
    formLoad();
}

frmPreference::~frmPreference() = default;

int frmPreference::px(int twips) const {
    return qplat::toPixels(*this, twips);
}

void frmPreference::createControls() {
    cmbFormat = new QComboBox(this);
    cmbFormat->setObjectName(QStringLiteral("cmbFormat"));
    cmbFormat->setGeometry(104, 8, 120, 24);
    labelFor(QStringLiteral("Display Format"), cmbFormat, this)->setGeometry(8, 10, 94, 20);
    // activated comes only from a user choice; index 0..2 is stored as 1..3 at once.
    connect(cmbFormat, &QComboBox::activated, this,
            [this](int index) { m_module.ctx.settings().iDisplayFormat = index + 1; });

    auto* ports = new QGroupBox(QStringLiteral("Ports"), this);
    ports->setObjectName(QStringLiteral("Frame1"));
    m_portsFrame = ports;
    // Room for 12 boxes plus the template margin on both sides: if px(600) were 40, the width
    // would be 24 + 40 * 12 = 504.
    ports->setGeometry(6, 40, kTemplateX * 2 + px(kPortStepXTwips) * kPortsPerRow, 150);
    btnReverse = new QPushButton(QStringLiteral("Reverse"), ports);
    btnReverse->setObjectName(QStringLiteral("btnReverse"));
    btnReverse->setGeometry(10, 20, 80, 24);
    connect(btnReverse, &QPushButton::clicked, this, [this] { reverseClicked(); });
    txtMaxPort = new QLineEdit(QStringLiteral("1"), ports);
    txtMaxPort->setObjectName(QStringLiteral("txtMaxPort"));
    txtMaxPort->setGeometry(166, 22, 50, 20);
    labelFor(QStringLiteral("MaxPort"), txtMaxPort, ports)->setGeometry(110, 22, 54, 20);
    connect(txtMaxPort, &QLineEdit::textChanged, this, [this] { maxPortChanged(); });

    auto* templateBox = new QCheckBox(QStringLiteral("P1"), ports);
    templateBox->setObjectName(QStringLiteral("chkPort_0"));
    templateBox->setGeometry(kTemplateX, kTemplateY, px(kPortStepXTwips), 20);
    templateBox->hide();
    // The template stays element 0 and is never deleted; ShowPortChecks reads its position as the
    // origin.
    chkPort.push_back(templateBox);
    setFixedSize(ports->width() + 12, 200);
}

void frmPreference::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // closeEvent cleared m_loaded, so reopening reloads and checks every port again.
    if (!m_loaded) {
        formLoad();
    }
}

void frmPreference::closeEvent(QCloseEvent* event) {
    m_loaded = false;
    m_module.ctx.settings().iDisplayFormat = cmbFormat->currentIndex() + 1;
    QWidget::closeEvent(event);
}

void frmPreference::formLoad() {
    m_loaded = true;
    SysSetting& s = m_module.ctx.settings();
    cmbFormat->clear();
    cmbFormat->addItems({QStringLiteral("1-Dec"), QStringLiteral("2-Hex"), QStringLiteral("3-Signed Dec")});
    // An out-of-range format such as 0 or 7 falls to index 0 (Dec), and the corrected value is
    // written back below.
    const int format = s.iDisplayFormat > 0 && s.iDisplayFormat <= 3 ? s.iDisplayFormat - 1 : 0;
    cmbFormat->setCurrentIndex(format);
    s.iDisplayFormat = format + 1;
    // A changed text runs the MaxPort handler, which refills the port lists.
    txtMaxPort->setText(QString::number(s.iPorts));
    // Runs whether or not the MaxPort handler ran or accepted the text.
    ShowPortChecks(s.iPorts, true);
}

void frmPreference::ShowPortChecks(int count, bool checked) {
    // Deletes every box but the template, from the back; their toggled connections go with them.
    for (std::size_t i = chkPort.size(); i > 1; --i) {
        delete chkPort[i - 1];
    }
    chkPort.resize(1);
    // A count of zero or less builds no boxes.
    const int count24 = count < SysSetting::kMaxPorts ? count : SysSetting::kMaxPorts;
    const QPoint origin = chkPort[0]->pos();
    for (int i = 1; i <= count24; ++i) {
        auto* box = new QCheckBox(QStringLiteral("P%1").arg(i), m_portsFrame);
        box->setObjectName(QStringLiteral("chkPort_%1").arg(i));
        // Box i sits in column (i-1)%12 and row (i-1)/12: port 13 is column 0, row 1, one 300-twip
        // step below P1.
        box->setGeometry(origin.x() + ((i - 1) % kPortsPerRow) * px(kPortStepXTwips),
                         origin.y() + ((i - 1) / kPortsPerRow) * px(kPortStepYTwips), px(kPortStepXTwips), 20);
        // Ports stand 600 twips apart: a smaller font keeps "P24" inside its place.
        QFont small = box->font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        box->setFont(small);
        box->setChecked(checked);
        // Connected after its first value, so building the boxes refills no list.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { portClicked(i, on); });
        box->show();
        chkPort.push_back(box);
    }
    setPortChecks(m_module.ctx.settings(), count24, checked);
}

void frmPreference::maxPortChanged() {
    // maxPortCount gives no value for text it rejects; then nothing changes.
    const std::optional<int> n = maxPortCount(txtMaxPort->text().toLatin1().toStdString());
    if (!n) {
        return;
    }
    m_module.ctx.settings().iPorts = *n;
    ShowPortChecks(*n, true);
    refillPortLists();
}

void frmPreference::portClicked(int port, bool checked) {
    // m_guard is set only inside refillPortLists.
    if (m_guard) {
        return;
    }
    setPortEnabled(m_module.ctx.settings(), port, checked);
    refillPortLists();
}

void frmPreference::reverseClicked() {
    const std::optional<int> n = maxPortCount(txtMaxPort->text().toLatin1().toStdString());
    if (!n) {
        return;
    }
    // Bounded by the boxes actually built; each setChecked fires toggled and portClicked, so
    // inverting 5 boxes refills the lists 5 times.
    for (int i = 1; i <= *n && i < static_cast<int>(chkPort.size()); ++i) {
        QCheckBox* box = chkPort[static_cast<std::size_t>(i)];
        box->setChecked(!box->isChecked());
    }
}

void frmPreference::refillPortLists() {
    // The guard is set and cleared even when no hook is set.
    m_guard = true;
    if (m_hooks.refillPortLists) {
        m_hooks.refillPortLists();
    }
    m_guard = false;
}

}  // namespace qdesk
