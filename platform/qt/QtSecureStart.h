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
// Qt still looks into the program's own folder while the QApplication is
// being made: what protects that first look is the check before it all,
// keepRightsOnlyWhereRootAlone(). Every program linking this library also
// carries a built-in qt.conf (:/qt/etc/qt.conf, which Qt reads first) that
// pins Qt's folders to Qt's installation, so a qt.conf beside the program
// is never read, with raised rights or without.
// Without the flag nothing changes. Main thread, before other threads run.

#include <string>
#include <vector>

namespace qplat {

// True when the kernel started this process secure-exec (AT_SECURE).
bool startedSecureExec();

// What was dropped, for the caller's trace: variable and argument names.
std::vector<std::string> secureQtStart(bool secureExec, int& argc, char** argv);

void keepInstalledPluginsOnly(bool secureExec);

// Why someone other than root could change path, "" when root alone
// could: the file (where a link leads) is not root's or is writable by its
// group or by others, or so is its folder; a folder counts with everything
// in it, link targets included.
std::string pathOthersMayChange(const std::string& path);

// Under secure-exec, the raised rights stay only when root alone could
// change the program file and its folder with everything in it (the
// libraries it loads from there, the plugin folders Qt looks into while it
// starts). Otherwise every capability goes at once, and the reason is said
// once on standard error and in the trace; the program then runs as an
// ordinary one. Returns false only when the rights could not be dropped
// (the caller must stop).
bool keepRightsOnlyWhereRootAlone(bool secureExec);

}  // namespace qplat
