#pragma once
// "Let window messages through" in the program: one pass of the Qt event
// loop. User-interface thread only.

#include "UI/core/base/EventPump.h"

namespace qdesk {

class QtEventPump final : public EventPump {
public:
    void processEvents() override;
};

}  // namespace qdesk
