#include "platform/RaisedRights.h"

#include "platform/TraceSink.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace qplat {
namespace {

// The one list. Qt's own come first; QT_QPA_PLATFORM is handled beside
// Qt's command-line options, since a plain platform name stays allowed.
constexpr const char* kCodeLoadingVariables[] = {
    // Qt: plugin folders and plugins by name.
    "QT_PLUGIN_PATH",
    "QT_QPA_PLATFORM_PLUGIN_PATH",
    "QT_QPA_PLATFORMTHEME",
    "QT_QPA_GENERIC_PLUGINS",
    "QT_STYLE_OVERRIDE",
    // GTK, which a Qt theme plugin may load, and the GLib stack under it.
    "GTK_MODULES",
    "GTK3_MODULES",
    "GTK_PATH",
    "GTK_EXE_PREFIX",
    "GTK_DATA_PREFIX",
    "GTK_IM_MODULE_FILE",
    "GIO_EXTRA_MODULES",
    "GIO_MODULE_DIR",
    "GDK_PIXBUF_MODULE_FILE",
    "GDK_PIXBUF_MODULEDIR",
    // Mesa and libglvnd (OpenGL, EGL, GBM).
    "LIBGL_DRIVERS_PATH",
    "LIBGL_DRIVERS_DIR",
    "__EGL_VENDOR_LIBRARY_DIRS",
    "__EGL_VENDOR_LIBRARY_FILENAMES",
    "__GLX_VENDOR_LIBRARY_NAME",
    "__GLX_FORCE_VENDOR_LIBRARY_0",
    "EGL_DRIVERS_PATH",
    "GBM_BACKENDS_PATH",
    // Mesa's and GBM's drivers by name: a name becomes a library file
    // name looked up in the driver folders.
    "MESA_LOADER_DRIVER_OVERRIDE",
    "GBM_BACKEND",
    "GALLIUM_DRIVER",
    // Vulkan's loader, video acceleration.
    "VK_ICD_FILENAMES",
    "VK_DRIVER_FILES",
    "VK_ADD_DRIVER_FILES",
    "VK_LAYER_PATH",
    "VK_ADD_LAYER_PATH",
    "VK_INSTANCE_LAYERS",
    "LIBVA_DRIVERS_PATH",
    "LIBVA_DRIVER_NAME",
    "VDPAU_DRIVER_PATH",
    // Xlib's locale modules, OpenSSL's engines and providers.
    "XLOCALEDIR",
    "OPENSSL_CONF",
    "OPENSSL_MODULES",
    "OPENSSL_ENGINES",
};

constexpr std::size_t kReasonsNamed = 5;

std::string errnoText(const std::string& path, int err) {
    return path + ": " + std::strerror(err);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void add(std::vector<std::string>& out, std::string reason) {
    if (!reason.empty() && std::find(out.begin(), out.end(), reason) == out.end()) {
        out.push_back(std::move(reason));
    }
}

// Why someone other than root could change path itself; "" when nobody could.
std::string othersMayChange(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? "" : errnoText(path, errno);
    }
    if (st.st_uid != 0) {
        return path + " is not root's";
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return path + " is writable by others than root";
    }
    return {};
}

void collect(const std::string& path, std::vector<std::string>& out) {
    // What is loaded is the file a link leads to.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        add(out, errnoText(path, errno));
        return;
    }
    const std::string resolved(real);
    std::free(real);
    add(out, othersMayChange(resolved));
    struct stat st {};
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        add(out, othersMayChange(folderOf(resolved)));
        return;
    }
    // A folder, with everything in it: a library or Qt plugin left there by
    // someone else (before the folder became root's) would load from it.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(resolved.c_str()), ::closedir);
    if (!dir) {
        add(out, errnoText(resolved, errno));
        return;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string inside = resolved + "/" + entry->d_name;
        struct stat link {};
        if (::lstat(inside.c_str(), &link) != 0) {
            add(out, errnoText(inside, errno));
            continue;
        }
        // A link is checked where it leads, but a folder is walked only when
        // it lies here: a link to / must not mean checking the whole disk.
        if (S_ISLNK(link.st_mode)) {
            struct stat target {};
            if (::stat(inside.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
                add(out, othersMayChange(inside));
            } else {
                collect(inside, out);
            }
            continue;
        }
        if (S_ISDIR(link.st_mode)) {
            collect(inside, out);
        } else {
            add(out, othersMayChange(inside));
        }
    }
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool readCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool writeCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

constexpr std::uint32_t kNetRawBit = 1u << CAP_NET_RAW;  // CAP_NET_RAW (13) lies in the first word

// Accounts below 1000 are the system's own (Debian gives people 1000 and
// up); nobody (65534) is no person either.
constexpr uid_t kFirstPersonUid = 1000;
constexpr uid_t kNobodyUid = 65534;

// Every account the password database lists.
std::vector<Account> listedAccounts() {
    std::vector<Account> accounts;
    ::setpwent();
    while (const passwd* pw = ::getpwent()) {
        accounts.push_back({pw->pw_uid, pw->pw_gid});
    }
    ::endpwent();
    return accounts;
}

// Why others than the group of the program file may run it; "" when only
// its owner and group may.
std::string othersMayRun(const std::string& program) {
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0) {
        return errnoText(program, errno);
    }
    if ((st.st_mode & S_IXOTH) != 0) {
        return program + " may be run by everyone (chmod o-x " + program + ")";
    }
    const group* gr = ::getgrgid(st.st_gid);
    const std::string groupName = gr != nullptr ? gr->gr_name : std::to_string(st.st_gid);
    if (groupHoldsEveryone(st.st_gid, groupName, listedAccounts())) {
        return program + " may be run by every user: its group " + groupName +
               " holds them all (chgrp a group of the tester's people alone, then setcap again)";
    }
    return {};
}

