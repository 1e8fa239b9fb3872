#pragma once
// What the link module needs of the sample display window: created on request
// (QBAction code 8) and kept across connections; its paint timer stops at
// disconnect.
//
// The window is the library's only Qt part and lives in a target of its own
// (quelbrinlink_display); the toolkit-free core reaches it through a factory
// that the display target registers.

#include <memory>

namespace qlink {

class LinkModule;

class DisplayPort {
public:
    virtual ~DisplayPort() = default;
    // Creates the window when there is none and starts its paint timer.
    virtual int show() = 0;
    virtual void stopTimer() = 0;
};

using DisplayPortFactory = std::unique_ptr<DisplayPort> (*)(LinkModule& module);

// The registered factory's display window; null while none is registered or
// where no window can be made. Any thread.
std::unique_ptr<DisplayPort> makeDisplayPort(LinkModule& module);
void setDisplayPortFactory(DisplayPortFactory factory);

// Registers the Qt display window and the Qt host services (boxes, event
// loop) for this copy of the library; defined by quelbrinlink_display, which
// the shared library links. Any thread; the first exported call makes it.
void installDisplayWindow();

}  // namespace qlink
