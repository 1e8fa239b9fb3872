/*
 * Builds the link test window as a single grid of boxes and buttons, and routes each click through
 * runHandler into LinkTestRun, which does the work on the link. The port, length and MIB value
 * boxes make a round trip: their text is read into a string, LinkTestRun may rewrite it, and the
 * result is written back. space() turns the P/X/Y radio choice into the address-space code that
 * several tests share. Timer1 repeats the far-end read until Command9 is clicked again or the
 * window closes, and m_inTick keeps overlapping ticks from running twice. The test key is read
 * once at construction and used by every decryption test.
 */
#include "UI/forms/frmTest.h"

#include "UI/core/base/HandlerError.h"
#include "UI/forms/FormText.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace qdesk {

namespace {

QLineEdit* box(const char* name, const char* text) {
    auto* e = named(new QLineEdit(QString::fromLatin1(text)), QString::fromLatin1(name));
    return e;
}

QPushButton* button(const char* name, const char* caption) {
    return named(new QPushButton(QString::fromLatin1(caption)), QString::fromLatin1(name));
}

}  // namespace

frmTest::frmTest(DeskModule& module, FxApi& fx, std::function<int()> windowHandle, QWidget* parent)
    : QWidget(parent), m_module(module), m_run(module, fx, std::move(windowHandle)) {
    setObjectName("frmTest");
    setWindowTitle("Form1");
    createControls();
    connectControls();
    // Form_Load
    for (const char* id : {"ACTION_INIT", "ACTION_UNINIT", "ACTION_CHANGEROOM", "ACTION_INITQUELBRIN"}) {
        cmbID->addItem(QString::fromLatin1(id));
    }
    cmbID->setCurrentIndex(0);
    // Read once here, so a change to the stored key takes effect only in a new window.
    m_testKey = readTestKey(module.ctx);
}

// The timer is a child of this window; it is stopped first so no tick fires while the controls are
// torn down.
frmTest::~frmTest() { Timer1->stop(); }

void frmTest::closeEvent(QCloseEvent* event) {
    // Resetting the caption keeps Command9 in step with the stopped timer, so the first click
    // after reopening starts the timer again.
    Timer1->stop();
    Command9->setText("StartTimer");
    event->accept();
}

