#pragma once
// MDIChild: the frame of one child window in the main window's workspace.
// It opens at its form's own size: the size of the form's layout, or the
// size a form that places its controls by hand gave itself, never below the
// form's minimum. Restored from maximised (by its restore button, or
// because another child window took the maximised state) it comes back at
// the size it had before, made smaller where the workspace is, never below
// its form's minimum, and placed on the workspace: the whole frame where it
// fits, else its title bar from the workspace's left and top edges.
// User-interface thread.

#include <QMdiSubWindow>

namespace qdesk {

class MDIChild final : public QMdiSubWindow {
public:
    explicit MDIChild(Qt::WindowFlags flags = {});

    // Sizes the frame around its form's own size. Call once the form is
    // set and the frame is in the workspace (which gives it its margins).
    void takeFormSize();
    // Makes the frame smaller where the workspace is (never below its
    // minimum) and moves it onto the workspace.
    void fitToWorkspace();

protected:
    void changeEvent(QEvent* event) override;
};

}  // namespace qdesk
