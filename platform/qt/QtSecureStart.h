#pragma once
// A Qt program started with raised privilege (file capabilities or setuid:
// the kernel marks the start secure-exec) must not load code its user
// names. Qt takes plugin folders and plugin names from its environment and
// its command line; with them a user's own library would run inside the
// program, with the program's rights. Called before the QApplication is
// made, with the kernel's flag (startedSecureExec()) or, in tests, a
// simulated one:
//   - the environment loses every variable of codeLoadingVariables()
//     (platform/RaisedRights.h: Qt's plugin variables and those of the
//     libraries under Qt), and QT_QPA_PLATFORM unless it is a plain name
//     of a platform Qt ships (xcb, wayland, offscreen), which Qt then
//     loads from its own folder;
//   - the command line loses -platformpluginpath, -platform, -platformtheme,
//     -plugin and -style with their values;
//   - Qt's plugin search is Qt's installed plugin folder alone.
// After the QApplication exists, keepInstalledPluginsOnly() drops the
// program's own folder, which Qt adds at its start, from later searches.
// Qt still looks into the program's own folder while the QApplication is
// being made: what protects that first look is the check before it all,
// keepRightsOnlyWhereRootAlone() (platform/RaisedRights.h). Every program
// linking this library also carries a built-in qt.conf (:/qt/etc/qt.conf,
// which Qt reads first) that pins Qt's folders to Qt's installation, so a
// qt.conf beside the program is never read, with raised rights or without.
// Without the flag nothing changes. Main thread, before other threads run.

#include "platform/RaisedRights.h"

#include <string>
#include <vector>

namespace qplat {

// True when the kernel started this process secure-exec (AT_SECURE).
bool startedSecureExec();

// What was dropped, for the caller's trace: variable and argument names.
std::vector<std::string> secureQtStart(bool secureExec, int& argc, char** argv);

void keepInstalledPluginsOnly(bool secureExec);

}  // namespace qplat
