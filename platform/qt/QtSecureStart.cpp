#include "platform/qt/QtSecureStart.h"

#include "platform/TraceSink.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace qplat {
namespace {

// Each names a folder to load plugins from or a plugin to load.
constexpr const char* kCodeLoadingVariables[] = {
    "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_PLATFORMTHEME", "QT_QPA_GENERIC_PLUGINS",
    "QT_STYLE_OVERRIDE",
};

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

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Why someone other than root could change path; "" when nobody could.
std::string othersMayChange(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? "" : path + ": " + std::strerror(errno);
    }
    if (st.st_uid != 0) {
        return path + " is not root's";
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return path + " is writable by others than root";
    }
    return {};
}

bool dropAllCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capset, &header, none) != 0) {
        return false;
    }
    // Nothing is left for a child to inherit either.
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    return true;
}

std::string programFile() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

std::string pathOthersMayChange(const std::string& path) {
    // What is loaded is the file a link leads to.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return path + ": " + std::strerror(errno);
    }
    const std::string resolved(real);
    std::free(real);
    if (std::string why = othersMayChange(resolved); !why.empty()) {
        return why;
    }
    struct stat st {};
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return othersMayChange(folderOf(resolved));
    }
    // A folder, with everything in it: a library or Qt plugin left there by
    // someone else (before the folder became root's) would load from it.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(resolved.c_str()), ::closedir);
    if (!dir) {
        return resolved + ": " + std::strerror(errno);
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string inside = resolved + "/" + entry->d_name;
        struct stat link {};
        if (::lstat(inside.c_str(), &link) != 0) {
            return inside + ": " + std::strerror(errno);
        }
        // A link is checked where it leads, but a folder is walked only when
        // it lies here: a link to / must not mean checking the whole disk.
        if (S_ISLNK(link.st_mode)) {
            struct stat target {};
            const bool toFolder = ::stat(inside.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
            if (std::string why = toFolder ? othersMayChange(inside) : pathOthersMayChange(inside); !why.empty()) {
                return why;
            }
            continue;
        }
        if (std::string why = S_ISDIR(link.st_mode) ? pathOthersMayChange(inside) : othersMayChange(inside);
            !why.empty()) {
            return why;
        }
    }
    return {};
}

bool keepRightsOnlyWhereRootAlone(bool secureExec) {
    if (!secureExec) {
        return true;
    }
    const std::string program = programFile();
    std::string why = program.empty() ? "the program file cannot be found" : pathOthersMayChange(program);
    if (why.empty()) {
        why = pathOthersMayChange(folderOf(program));
    }
    if (why.empty()) {
        return true;
    }
    const bool dropped = dropAllCapabilities();
    const std::string text = dropped ? "Raised rights dropped: " + why +
                                           " (a program with raised rights runs only from a folder root alone may "
                                           "change)"
                                     : "Raised rights could not be dropped: " + std::string(std::strerror(errno));
    if (!traceEnabled(TraceLevel::Warn)) {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    trace(TraceLevel::Warn, text);
    return dropped;
}

bool startedSecureExec() {
    return ::getauxval(AT_SECURE) != 0;
}

std::vector<std::string> secureQtStart(bool secureExec, int& argc, char** argv) {
    std::vector<std::string> dropped;
    if (!secureExec) {
        return dropped;
    }
    for (const char* name : kCodeLoadingVariables) {
        if (std::getenv(name) != nullptr) {
            dropped.emplace_back(name);
            ::unsetenv(name);
        }
    }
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
