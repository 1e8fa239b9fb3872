#pragma once
// "Let window messages through": the program runs the Qt event loop once
// (QCoreApplication::processEvents); tests count the calls or run their own
// steps. Called on the user-interface thread only.

namespace qdesk {

class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void processEvents() = 0;
};

}  // namespace qdesk
