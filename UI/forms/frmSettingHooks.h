#pragma once
// What the settings and preference windows need from the main window and
// the other child windows, given by the registration (the program's MDI)
// or by a test. Every hook may be left empty; the windows then skip it.

#include "UI/core/base/SysSetting.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qdesk {

struct SettingFormHooks {
    // The main window's handle, handed to the library's display window.
    std::function<int()> windowHandle;
    // The Connect menu's caption ("&Connect" or "dis&Connect") and command.
    std::function<std::string()> connectCaption;
    std::function<void()> connectMenu;
    // Makes the main window's MIB menu follow SysSetting.iChip.
    std::function<void()> applyChipMenu;
    // The open memory monitor selects the change-log line of a sample tick.
    std::function<void(std::int32_t)> showTickInMonitor;
    // Refills the port lists of the open monitor and workbench.
    std::function<void()> refillPortLists;
};

}  // namespace qdesk
