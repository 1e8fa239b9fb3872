#include "UI/app/MDI.h"

#include "UI/app/MDIChild.h"
#include "UI/app/QtPrompter.h"
#include "UI/core/base/HandlerError.h"
#include "UI/core/desk/DeskStartup.h"
#include "UI/core/desk/WorkbenchListsWindow.h"
#include "UI/core/vars/VarAccess.h"
#include "platform/Twips.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace qdesk {
namespace {

QString qs(const std::string& text) {
    return qplat::qtText(text);
}

// The menu bar in its order; form: the window an item opens (the item
// exists only when that window is registered); parent: the sub-menu.
struct MenuItem {
    const char* name;
    const char* caption;
    const char* form;
    const char* parent;
};

constexpr MenuItem kMenus[] = {
    {"mnuConnect", "&Connect", nullptr, nullptr},
    {"mnuSetting", "&Setting", "frmSetting", nullptr},
    {"mnuPreference", "&Preference", "frmPreference", nullptr},
    {"mnuMonitor", "Memory&Monitor", "frmMonitor", nullptr},
    {"mnuVDSLStatus", "&VDSLStatus", nullptr, nullptr},
    {"mnuVDSLStatusShow", "Show", "frmVDSL", "mnuVDSLStatus"},
    {"mnuVDSLStatusEnableHistory", "EnableHistory", nullptr, "mnuVDSLStatus"},
    {"mnuVDSLStatusClearHistory", "ClearHistory", "frmVDSL", "mnuVDSLStatus"},
    {"mnuVDSLStatusShowMIB", "ShowMIB", "frmVDSL", "mnuVDSLStatus"},
    {"mnuVDSLStatusShowHistory", "ShowHistory", "frmVDSL", "mnuVDSLStatus"},
    {"mnuMIB", "&MIB", "frmMIB2", nullptr},
    {"mnuAFETest", "&AFETest", "frmAFE", nullptr},
    {"mnuCustomer", "&PSDTest", nullptr, nullptr},
    {"mntDisableStRecover", "EnablePSDTest", nullptr, "mnuCustomer"},
    {"mnuTest", "Test", "frmTest", nullptr},
    {"mnuMd", "Memory &Debuger", "frmMD", nullptr},
    {"mnuMemAnalysis", "Memory&Analysis", "frmAnalysis", nullptr},
};

bool isSubMenu(const char* name) {
    for (const MenuItem& item : kMenus) {
        if (item.parent != nullptr && std::string(item.parent) == name) {
            return true;
        }
    }
    return false;
}

void setMenuVisible(QWidget* window, const char* name, bool visible) {
    if (QAction* a = window->findChild<QAction*>(name)) {
        a->setVisible(visible);
    }
}

}  // namespace

MDI::MDI(DeskModule& module, MdiOptions options)
    : m_module(module), m_options(std::move(options)), m_connection(module, *this) {
    setObjectName("MDI");
    m_area = new QMdiArea(this);
    m_area->setObjectName("MDIArea");
    // Like a Windows MDI frame, the area scrolls to reach a child that lies
    // partly outside it (a tall settings window in a small main window).
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    buildMenus();

    m_module.ctx.setNoticeHook([this](const std::string& text) {
        m_notice = text;
        setCaption(m_caption);
    });
    EnterProgramFolder(m_module.ctx);
    const SysSetting& s = m_module.ctx.settings();
    const bool saved = s.iMdiWidth > 0;
    const double d = dpi();
    resize(qplat::twipsToPixels(saved ? s.iMdiWidth : kDefaultWidthTwips, d),
           qplat::twipsToPixels(saved ? s.iMdiHeight : kDefaultHeightTwips, d));
    // The saved point is the frame's, title bar included. A move before the
    // window exists places the frame there once the window manager has
    // framed it.
    move(qplat::twipsToPixels(s.iMdiLeft, d), qplat::twipsToPixels(s.iMdiTop, d));
    // A size saved on a larger screen comes back whole on this one.
    fitOnScreen();
    m_connection.ShowCaption("", true);
}

MDI::~MDI() {
    m_module.ctx.setNoticeHook({});
}

void MDI::load() {
    setMenuVisible(this, "mnuMemAnalysis", false);
    setMenuVisible(this, "mnuMd", false);
    setMenuVisible(this, "mnuTest", false);
    setMenuVisible(this, "mnuAFETest", false);
    setMenuVisible(this, "mnuVDSLStatus", true);
    setMenuVisible(this, "mnuMonitor", true);
    applyChipMenuVisibility();
    if (m_options.qtPrompter != nullptr) {
        m_options.qtPrompter->setInitialFolder(m_module.ctx.programFolder());
    }
    const std::string error = LoadLinkSettings(m_module);
    if (!error.empty()) {
        m_module.ctx.prompter().message(error);
    }
}

