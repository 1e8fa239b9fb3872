#pragma once
// Ending the process: the program ends at once (no window's close handler
// runs); tests record the code and go on.

namespace qdesk {

class ProcessExit {
public:
    virtual ~ProcessExit() = default;
    virtual void exitProcess(int code) = 0;
};

}  // namespace qdesk