ProgramFolder openProgramFolder() {
    ProgramFolder f;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return f;
    }
    f.program.assign(buffer, static_cast<std::size_t>(n));
    f.path = folderOf(f.program);
    f.fd = ::open(f.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (f.fd >= 0) {
        f.held = "/proc/self/fd/" + std::to_string(f.fd);
    }
    return f;
}

}  // namespace

std::span<const char* const> codeLoadingVariables() {
    return kCodeLoadingVariables;
}

std::vector<std::string> clearCodeLoadingVariables() {
    std::vector<std::string> cleared;
    for (const char* name : kCodeLoadingVariables) {
        if (std::getenv(name) != nullptr) {
            cleared.emplace_back(name);
            ::unsetenv(name);
        }
    }
    return cleared;
}

std::vector<std::string> pathReasonsOthersMayChange(const std::string& path) {
    std::vector<std::string> out;
    collect(path, out);
    return out;
}

std::vector<std::string> foldersAboveOthersMayChange(const std::string& path) {
    std::vector<std::string> out;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        out.push_back(errnoText(path, errno));
        return out;
    }
    std::string folder(real);
    std::free(real);
    while (folder != "/") {
        folder = folderOf(folder);
        add(out, othersMayChange(folder));
    }
    return out;
}

const ProgramFolder& programFolder() {
    // Never closed: the libraries load through it for the program's life.
    static const ProgramFolder folder = openProgramFolder();
    return folder;
}

bool groupHoldsEveryone(gid_t gid, const std::string& name, const std::vector<Account>& accounts) {
    if (name == "users") {
        return true;
    }
    std::size_t people = 0;
    for (const Account& a : accounts) {
        if (a.uid < kFirstPersonUid || a.uid == kNobodyUid) {
            continue;
        }
        if (a.gid != gid) {
            return false;
        }
        ++people;
    }
    return people > 1;
}

