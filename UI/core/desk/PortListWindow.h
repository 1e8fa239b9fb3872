#pragma once
// A child window with a line-port picker of its own (the memory monitor,
// the workbench). The preference window refills it through the window's
// object, never by writing the picker's widget: the window's own state is
// what its controls show, so a widget written from outside would be put
// back at the window's next change. User-interface thread only.

namespace qdesk {

class PortListWindow {
public:
    virtual ~PortListWindow() = default;
    // Refills the picker with the enabled ports and selects the first.
    virtual void FillPortList() = 0;
};

}  // namespace qdesk