void MDI::applyChipMenuVisibility() {
    setMenuVisible(this, "mnuMIB", m_module.ctx.settings().iChip != 0);
}

void MDI::buildMenus() {
    std::map<std::string, QMenu*> subMenus;
    for (const MenuItem& item : kMenus) {
        if (item.form != nullptr && m_options.forms.count(item.form) == 0) {
            continue;
        }
        if (isSubMenu(item.name)) {
            QMenu* menu = menuBar()->addMenu(qs(item.caption));
            menu->setObjectName(item.name);
            menu->menuAction()->setObjectName(item.name);
            subMenus[item.name] = menu;
            continue;
        }
        QWidget* parent = item.parent != nullptr ? static_cast<QWidget*>(subMenus.at(item.parent)) : menuBar();
        QAction* action = addItem(parent, item.name, item.caption);
        const std::string name = item.name;
        if (name == "mnuConnect") {
            m_connect = action;
            QObject::connect(action, &QAction::triggered, this,
                             [this] { runHandler("mnuConnect_Click", [this] { m_connection.mnuConnect_Click(); }); });
        } else if (name == "mnuVDSLStatusEnableHistory") {
            QObject::connect(action, &QAction::triggered, this, [this] { toggleHistory(); });
        } else if (name == "mntDisableStRecover") {
            QObject::connect(action, &QAction::triggered, this,
                             [this] { runHandler("mntDisableStRecover_Click", [this] { togglePsdTest(); }); });
        } else if (name == "mnuVDSLStatusClearHistory") {
            QObject::connect(action, &QAction::triggered, this, [this] { workbenchLists(false, true); });
        } else if (name == "mnuVDSLStatusShowMIB") {
            QObject::connect(action, &QAction::triggered, this, [this] { workbenchLists(true, false); });
        } else if (name == "mnuVDSLStatusShowHistory") {
            QObject::connect(action, &QAction::triggered, this, [this] { workbenchLists(false, false); });
        } else {
            const std::string form = item.form;
            QObject::connect(action, &QAction::triggered, this, [this, form] { ShowForm(form); });
        }
    }
}

QAction* MDI::addItem(QWidget* parent, const char* name, const char* caption) {
    auto* action = new QAction(qs(caption), parent);
    action->setObjectName(name);
    parent->addAction(action);
    return action;
}

void MDI::runHandler(const char* handler, const std::function<void()>& body) {
    // A handler's error is shown and the program goes on: a library that
    // cannot be loaded must not take the operator's session with it.
    runHandlerReportingErrors(m_module.ctx.prompter(), handler, body);
}

void MDI::toggleHistory() {
    QAction* item = findChild<QAction*>("mnuVDSLStatusEnableHistory");
    const bool enable = item->text() == "EnableHistory";
    m_module.ctx.settings().bHistory = enable;
    item->setText(enable ? "DisableHistory" : "EnableHistory");
}

void MDI::togglePsdTest() {
    QAction* item = findChild<QAction*>("mntDisableStRecover");
    const bool enable = item->text() == "EnablePSDTest";
    // The caption says what the firmware was switched to: a refused write
    // leaves it, and the handler says why.
    WriteVarByName(m_module, 1, "CfgDisableStRecovery", enable ? "1" : "0");
    item->setText(enable ? "DisablePSDTest" : "EnablePSDTest");
}

void MDI::workbenchLists(bool showMib, bool clearHistory) {
    auto* bench = dynamic_cast<WorkbenchListsWindow*>(form("frmVDSL"));
    if (bench == nullptr) {
        return;
    }
    if (clearHistory) {
        bench->ClearHistory();
    } else if (showMib) {
        bench->ShowMIB();
    } else {
        bench->ShowHistory();
    }
}

QWidget* MDI::form(const std::string& formName) {
    auto open = m_forms.find(formName);
    if (open != m_forms.end() && !open->second.isNull()) {
        return open->second->widget();
    }
    const auto factory = m_options.forms.find(formName);
    if (factory == m_options.forms.end()) {
        return nullptr;
    }
    QWidget* widget = factory->second();
    if (widget == nullptr) {
        return nullptr;
    }
    widget->setObjectName(qs(formName));
    MDIChild* sub = addForm(widget, formName);
    sub->setObjectName(qs(formName + "_window"));
    // The child window opens at its form's own size, also where that is
    // larger than the area: the area then scrolls to the rest of it.
    sub->takeFormSize();
    sub->hide();
    m_forms[formName] = sub;
    return widget;
}

