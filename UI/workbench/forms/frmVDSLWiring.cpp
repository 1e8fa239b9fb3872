// The workbench window's events, forwarded to the pieces that handle them.

#include "UI/workbench/forms/frmVDSL.h"
#include "platform/qt/QtText.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace qdesk {
namespace {

// Typed text in the desk's encoding, the locale's (as script files and
// file names hold it), so a typed line logs and finds files as a script
// line does.
std::string ss(const QString& text) {
    return qplat::textBytes(text);
}

// A combo's text as the bytes of the item it reads as (a script group's
// Latin-1 name stays Latin-1), else as typed.
std::string ss(const QComboBox* combo, const QString& text) {
    return qplat::nameOf(*combo, text);
}

}  // namespace

void frmVDSL::connectMibControls() {
    // Binds a combo's activated signal, which Qt raises only for a user's choice, to a MibPicker
    // select method. The method runs inside runHandler under the handler's name, and its bool
    // result is dropped.
    auto pick = [this](const char* name, const char* handler, bool (MibPicker::*select)(int)) {
        connect(combo(name), &QComboBox::activated, this, [this, handler, select](int i) {
            runHandler(handler, [this, select, i] { (m_bench.picker().*select)(i); });
        });
    };
    pick("cmbPort", "cmbPort_Click", &MibPicker::selectPort);
    pick("cmbInterval", "cmbInterval_Click", &MibPicker::selectInterval);
    pick("cmbGroup", "cmbGroup_Click", &MibPicker::selectGroup);
    pick("cmbTable", "cmbTable_Click", &MibPicker::selectTable);
    pick("cmbIndex", "cmbIndex_Click", &MibPicker::selectIndex);
    pick("cmbParam", "cmbParam_Click", &MibPicker::selectParam);
    // Typed text goes straight to the picker, outside runHandler. The m_mirroring check drops text
    // changes made while the window is being mirrored.
    connect(combo("cmbInterval"), &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_mirroring) {
            m_bench.picker().setIntervalText(ss(combo("cmbInterval"), text));
        }
    });

    // The same pattern for MibWatch buttons: the member pointer picks which button method runs
    // inside the named handler.
    auto click = [this](const char* name, const char* handler, void (MibWatch::*body)()) {
        connect(button(name), &QPushButton::clicked, this,
                [this, handler, body] { runHandler(handler, [this, body] { (m_bench.watch().*body)(); }); });
    };
    click("btnGetMIB", "btnGetMIB_Click", &MibWatch::btnGetMIB_Click);
    click("btnMulti", "btnMulti_Click", &MibWatch::btnMulti_Click);
    click("btnRepeatMIB", "btnRepeatMIB_Click", &MibWatch::btnRepeatMIB_Click);
    click("btnDelete", "btnDelete_Click", &MibWatch::btnDelete_Click);
    click("btnClear", "btnClear_Click", &MibWatch::btnClear_Click);
    click("cmdWriteMIB", "cmdWriteMIB_Click", &MibWatch::cmdWriteMIB_Click);
    // cmbMulti and cmbTime2 pass the chosen index to the watch.
    connect(combo("cmbMulti"), &QComboBox::activated, this,
            [this](int i) { runHandler("cmbMulti_Click", [this, i] { m_bench.watch().selectMulti(i); }); });
    connect(combo("cmbTime2"), &QComboBox::activated, this,
            [this](int i) { runHandler("cmbTime2_Click", [this, i] { m_bench.watch().selectTime2(i); }); });
    connect(combo("cmbTime2"), &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_mirroring) {
            m_bench.watch().setTime2Text(ss(combo("cmbTime2"), text));
        }
    });
    // Enter in the edit line runs the same step as choosing from cmbTime2, under its own handler
    // name.
    connect(combo("cmbTime2")->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { runHandler("cmbTime2_KeyPress", [this] { m_bench.watch().cmbTime2_Click(); }); });
    // textEdited fires only for user edits, never for setText from mirrorMib, so this needs no
    // m_mirroring check and no handler wrapper.
    connect(txtMIB, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_bench.watch().setTxtMIB(ss(text)); });
    // Enter in txtMIB writes, the same as cmdWriteMIB.
    connect(txtMIB, &QLineEdit::returnPressed, this,
            [this] { runHandler("txtMIB_KeyPress", [this] { m_bench.watch().cmdWriteMIB_Click(); }); });
    // setCurrentRow in mirrorMib raises this signal too, hence the guard. A row of -1 means no
    // current row and becomes an empty selection.
    connect(lstMIB, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_mirroring) {
            m_bench.watch().selectRow(row >= 0 ? std::optional<int>(row) : std::nullopt);
        }
    });
    // The main window clears lstHis and switches the two lists directly;
    // the history follows, so Clear and the history dump see the same.
    connect(lstHis->model(), &QAbstractItemModel::modelReset, this, [this] { m_bench.historyListCleared(); });
    // Lets eventFilter see lstHis show and hide.
    lstHis->installEventFilter(this);

    // Each Timer2 tick polls the MIB values inside a named handler.
    connect(Timer2, &QTimer::timeout, this,
            [this] { runHandler("Timer2_Timer", [this] { m_bench.watch().GetMIBs(); }); });
}

