#pragma once
// Ends the process at once with the given code, after flushing the standard
// streams. Nothing else runs: no destructor of static objects, no window's
// close handler. Every file of the desk is closed after each operation, so
// nothing is lost.

#include "UI/core/base/ProcessExit.h"

namespace qdesk {

class SystemProcessExit final : public ProcessExit {
public:
    void exitProcess(int code) override;
};

}  // namespace qdesk
