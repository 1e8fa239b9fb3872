/*
 * Runs one pass of the Qt event loop, then returns.
 */
#include "UI/app/QtEventPump.h"

#include <QCoreApplication>

namespace qdesk {

void QtEventPump::processEvents() {
    QCoreApplication::processEvents();
}

}  // namespace qdesk
