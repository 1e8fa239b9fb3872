#pragma once
// What the link module needs of the sample display window: created on request
// (QBAction code 8) and kept across connections; its paint timer stops at
// disconnect.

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

// The display window of this build; null where no window can be made.
std::unique_ptr<DisplayPort> makeDisplayPort(LinkModule& module);

}  // namespace qlink