void frmTest::createControls() {
    auto* grid = new QGridLayout(this);
    cmbID = named(new QComboBox, "cmbID");
    txtPar = box("txtPar", "");
    btnTest = button("btnTest", "Test Action");
    grid->addWidget(labelFor("ActionID", cmbID), 0, 0);
    grid->addWidget(cmbID, 0, 1);
    grid->addWidget(labelFor("Par", txtPar), 0, 2);
    grid->addWidget(txtPar, 0, 3);
    grid->addWidget(btnTest, 0, 4);

    txtPort = box("txtPort", "1");
    txtAddr = box("txtAddr", "");
    txtData = box("txtData", "");
    grid->addWidget(labelFor("PortID", txtPort), 1, 0);
    grid->addWidget(txtPort, 1, 1);
    grid->addWidget(labelFor("Address(HEX)", txtAddr), 1, 2);
    grid->addWidget(txtAddr, 1, 3);
    grid->addWidget(labelFor("Data", txtData), 2, 0);
    grid->addWidget(txtData, 2, 1, 1, 3);
    // Index 0 is P, 1 is X and 2 is Y, matching the codes in space(). X starts checked, so the
    // default code is 0x40.
    const char* spaces[] = {"P", "X", "Y"};
    auto* optionRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Option1[static_cast<std::size_t>(i)] =
            named(new QRadioButton(QString::fromLatin1(spaces[i])), QString("Option1_%1").arg(i));
        optionRow->addWidget(Option1[static_cast<std::size_t>(i)]);
    }
    Option1[1]->setChecked(true);
    grid->addLayout(optionRow, 2, 4);

    Command2 = button("Command2", "ReadMemory Test");
    Command3 = button("Command3", "Write Memory Test");
    Command8 = button("Command8", "ReadMemoryR Test");
    Command9 = button("Command9", "StartTimer");
    grid->addWidget(Command2, 3, 0, 1, 2);
    grid->addWidget(Command3, 3, 2, 1, 2);
    grid->addWidget(Command8, 4, 0, 1, 2);
    grid->addWidget(Command9, 4, 2, 1, 2);
    Timer1 = named(new QTimer(this), "Timer1");
    // A 100 ms interval gives about ten far-end reads a second while the timer runs.
    Timer1->setInterval(100);

    txtLogfile = box("txtLogfile", "");
    txtLength = box("txtLength", "1");
    txtDumpType = box("txtDumpType", "1");
    Command1 = button("Command1", "DumpMemory");
    grid->addWidget(labelFor("Log File", txtLogfile), 5, 0);
    grid->addWidget(txtLogfile, 5, 1, 1, 3);
    grid->addWidget(labelFor("Length", txtLength), 6, 0);
    grid->addWidget(txtLength, 6, 1);
    grid->addWidget(labelFor("Dump Type", txtDumpType), 6, 2);
    grid->addWidget(txtDumpType, 6, 3);
    grid->addWidget(Command1, 6, 4);

    auto* frame1 = named(new QGroupBox("MIB"), "Frame1");
    auto* mibGrid = new QGridLayout(frame1);
    const char* mibLabels[] = {"Group", "Table", "Index", "Param", "Interval", "Value"};
    const char* mibStart[] = {"0", "1", "0", "1", "0", "0"};
    for (int i = 0; i < 6; ++i) {
        auto& e = txtMIB[static_cast<std::size_t>(i)];
        e = named(new QLineEdit(QString::fromLatin1(mibStart[i])), QString("txtMIB_%1").arg(i));
        // Two rows of three: i/3*2 puts the labels on grid rows 0 and 2 and the boxes one row
        // below. For example, i = 4 (Interval) puts its label at row 2, column 1 and its box at
        // row 3, column 1.
        mibGrid->addWidget(labelFor(QString::fromLatin1(mibLabels[i]), e), i / 3 * 2, i % 3);
        mibGrid->addWidget(e, i / 3 * 2 + 1, i % 3);
    }
    cmbMIBAction[0] = named(new QPushButton("ReadMIB"), "cmbMIBAction_0");
    cmbMIBAction[1] = named(new QPushButton("WriteMIB"), "cmbMIBAction_1");
    mibGrid->addWidget(cmbMIBAction[0], 4, 0);
    mibGrid->addWidget(cmbMIBAction[1], 4, 1);
    grid->addWidget(frame1, 7, 0, 1, 5);

    auto* frame2 = named(new QGroupBox("Packet Test"), "Frame2");
    auto* packetGrid = new QGridLayout(frame2);
    const char* packetLabels[] = {"Count", "Size", "TotalBits(K)"};
    const char* packetStart[] = {"10000", "60", "90000"};
    for (int i = 0; i < 3; ++i) {
        auto& e = Text2[static_cast<std::size_t>(i)];
        e = named(new QLineEdit(QString::fromLatin1(packetStart[i])), QString("Text2_%1").arg(i));
        packetGrid->addWidget(labelFor(QString::fromLatin1(packetLabels[i]), e), 0, i);
        packetGrid->addWidget(e, 1, i);
    }
    Command7 = button("Command7", "FXInit");
    Command6 = button("Command6", "FxTest");
    packetGrid->addWidget(Command7, 2, 0);
    packetGrid->addWidget(Command6, 2, 1);
    grid->addWidget(frame2, 8, 0, 1, 5);

    Text1 = named(new QPlainTextEdit, "Text1");
    Command5 = button("Command5", "Test Decrypt");
    Command4 = button("Command4", "Command4");
    grid->addWidget(Text1, 9, 0, 2, 4);
    grid->addWidget(Command5, 9, 4);
    grid->addWidget(Command4, 10, 4);
}

int frmTest::space() const {
    // P gives 0x00, X 0x40 and Y 0x80. If no button is checked, the code falls back to 0x00, the
    // same as P.
    if (Option1[0]->isChecked()) {
        return 0x00;
    }
    if (Option1[1]->isChecked()) {
        return 0x40;
    }
    if (Option1[2]->isChecked()) {
        return 0x80;
    }
    return 0x00;
}

std::string frmTest::portText() const {
    return localString(txtPort->text());
}
void frmTest::setPortText(const std::string& text) {
    // The box is written only when the text changed, so an unchanged port keeps the cursor and
    // selection.
    if (localQString(text) != txtPort->text()) {
        txtPort->setText(localQString(text));
    }
}

void frmTest::runHandler(const char* name, const std::function<void()>& body) {
    runHandlerReportingErrors(m_module.ctx.prompter(), name, body);
}

