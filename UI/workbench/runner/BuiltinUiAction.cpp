// BuiltinCommands: uiaction, which presses the window's own pickers and
// buttons by their names. Which controls a word reaches, and how its value
// reads, is the workbench's table of its controls (through the view).

#include "UI/core/base/Conversions.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/runner/BuiltinCommands.h"
#include "UI/workbench/runner/CommandLine.h"
#include "UI/workbench/runner/CommandRunner.h"

namespace qdesk {
namespace {

DeskError invalidPropertyValue() {
    return DeskError(ErrorNumber::InvalidCall, "Invalid property value");
}

}  // namespace

void BuiltinCommands::uiAction(const std::string& args) {
    const std::string word = lowerAscii(GetField(args, " ", 1));
    const std::string value = GetField(args, " ", 2);
    const std::optional<ScriptControl> control = m_view.scriptControl(word);
    if (!control) {
        return;
    }
    bool done = false;
    switch (control->value) {
        case ScriptValue::ItemNumber:
            done = m_view.selectComboIndex(control->name, ToInt(ToFloat(value) - 1));
            break;
        case ScriptValue::ListIndex:
            done = m_view.selectComboIndex(control->name, ToInt(value));
            break;
        case ScriptValue::Text:
            done = m_view.setComboText(control->name, value);
            break;
        case ScriptValue::Click:
            done = m_view.clickButton(control->name);
            break;
    }
    if (!done) {
        throw invalidPropertyValue();
    }
}

}  // namespace qdesk
