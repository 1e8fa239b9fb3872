#include "platform/qt/QtSecureStart.h"

#include "platform/RaisedRights.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>

#include <sys/auxv.h>

#include <cstdlib>
#include <string_view>

namespace qplat {
namespace {

// Platforms Qt ships whose plain name loads only Qt's own plugin: a user on
// a Wayland desktop or a headless bench keeps the platform the session set.
constexpr std::string_view kPlainPlatforms[] = {"xcb", "wayland", "offscreen"};

// Options Qt reads from the command line; each takes a value, as the next
// argument or after "=".
constexpr std::string_view kCodeLoadingOptions[] = {"platformpluginpath", "platform", "platformtheme", "plugin",
                                                    "style"};

bool plainPlatform(const char* value) {
    for (const auto name : kPlainPlatforms) {
        if (value == name) {
            return true;
        }
    }
    return false;
}

// The option an argument gives ("-style", "--style=x" give "style"), "" for none.
std::string_view optionName(std::string_view arg, bool& valueInline) {
    if (arg.size() < 2 || arg[0] != '-') {
        return {};
    }
    arg.remove_prefix(arg[1] == '-' ? 2 : 1);
    const auto eq = arg.find('=');
    valueInline = eq != std::string_view::npos;
    const std::string_view name = arg.substr(0, eq);
    for (const auto option : kCodeLoadingOptions) {
        if (name == option) {
            return option;
        }
    }
    return {};
}

QStringList installedPluginsOnly() {
    return {QLibraryInfo::path(QLibraryInfo::PluginsPath)};
}

}  // namespace

bool startedSecureExec() {
    return ::getauxval(AT_SECURE) != 0;
}

std::vector<std::string> secureQtStart(bool secureExec, int& argc, char** argv) {
    if (!secureExec) {
        return {};
    }
    // Every variable that would load code: Qt's and those of the libraries
    // under it, listed in one place.
    std::vector<std::string> dropped = clearCodeLoadingVariables();
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform != nullptr && !plainPlatform(platform)) {
        dropped.emplace_back("QT_QPA_PLATFORM");
        ::unsetenv("QT_QPA_PLATFORM");
    }
    int kept = argc > 0 ? 1 : 0;
    for (int i = kept; i < argc; ++i) {
        bool valueInline = false;
        const std::string_view option = optionName(argv[i], valueInline);
        if (option.empty()) {
            argv[kept++] = argv[i];
            continue;
        }
        dropped.emplace_back(argv[i]);
        if (!valueInline && i + 1 < argc) {
            ++i;  // its value
        }
    }
    argc = kept;
    if (argc >= 0) {
        argv[argc] = nullptr;
    }
    QCoreApplication::setLibraryPaths(installedPluginsOnly());
    return dropped;
}

void keepInstalledPluginsOnly(bool secureExec) {
    if (secureExec) {
        QCoreApplication::setLibraryPaths(installedPluginsOnly());
    }
}

}  // namespace qplat
