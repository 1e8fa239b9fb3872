// BuiltinCommands: uiaction, which presses the window's own pickers and
// buttons by their names.

#include "UI/core/base/Conversions.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/runner/BuiltinCommands.h"
#include "UI/workbench/runner/CommandRunner.h"

#include <array>
#include <string_view>

namespace qdesk {
namespace {

enum class UiKind {
    ItemNumber,  // select item value (1-based)
    ListIndex,   // select list index value (0-based)
    Text,        // the combo's text = value
    Click,
};

struct UiControl {
    std::string_view word;  // as written in scripts, lower case
    std::string_view name;  // the control's name in the window
    UiKind kind;
};

constexpr std::array<UiControl, 20> kControls{{
    {"cmbdump", "cmbDump", UiKind::ItemNumber},
    {"cmbmins", "cmbMins", UiKind::Text},
    {"btnrepeatdump", "btnRepeatDump", UiKind::Click},
    {"cmbport", "cmbPort", UiKind::ItemNumber},
    {"cmbinterval", "cmbInterval", UiKind::ListIndex},
    {"cmbgroup", "cmbGroup", UiKind::ListIndex},
    {"cmbtable", "cmbTable", UiKind::ItemNumber},
    {"cmbindex", "cmbIndex", UiKind::ListIndex},
    {"cmbparam", "cmbParam", UiKind::ItemNumber},
    {"btnmulti", "btnMulti", UiKind::Click},
    {"cmbmulti", "cmbMulti", UiKind::ItemNumber},
    {"btnrun", "btnRun", UiKind::Click},
    {"cmbcmd", "cmbCmd", UiKind::Text},
    {"cmbtime", "cmbTime", UiKind::Text},
    {"btnrepeat", "btnRepeat", UiKind::Click},
    {"cmbtime2", "cmbTime2", UiKind::Text},
    {"btnrepeatmib", "btnRepeatMIB", UiKind::Click},
    {"btngetmib", "btnGetMIB", UiKind::Click},
    {"btndelete", "btnDelete", UiKind::Click},
    {"btnclear", "btnClear", UiKind::Click},
}};

DeskError invalidPropertyValue() {
    return DeskError(ErrorNumber::InvalidCall, "Invalid property value");
}

}  // namespace

void BuiltinCommands::uiAction(const std::string& args) {
    const std::string word = lowerAscii(GetField(args, " ", 1));
    const std::string value = GetField(args, " ", 2);
    const UiControl* control = nullptr;
    for (const UiControl& c : kControls) {
        if (c.word == word) {
            control = &c;
        }
    }
    if (control == nullptr) {
        return;
    }
    const std::string name(control->name);
    switch (control->kind) {
    case UiKind::ItemNumber:
    case UiKind::ListIndex: {
        const int index = control->kind == UiKind::ListIndex ? ToInt(value) : ToInt(ToFloat(value) - 1);
        if (name == "cmbPort") {
            if (index < 0 || static_cast<std::size_t>(index) >= m_view.portItems().size()) {
                throw invalidPropertyValue();
            }
            m_view.selectPort(index);
        } else if (!m_view.selectComboIndex(name, index)) {
            throw invalidPropertyValue();
        }
        break;
    }
    case UiKind::Text:
        if (name == "cmbCmd") {
            m_r.setCmbCmdText(value);
        } else if (name == "cmbTime") {
            m_r.setCmbTimeText(value);
        } else if (!m_view.setComboText(name, value)) {
            throw invalidPropertyValue();
        }
        break;
    case UiKind::Click:
        if (name == "btnRun") {
            m_r.btnRun_Click();
        } else if (name == "btnRepeat") {
            m_r.btnRepeat_Click();
        } else if (!m_view.clickButton(name)) {
            throw invalidPropertyValue();
        }
        break;
    }
}

}  // namespace qdesk
