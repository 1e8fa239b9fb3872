#pragma once
// What the command runner keeps between the lines of a run and between
// runs, under the names the window's own form gave it. Only the runner
// changes it (stopwhen asks it through CommandRunner::abortScript()); the
// window and tests read it through CommandRunner::state().
// User-interface thread only.

#include "UI/workbench/runner/TestLogDir.h"

#include <cstdint>

namespace qdesk {

struct RunState {
    bool bStopRun = false;           // stop request of the running run, kept until it has ended
    bool bAbortScript = false;       // abort request of the running script (stopwhen)
    std::int32_t nRunCount = 0;      // Run clicks since the repeat started
    std::int32_t iRepeatLeft = 0;    // seconds until the next repeated run
    std::int32_t iRepeatPeriod = 0;  // the repeat period in seconds
    TestLogDir testLogDir;
};

}  // namespace qdesk