MDIChild* MDI::addForm(QWidget* widget, const std::string& formName) {
    const auto border = m_options.borders.find(formName);
    const bool fixed = border != m_options.borders.end() && border->second != FormBorder::Sizable;
    Qt::WindowFlags flags;
    if (fixed) {
        // The fixed-size hint keeps the frame from being dragged or sized
        // from its system menu; the form's own size changes (a mode that
        // shows more) still carry the frame with them.
        flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        if (border->second == FormBorder::FixedNoMaximize) {
            flags |= Qt::WindowMinimizeButtonHint;
        }
        // A fixed border: the window keeps the size its form gives it. Forms
        // that place their controls by hand fix their own size; a laid-out
        // form is held at its layout's size.
        if (widget->minimumSize() != widget->maximumSize() && widget->layout() != nullptr) {
            widget->layout()->setSizeConstraint(QLayout::SetFixedSize);
        }
    }
    auto* sub = new MDIChild(flags);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(widget);
    // The area maximises a window that becomes active while the active one
    // is maximised, and restores that one. A fixed window keeps its own
    // size and leaves a maximised one as it is; between sizable windows the
    // maximised state passes on. Connected before the area connects its
    // own handler of the same signal, so this one runs first.
    QObject::connect(sub, &QMdiSubWindow::aboutToActivate, m_area, [area = m_area, fixed] {
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, fixed);
    });
    m_area->addSubWindow(sub);
    return sub;
}

bool MDI::ShowForm(const std::string& formName) {
    QWidget* widget = form(formName);
    if (widget == nullptr) {
        return false;
    }
    QMdiSubWindow* sub = m_forms[formName];
    if (sub->isMinimized()) {
        sub->showNormal();
    } else {
        sub->show();
    }
    widget->show();
    m_area->setActiveSubWindow(sub);
    widget->setFocus();
    return true;
}

void MDI::setCaption(const std::string& caption) {
    m_caption = caption;
    setWindowTitle(qs(m_notice.empty() ? caption : caption + " [" + m_notice + "]"));
}

std::string MDI::connectCaption() const {
    return m_connect != nullptr ? qplat::textBytes(m_connect->text()) : std::string(kConnectCaption);
}

void MDI::setConnectCaption(const std::string& caption) {
    if (m_connect != nullptr) {
        m_connect->setText(qs(caption));
    }
}

int MDI::windowHandle() {
    return static_cast<int>(winId() & 0x7FFFFFFF);
}

void MDI::stopMonitorTimers() {
    auto open = m_forms.find("frmMonitor");
    if (open == m_forms.end() || open->second.isNull()) {
        return;
    }
    for (const char* name : {"Timer1", "Timer2"}) {
        if (auto* timer = open->second->widget()->findChild<QTimer*>(name)) {
            timer->stop();
        }
    }
}

TwipsRect MDI::windowRectTwips() const {
    // The frame's point, as the start places it, and the client's size, as
    // the start sizes it: a save and a load give the same window.
    const bool normal = !isMaximized() && !isMinimized();
    const QRect r = normal ? geometry() : normalGeometry();
    const QPoint frame = r.topLeft() - (geometry().topLeft() - pos());
    const double d = dpi();
    return {qplat::pixelsToTwips(frame.x(), d), qplat::pixelsToTwips(frame.y(), d), qplat::pixelsToTwips(r.width(), d),
            qplat::pixelsToTwips(r.height(), d)};
}

void MDI::fitOnScreen() {
    const QPoint frame = pos();
    const QScreen* screen = QGuiApplication::screenAt(frame);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect a = screen->availableGeometry();
    // Before the window manager frames the window, the frame is the window.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(),
                           outer.right() - inner.right(), outer.bottom() - inner.bottom());
    resize(size().boundedTo(a.size().shrunkBy(margins)));
    const QSize whole = size().grownBy(margins);
    // The title bar's top at or below the screen's top, the right and lower
    // edges on it (a window that cannot be made that small keeps its top
    // left corner on the screen).
    move(std::max(a.left(), std::min(frame.x(), a.left() + a.width() - whole.width())),
         std::max(a.top(), std::min(frame.y(), a.top() + a.height() - whole.height())));
}

void MDI::fitOnceFramed() {
    if (m_framedFit || frameGeometry() == geometry()) {
        return;
    }
    m_framedFit = true;
    // After the event that told of the frame, not inside it.
    QTimer::singleShot(0, this, [this] {
        if (windowState() == Qt::WindowNoState) {
            fitOnScreen();
        }
    });
}

void MDI::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    fitOnceFramed();
}

void MDI::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    fitOnceFramed();
}

double MDI::dpi() const {
    const QScreen* s = screen();
    const double d = s != nullptr ? s->logicalDotsPerInchX() : 0.0;
    return d > 0 ? d : 96.0;
}

void MDI::closeEvent(QCloseEvent* event) {
    bool cancel = true;
    try {
        cancel = QueryUnload(m_module, m_connection, *this, m_options.timing, m_options.testerOff);
    } catch (const std::exception& e) {
        const DeskError d = toDeskError(e);
        m_module.ctx.prompter().message("QueryUnload error: num=" + std::to_string(d.number()) +
                                        ",desc=" + d.description());
    }
    if (cancel) {
        event->ignore();
    } else {
        event->accept();
    }
}

}  // namespace qdesk
