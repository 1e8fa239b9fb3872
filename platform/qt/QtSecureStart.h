#pragma once
// A Qt program started with raised privilege (file capabilities or setuid:
// the kernel marks the start secure-exec) must not load code its user
// names. Qt takes plugin folders and plugin names from its environment and
// its command line; with them a user's own library would run inside the
// program, with the program's rights. Called before the QApplication is
// made, with the kernel's flag (startedSecureExec()) or, in tests, a
// simulated one:
//   - the environment loses QT_PLUGIN_PATH, QT_QPA_PLATFORM_PLUGIN_PATH,
//     QT_QPA_PLATFORMTHEME, QT_QPA_GENERIC_PLUGINS and QT_STYLE_OVERRIDE,
//     and QT_QPA_PLATFORM unless it is a plain name of a platform Qt ships
//     (xcb, wayland, offscreen), which Qt then loads from its own folder;
//   - the command line loses -platformpluginpath, -platform, -platformtheme,
//     -plugin and -style with their values;
//   - Qt's plugin search is Qt's installed plugin folder alone.
// After the QApplication exists, keepInstalledPluginsOnly() drops the
// program's own folder, which Qt adds at its start, from later searches.
// Without the flag nothing changes. Main thread, before other threads run.

#include <string>
#include <vector>

namespace qplat {

// True when the kernel started this process secure-exec (AT_SECURE).
bool startedSecureExec();

// What was dropped, for the caller's trace: variable and argument names.
std::vector<std::string> secureQtStart(bool secureExec, int& argc, char** argv);

void keepInstalledPluginsOnly(bool secureExec);

}  // namespace qplat
