// The host services table a Qt program exports to the libraries it loads.
// Linked only into programs (built with ENABLE_EXPORTS), never into a
// library, so one process holds one.

#include "platform/qt/QtHost.h"

extern "C" __attribute__((visibility("default"))) const QuelbrinHostServices* QuelbrinHostServicesTable() {
    return qplat::qtHostServices();
}