bool frmVDSL::eventFilter(QObject* watched, QEvent* event) {
    // A Hide event finds the list hidden and switches the watch to the MIB view; a Show event
    // switches it to history. Other events and widgets pass through untouched.
    if (watched == lstHis && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        if (lstHis->isHidden()) {
            m_bench.watch().showMIB();
        } else {
            m_bench.watch().showHistory();
        }
    }
    // Returns the base filter's answer, so no event is swallowed here.
    return QWidget::eventFilter(watched, event);
}

void frmVDSL::connectOtherControls() {
    // The body is a std::function moved into the connection, so any callable fits, not only one
    // piece's member function.
    auto click = [this](const char* name, const char* handler, std::function<void()> body) {
        connect(button(name), &QPushButton::clicked, this,
                [this, handler, body = std::move(body)] { runHandler(handler, body); });
    };
    // Reports and dumps.
    connect(combo("cmbReport"), &QComboBox::textActivated, this, [this](const QString& text) {
        runHandler("cmbReport_Click",
                   [this, text] { m_bench.report().cmbReport.text = ss(combo("cmbReport"), text); });
    });
    connect(combo("cmbDebugReport"), &QComboBox::textActivated, this, [this](const QString& text) {
        runHandler("cmbDebugReport_Click",
                   [this, text] { m_bench.report().cmbDebugReport.text = ss(combo("cmbDebugReport"), text); });
    });
    click("btnCR", "btnCR_Click", [this] { m_bench.report().btnCR_Click(); });
    click("btnChoose", "btnChoose_Click", [this] { m_bench.report().btnChoose_Click(); });
    click("btnClearCR", "btnClearCR_Click", [this] { m_bench.report().btnClearCR_Click(); });
    click("Command1", "Command1_Click", [this] { m_bench.report().Command1_Click(); });
    // Only the index is stored; a user's row change runs no handler.
    connect(lstCR, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_mirroring) {
            m_bench.report().lstCRListIndex = row;
        }
    });
    connect(timerCR, &QTimer::timeout, this,
            [this] { runHandler("timerCR_Timer", [this] { m_bench.report().timerCR_Timer(); }); });
    connect(combo("cmbDump"), &QComboBox::activated, this,
            [this](int i) { runHandler("cmbDump_Click", [this, i] { m_bench.dump().selectDump(i); }); });
    // cmbMins takes a choice by index, and typed text is stored outside any handler.
    connect(combo("cmbMins"), &QComboBox::activated, this,
            [this](int i) { runHandler("cmbMins_Click", [this, i] { m_bench.dump().selectMins(i); }); });
    connect(combo("cmbMins"), &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_mirroring) {
            m_bench.dump().setMinsText(ss(combo("cmbMins"), text));
        }
    });
    click("btnRepeatDump", "btnRepeatDump_Click", [this] { m_bench.dump().btnRepeatDump_Click(); });
    connect(Timer3, &QTimer::timeout, this,
            [this] { runHandler("Timer3_Timer", [this] { m_bench.dump().Timer3_Timer(); }); });

    // Command runner.
    connect(combo("cmbCmd"), &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_mirroring) {
            m_bench.runner().setCmbCmdText(ss(combo("cmbCmd"), text));
        }
    });
    // Enter in the command box runs the runner's key-press step with a fixed key code.
    connect(combo("cmbCmd")->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { runHandler("cmbCmd_KeyPress", [this] { m_bench.runner().cmbCmd_KeyPress(13); }); });
    connect(combo("cmbTime"), &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_mirroring) {
            m_bench.runner().setCmbTimeText(ss(combo("cmbTime"), text));
        }
    });
    click("btnRun", "btnRun_Click", [this] { m_bench.runner().btnRun_MouseClick(); });
    click("btnRepeat", "btnRepeat_Click", [this] { m_bench.runner().btnRepeat_Click(); });
    // mirrorTimers switches the timers on and off; here each timeout only runs its piece's step as
    // a named handler.
    connect(Timer1, &QTimer::timeout, this,
            [this] { runHandler("Timer1_Timer", [this] { m_bench.runner().Timer1_Timer(); }); });
    // clicked passes the box's new state and, unlike setChecked in mirrorRunner, fires only on
    // user action.
    connect(chkDefault, &QCheckBox::clicked, this, [this](bool ticked) {
        runHandler("chkDefault_Click", [this, ticked] { m_bench.commandList().chkDefault_Click(ticked); });
    });
    click("cmbReloadRaw", "cmbReloadRaw_Click", [this] { m_bench.commandList().cmbReloadRaw_Click(); });
    click("btnStop", "btnStop_Click", [this] { m_bench.packet().btnStop_Click(); });

    // Test condition.
    connect(combo("cmbSim"), &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_mirroring) {
            m_bench.lineSim().cmbSim.text = ss(combo("cmbSim"), text);
        }
    });
    connect(combo("cmbDistance"), &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_mirroring) {
            m_bench.lineSim().cmbDistance.text = ss(combo("cmbDistance"), text);
        }
    });
    connect(chkNoise, &QCheckBox::clicked, this, [this](bool ticked) {
        runHandler("chkNoise_Click", [this, ticked] { m_bench.lineSim().chkNoise_Click(ticked); });
    });
    click("btnSetupLine", "btnSetupLine_Click", [this] { m_bench.lineSim().btnSetupLine_Click(); });
    // The board's power through the relay on Comm2, as the box now reads.
    connect(chkPower, &QCheckBox::clicked, this, [this](bool on) {
        runHandler("chkPower_Click", [this, on] { m_bench.services().SetPower(on); });
    });
    click("btnSetupNoise", "btnSetupNoise_Click", [this] { m_bench.lineSim().btnSetupNoise_Click(); });
    // The noise run ends on socket events, outside any handler: the button
    // follows it while a run is on.
    connect(m_noiseWatch, &QTimer::timeout, this, [this] {
        if (m_bench.noise().setupNoiseEnabled()) {
            m_noiseWatch->stop();
        }
        mirrorOthers();
    });
}

