// The monitor window's variable picker: the variable lists and group combos
// mirrored from VarPicker, and the details of the chosen variable.

#include "UI/monitor/MonitorText.h"
#include "UI/monitor/RowLabel.h"
#include "UI/monitor/frmMonitor.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace qdesk {
namespace {

// Mirrors the model's picker into the two variable lists and three group combos, and passes the
// user's actions on them to m_monitor. Moving names, sorting and group set-up go to the model.
// groupsChanged, sourceChanged and destChanged then refill the widgets from m_monitor.picker(),
// and groupsChanged also refills the source list. Making a row current in either list loads that
// variable's details into the detail frame and the Misc fields. setItems fills a combo through the
// platform's name-item helper.
void setItems(QComboBox* combo, const std::vector<std::string>& items) {
    qplat::setNameItems(*combo, items);
}

}  // namespace

void frmMonitor::connectPickerControls() {
    connect(cmbGroup, &QComboBox::activated, this, [this] { viewGroup(); });
    // The filter goes on the popup's container, so the form sees events of the open group list.
    cmbGroup->view()->parentWidget()->installEventFilter(this);
    connect(txtLike, &QLineEdit::returnPressed, this, [this] { viewGroup(); });
    // Buttons and double-clicks both move every selected name, not only the clicked one.
    const auto toDest = [this] { m_monitor.moveTo(selectedNames(lstSrc)); };
    const auto fromDest = [this] { m_monitor.removeFrom(selectedNames(lstDest)); };
    connect(btnTo, &QPushButton::clicked, this, toDest);
    connect(lstSrc, &QListWidget::itemDoubleClicked, this, toDest);
    connect(btnToAll, &QPushButton::clicked, this, [this] { m_monitor.moveAllTo(); });
    connect(btnFrom, &QPushButton::clicked, this, fromDest);
    connect(lstDest, &QListWidget::itemDoubleClicked, this, fromDest);
    connect(btnFromAll, &QPushButton::clicked, this, [this] { m_monitor.clearDest(); });
    connect(cmbSortVar, &QComboBox::activated, this,
            [this] { m_monitor.setSortMode(qplat::nameText(*cmbSortVar)); });
    connect(lstSrc, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1, as when the list is cleared, shows nothing.
        if (row >= 0) {
            showDetails(qplat::nameItem(*lstSrc->item(row)), true);
        }
    });
    connect(lstDest, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            showDetails(qplat::nameItem(*lstDest->item(row)), false);
        }
    });
    connect(btnSetupGroup, &QPushButton::clicked, this, [this] {
        // A typed name that reads as a listed group is that group.
        const std::string name = qplat::nameText(*cmbDestGroup);
        bool added = false;
        // setupGroup reports through added whether the name is new, and only then do all three
        // combos gain it. A message stops the handler before any combo changes.
        const std::string message = m_monitor.setupGroup(name, added);
        if (!message.empty()) {
            showMessage(message);
            return;
        }
        if (added) {
            qplat::addNameItem(*cmbUnitGroup, name);
            qplat::addNameItem(*cmbGroup, name);
            qplat::addNameItem(*cmbDestGroup, name);
        }
    });
    connect(btnRestGrp, &QPushButton::clicked, this, [this] { m_monitor.resetGroup(); });
    connect(cmdLoadGrp, &QPushButton::clicked, this,
            [this] { m_monitor.loadGroup(m_module.ctx.prompter().openFile("Group File (*.txt)|*.txt")); });
    connect(cmbUnitGroup, &QComboBox::activated, this, [this] {
        m_monitor.setUnitGroup(currentSourceItem(), qplat::nameText(*cmbUnitGroup));
    });
}

void frmMonitor::groupsChanged() {
    const VarPicker& picker = m_monitor.picker();
    setItems(cmbGroup, picker.groupItems());
    // Both refilled combos reset to their first entry, which drops any typed destination name.
    cmbGroup->setCurrentIndex(0);
    const std::vector<std::string> units = picker.unitGroupItems();
    setItems(cmbUnitGroup, units);
    setItems(cmbDestGroup, units);
    cmbDestGroup->setCurrentIndex(0);
    sourceChanged();
}

void frmMonitor::viewGroup() {
    m_monitor.viewGroup(qplat::nameText(*cmbGroup), latin1String(txtLike->text()));
}

void frmMonitor::sourceChanged() {
    lstSrc->clear();
    for (const std::string& name : m_monitor.picker().source()) {
        qplat::addNameItem(*lstSrc, name);
    }
    if (lstSrc->count() > 0) {
        lstSrc->setCurrentRow(0);
    }
}

void frmMonitor::destChanged() {
    lstDest->clear();
    for (const std::string& name : m_monitor.picker().dest()) {
        qplat::addNameItem(*lstDest, name);
    }
    // The destination list gets a current row unless the sort text starts with "1-", and an empty
    // list is left as is.
    if (lstDest->count() > 0 && !cmbSortVar->currentText().startsWith(QLatin1String("1-"))) {
        lstDest->setCurrentRow(0);
    }
}

// Walks every row, so names come back in list order.
std::vector<std::string> frmMonitor::selectedNames(QListWidget* list) const {
    std::vector<std::string> names;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected()) {
            names.push_back(qplat::nameItem(*list->item(i)));
        }
    }
    return names;
}

// Returns empty when the source list has no current item. The dump, write, unit-group and log
// handlers pass this name on.
std::string frmMonitor::currentSourceItem() const {
    const QListWidgetItem* item = lstSrc->currentItem();
    return item != nullptr ? qplat::nameItem(*item) : std::string();
}

void frmMonitor::showDetails(const std::string& name, bool fromSource) {
    const clsVar* v = m_monitor.details(name, fromSource);
    // An unknown name leaves every field as it was.
    if (v == nullptr) {
        return;
    }
    txtInfo->setPlainText(latin1QString(v->GetVarInfo()));
    // A group the combo lacks makes findText return -1, which clears the combo's selection.
    cmbUnitGroup->setCurrentIndex(cmbUnitGroup->findText(latin1QString(v->strGroup)));
    txtAddr->setText(latin1QString(v->addr));
    cmbType->setCurrentText(latin1QString(v->memtype));
    chkshowlog->setChecked(v->showlog != 0);
}

}  // namespace qdesk
