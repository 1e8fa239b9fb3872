#pragma once
// MDI: the operator program's main window, a QMainWindow around a QMdiArea
// that holds every other window as a child window. Its menu bar connects and
// disconnects the box, opens the child windows (one instance each, through
// ShowForm), toggles the workbench's MIB history and the PSD test switch.
//
// Child windows come from factories registered by name ("frmMonitor", ...);
// a menu item that opens a window exists only when its window's factory is
// given, so the bar never carries items that do nothing. Every menu item's
// objectName is its menu name ("mnuConnect").
//
// Construction is the window's Initialize (program folder made current,
// saved place and size fitted whole onto the screen, an empty caption
// logged); load() is its Load (menu visibility, the file dialog's folder,
// the link settings and the start banner). Closing runs the shutdown
// (DeskShutdown.h). User-interface thread.
//
// A fixed-border child window keeps its own size beside a maximised one,
// which stays maximised. A child window that leaves the maximised state
// comes back on the workspace (MDIChild).

#include "UI/core/desk/DeskConnection.h"
#include "UI/core/desk/DeskShutdown.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <string>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMoveEvent;
class QResizeEvent;

namespace qdesk {

class MDIChild;
class QtPrompter;

using FormFactory = std::function<QWidget*()>;

// The frame a child window gets. Sizable: the default frame with minimise
// and maximise buttons. FixedNoMaximize: a fixed size, close and minimise
// buttons only. Fixed: a fixed size with the close button alone.
enum class FormBorder { Sizable, FixedNoMaximize, Fixed };

struct MdiOptions {
    DeskTiming timing;
    std::map<std::string, FormFactory> forms;  // by window name
    std::map<std::string, FormBorder> borders;  // by window name; absent: Sizable
    std::function<void()> testerOff;           // switches the traffic tester off
    QtPrompter* qtPrompter = nullptr;          // the program's dialogs, when Qt ones
};

class MDI final : public QMainWindow, public DeskView {
public:
    // Wide enough for the settings window whole, with the fonts of a Linux
    // desktop; a taller child scrolls.
    static constexpr int kDefaultWidthTwips = 10000;
    static constexpr int kDefaultHeightTwips = 5500;

    MDI(DeskModule& module, MdiOptions options);
    ~MDI() override;

    void load();

    DeskConnection& connection() { return m_connection; }
    QMdiArea* mdiArea() const { return m_area; }

    // Shows a child window without blocking: created on first use, restored
    // when minimised, then given the focus. false for an unknown window.
    bool ShowForm(const std::string& formName);
    // The child window, created hidden when it does not exist yet (its load
    // runs); nullptr for an unknown window.
    QWidget* form(const std::string& formName);
    // mnuMIB is visible exactly when SysSetting.iChip is not 0.
    void applyChipMenuVisibility();

    // DeskView. A notice (a log that cannot be written) stays in the
    // caption after the caption's own text, for whoever comes to an
    // unattended bench later.
    void setCaption(const std::string& caption) override;
    std::string connectCaption() const override;
    void setConnectCaption(const std::string& caption) override;
    int windowHandle() override;
    void stopMonitorTimers() override;
    TwipsRect windowRectTwips() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    MDIChild* addForm(QWidget* widget, const std::string& formName);
    QAction* addItem(QWidget* parent, const char* name, const char* caption);
    void runHandler(const char* handler, const std::function<void()>& body);
    void toggleHistory();
    void togglePsdTest();
    void workbenchLists(bool showMib, bool clearHistory);
    double dpi() const;
    // The whole frame onto the available area of the screen it starts on:
    // the size made smaller where the screen is, then the place moved.
    void fitOnScreen();
    // Once the window manager has framed the window, fits it again with
    // the frame's real margins (title bar, borders).
    void fitOnceFramed();

    DeskModule& m_module;
    MdiOptions m_options;
    DeskConnection m_connection;
    QMdiArea* m_area = nullptr;
    std::map<std::string, QPointer<QMdiSubWindow>> m_forms;
    QAction* m_connect = nullptr;
    std::string m_caption;     // as ShowCaption gave it
    std::string m_notice;      // the standing notice, kept after the caption
    bool m_framedFit = false;  // fitted with the window manager's frame
};

}  // namespace qdesk