void frmVDSL::connectProfileControls() {
    // Each profile combo stores its activated text into the ProfileManager field named by the
    // member pointer, then runs the optional follow-up, both inside one handler.
    auto text = [this](const char* name, ComboState ProfileManager::*field, std::function<void()> after) {
        connect(combo(name), &QComboBox::textActivated, this,
                [this, name, field, after = std::move(after)](const QString& value) {
                    // The handler name is built from the combo name; for cmbAnnex it is
                    // cmbAnnex_Click. The temporary string lives until runHandler returns.
                    runHandler((std::string(name) + "_Click").c_str(), [this, name, field, &after, value] {
                        (m_bench.profiles().*field).text = ss(combo(name), value);
                        // An empty std::function, passed as {} for most combos, is skipped.
                        if (after) {
                            after();
                        }
                    });
                });
    };
    text("cmbUserProf", &ProfileManager::cmbUserProf, {});
    text("cmbProfAction", &ProfileManager::cmbProfAction, {});
    text("cmbSysProfile", &ProfileManager::cmbSysProfile, {});
    text("cmbConfQuick", &ProfileManager::cmbConfQuick, {});
    text("cmbINPDs", &ProfileManager::cmbINPDs, {});
    text("cmbINPUs", &ProfileManager::cmbINPUs, {});
    // Only cmbStdProfile and cmbAnnex run a step after storing their text.
    text("cmbStdProfile", &ProfileManager::cmbStdProfile,
         [this] { m_bench.profiles().cmbStdProfile_Click(); });
    text("cmbAnnex", &ProfileManager::cmbAnnex, [this] { m_bench.profiles().cmbAnnex_Click(); });
    text("cmbRDesignator", &ProfileManager::cmbRDesignator, {});
    text("cmbODesignator", &ProfileManager::cmbODesignator, {});
    text("cmbBp", &ProfileManager::cmbBp, {});
    // The same thirteen slots as mirrorProfiles, and a missing box gets no connection. A user's
    // edit writes the slot's text directly, outside any handler.
    for (int i = 0; i < 13; ++i) {
        if (txtConfProf[i] == nullptr) {
            continue;
        }
        connect(txtConfProf[i], &QLineEdit::textEdited, this, [this, i](const QString& value) {
            m_bench.profiles().txtConfProf[static_cast<std::size_t>(i)] = ss(value);
        });
    }
    // Profile buttons map to ProfileManager methods by member pointer, like the MIB buttons.
    auto click = [this](const char* name, const char* handler, void (ProfileManager::*body)()) {
        connect(button(name), &QPushButton::clicked, this, [this, handler, body] {
            runHandler(handler, [this, body] { (m_bench.profiles().*body)(); });
        });
    };
    click("btnProfGo", "btnProfGo_Click", &ProfileManager::btnProfGo_Click);
    click("btnConfQuick", "btnConfQuick_Click", &ProfileManager::btnConfQuick_Click);
    click("cmdSetupBpPSD", "cmdSetupBpPSD_Click", &ProfileManager::cmdSetupBpPSD_Click);
}

}  // namespace qdesk