// port is passed as a modifiable string, so LinkTestRun can correct it; the corrected text is then
// shown. txtData changes only when a value comes back.
void frmTest::readMemoryR() {
    std::string port = portText();
    const auto data =
        m_run.ReadMemoryRTest(port, localString(txtAddr->text()), space(), localString(txtLength->text()));
    setPortText(port);
    if (data) {
        txtData->setText(localQString(*data));
    }
}

void frmTest::connectControls() {
    connect(btnTest, &QPushButton::clicked, this, [this] {
        // The combo's index is the action number itself, not the text of the entry.
        runHandler("btnTest_Click",
                   [this] { m_run.TestAction(cmbID->currentIndex(), localString(txtPar->text())); });
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        runHandler("Command2_Click", [this] {
            std::string port = portText();
            // Same round trip as readMemoryR, without the length argument.
            const auto data = m_run.ReadMemoryTest(port, localString(txtAddr->text()), space());
            setPortText(port);
            if (data) {
                txtData->setText(localQString(*data));
            }
        });
    });
    connect(Command3, &QPushButton::clicked, this, [this] {
        runHandler("Command3_Click", [this] {
            std::string port = portText();
            m_run.WriteMemoryTest(port, localString(txtAddr->text()), localString(txtData->text()), space());
            setPortText(port);
        });
    });
    connect(Command8, &QPushButton::clicked, this, [this] { runHandler("Command8_Click", [this] { readMemoryR(); }); });
    connect(Command9, &QPushButton::clicked, this, [this] {
        // The caption is the timer state: StartTimer means the timer is stopped.
        if (Command9->text() == "StartTimer") {
            Timer1->start();
            Command9->setText("StopTimer");
        } else {
            Timer1->stop();
            Command9->setText("StartTimer");
        }
    });
    connect(Timer1, &QTimer::timeout, this, [this] {
        // A message box inside a tick lets the timer fire again; those ticks wait their turn.
        if (m_inTick) {
            return;
        }
        m_inTick = true;
        runHandler("Timer1_Timer", [this] { readMemoryR(); });
        m_inTick = false;
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        runHandler("Command1_Click", [this] {
            std::string port = portText();
            std::string length = localString(txtLength->text());
            // The length is passed as a modifiable string as well, and its final text is written
            // back along with the port.
            m_run.DumpTest(port, space(), localString(txtAddr->text()), length,
                           localString(txtLogfile->text()), localString(txtDumpType->text()));
            setPortText(port);
            txtLength->setText(localQString(length));
        });
    });
    for (int action = 0; action < 2; ++action) {
        // action is captured by value: 0 is ReadMIB, 1 is WriteMIB.
        connect(cmbMIBAction[static_cast<std::size_t>(action)], &QPushButton::clicked, this, [this, action] {
            runHandler("cmbMIBAction_Click", [this, action] {
                // All six MIB boxes are passed in order. Only field 5 (Value) is written back,
                // carrying a read result or the text as LinkTestRun left it.
                std::array<std::string, 6> fields;
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    fields[i] = localString(txtMIB[i]->text());
                }
                std::string port = portText();
                m_run.MibTest(action, fields, port);
                setPortText(port);
                txtMIB[5]->setText(localQString(fields[5]));
            });
        });
    }
    connect(Command7, &QPushButton::clicked, this, [this] {
        runHandler("Command7_Click", [this] {
            // Compared without case: the off path's caption is spelt "FXinit".
            if (Command7->text().compare("FXInit", Qt::CaseInsensitive) == 0) {
                m_run.SwitchTester(true);
                Command7->setText("FXuninit");
            } else {
                Command7->setText("FXinit");
                m_run.SwitchTester(false);
            }
        });
    });
    connect(Command6, &QPushButton::clicked, this, [this] {
        runHandler("Command6_Click", [this] {
            const auto result = m_run.PacketTest(localString(Text2[0]->text()), localString(Text2[1]->text()),
                                                 localString(Text2[2]->text()));
            // A message box appears only when PacketTest returns text.
            if (result) {
                m_module.ctx.prompter().message(*result);
            }
        });
    });
    connect(Command5, &QPushButton::clicked, this, [this] {
        runHandler("Command5_Click", [this] {
            // The box shows lines with LF alone; the cipher's line ends are CR LF.
            QString text = Text1->toPlainText();
            // For example, two lines "a\nb" are sent as "a\r\nb", and CR LF in the result becomes
            // LF again before it is shown.
            text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
            // Uses the test key read in the constructor.
            QString plain = localQString(m_run.TestDecrypt(localString(text), m_testKey));
            plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            Text1->setPlainText(plain);
        });
    });
}

}  // namespace qdesk
