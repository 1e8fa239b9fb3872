#pragma once
// The host services (platform/HostServices.h) over Qt: a QMessageBox when a
// QApplication runs (posted to its thread from any other thread, so a worker
// never blocks on a box), QCoreApplication's events and QTimers.
//
// A program with a Qt user interface exports the table with
// QtHostExport.cpp (the operator program does), so the toolkit-free
// libraries it loads reach it; a library that carries Qt itself registers it
// for its own copy with installQtHost(). Boxes first go to the installed
// message handler of the copy that shows them (tests record there).

#include "platform/HostServices.h"

namespace qplat {

const QuelbrinHostServices* qtHostServices();

// Registers the Qt table for this copy of the platform code.
void installQtHost();

}  // namespace qplat
