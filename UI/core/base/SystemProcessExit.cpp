/*
 * Flushes every C output stream, then ends the process with no further cleanup.
 */
#include "UI/core/base/SystemProcessExit.h"

#include <cstdio>
#include <cstdlib>

namespace qdesk {

void SystemProcessExit::exitProcess(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace qdesk