std::vector<std::string> rightsDropReasons(const ProgramFolder& folder) {
    std::vector<std::string> out;
    if (folder.program.empty()) {
        out.emplace_back("the program file cannot be found");
        return out;
    }
    add(out, othersMayRun(folder.program));
    for (auto& r : pathReasonsOthersMayChange(folder.program)) {
        add(out, std::move(r));
    }
    for (auto& r : pathReasonsOthersMayChange(folder.path)) {
        add(out, std::move(r));
    }
    for (auto& r : foldersAboveOthersMayChange(folder.path)) {
        add(out, std::move(r));
    }
    // The paths checked must still be the program and folder in use.
    struct stat held {};
    struct stat named {};
    if (folder.fd < 0 || ::fstat(folder.fd, &held) != 0) {
        add(out, folder.path + " could not be held open");
    } else if (::stat(folder.path.c_str(), &named) != 0 || !sameFile(held, named)) {
        add(out, folder.path + " is no longer the folder the program started from");
    }
    struct stat running {};
    if (::stat("/proc/self/exe", &running) != 0 || ::stat(folder.program.c_str(), &named) != 0 ||
        !sameFile(running, named)) {
        add(out, folder.program + " is no longer the program that runs");
    }
    // Every reason begins with its path: sorted, the same installation
    // always gives the same message, whatever order the folder lists.
    std::sort(out.begin(), out.end());
    return out;
}

std::string joinReasons(const std::vector<std::string>& reasons) {
    std::string text;
    for (std::size_t i = 0; i < reasons.size() && i < kReasonsNamed; ++i) {
        text += (i == 0 ? "" : "; ") + reasons[i];
    }
    if (reasons.size() > kReasonsNamed) {
        text += " and " + std::to_string(reasons.size() - kReasonsNamed) + " more";
    }
    return text;
}

bool dropAllCapabilities() {
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (!writeCapabilities(none)) {
        return false;
    }
    // Nothing is left for a child to inherit either.
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    return true;
}

bool keepNetRawPermittedOnly() {
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (!readCapabilities(data)) {
        return false;
    }
    const std::uint32_t netRaw = data[0].permitted & kNetRawBit;
    __user_cap_data_struct kept[_LINUX_CAPABILITY_U32S_3] = {};
    kept[0].permitted = netRaw;
    if (!writeCapabilities(kept)) {
        return false;
    }
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    return true;
}

RaisedNetRaw::RaisedNetRaw() {
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (!readCapabilities(data) || (data[0].permitted & kNetRawBit) == 0 ||
        (data[0].effective & kNetRawBit) != 0) {
        return;
    }
    data[0].effective |= kNetRawBit;
    m_raised = writeCapabilities(data);
    if (!m_raised) {
        trace(TraceLevel::Warn, std::string("cannot raise the raw-socket right: ") + std::strerror(errno));
    }
}

RaisedNetRaw::~RaisedNetRaw() {
    if (!m_raised) {
        return;
    }
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (readCapabilities(data)) {
        data[0].effective &= ~kNetRawBit;
        if (writeCapabilities(data)) {
            return;
        }
    }
    // Lowering a capability never fails for want of rights; should it fail
    // anyway, the right goes altogether rather than stay effective.
    if (!dropAllCapabilities()) {
        std::abort();
    }
}

bool keepRightsOnlyWhereRootAlone(bool secureExec) {
    if (!secureExec) {
        return true;
    }
    const std::vector<std::string> reasons = rightsDropReasons(programFolder());
    if (reasons.empty()) {
        if (keepNetRawPermittedOnly()) {
            return true;
        }
        const std::string text = "Raised rights could not be lowered: " + std::string(std::strerror(errno));
        std::fprintf(stderr, "%s\n", text.c_str());
        return dropAllCapabilities();
    }
    const bool dropped = dropAllCapabilities();
    const std::string text =
        dropped ? "Raised rights dropped: " + joinReasons(reasons) +
                      " (a program with raised rights runs only when its group alone may run it, from a "
                      "folder that root alone may change, under folders that root alone may change)"
                : "Raised rights could not be dropped: " + std::string(std::strerror(errno));
    if (!traceEnabled(TraceLevel::Warn)) {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    trace(TraceLevel::Warn, text);
    return dropped;
}

}  // namespace qplat
