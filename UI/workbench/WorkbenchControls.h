#pragma once
// The workbench's controls, one row each: the piece state the control shows
// (a ComboState, a ButtonState or a TimerSwitch), which group of controls
// follows a change together, whether and how the script command uiaction
// reaches it, and the piece's action behind it. The window's mirror, the
// workbench's dispatch by name and uiaction all read this one table, so a
// new scriptable control is one row here (and its state and handler in its
// piece). User-interface thread only.

#include "UI/core/base/ControlState.h"
#include "UI/workbench/WorkbenchDisplay.h"
#include "UI/workbench/runner/RunnerServices.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qdesk {

class Workbench;

struct WorkbenchControl {
    const char* name;    // the control's window name (its objectName)
    WorkbenchPart part;  // the controls that follow a change with it
    // How uiaction reaches it (its word is the name in lower case); nullopt:
    // no script reaches it.
    std::optional<ScriptValue> script;
    // The state shown: exactly one of the three.
    const ComboState* (*combo)(Workbench&);
    ButtonState (*button)(Workbench&);
    const TimerSwitch* (*timer)(Workbench&);
    // The action a script's value takes: select runs the combo's Click
    // (false for no such item), setText sets its text alone, click presses.
    bool (*select)(Workbench&, int index);
    void (*setText)(Workbench&, const std::string& text);
    void (*click)(Workbench&);
};

std::span<const WorkbenchControl> workbenchControls();
// The row of a window name; nullptr when the table has none.
const WorkbenchControl* findWorkbenchControl(std::string_view name);
// The scriptable row a uiaction word names (compared whole, in lower case);
// nullptr when scripts reach no such control.
const WorkbenchControl* findScriptControl(std::string_view word);

}  // namespace qdesk
