#include "UI/core/base/DeskFolder.h"

#include "UI/core/base/DeskFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace qdesk {
namespace {

constexpr const char* kDeskFolderName = "quelbrin";
constexpr const char* kShippedFolder = "work";

std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The person's own folder that they may write: theirs, and open to them.
bool ownWritableFolder(const std::string& folder) {
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string homeFolder(const char* home) {
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* pw = ::getpwuid(::geteuid());
    return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

std::string errnoText(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

// Makes folder and its missing parents, each mode 0700; "" or what failed.
std::string makeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return errnoText("cannot make the desk folder " + part, errno);
        }
        if (slash == std::string::npos) {
            return {};
        }
    }
}

std::string seedShippedFiles(const std::string& deskFolder, const std::string& installFolder) {
    const std::string from = joined(installFolder, kShippedFolder);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(from.c_str()), ::closedir);
    if (!dir) {
        return {};  // the installation ships nothing
    }
    const std::string to = joined(deskFolder, kShippedFolder);
    if (::mkdir(to.c_str(), 0700) != 0 && errno != EEXIST) {
        return errnoText("cannot make " + to, errno);
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string source = joined(from, entry->d_name);
        const std::string target = joined(to, entry->d_name);
        struct stat st {};
        if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        if (::lstat(target.c_str(), &st) == 0 || errno != ENOENT) {
            continue;  // the person's own copy, whatever it is, stays
        }
        if (auto err = copyFileAtomically(source, target)) {
            return "cannot copy " + source + " to " + target + ": " + err->description();
        }
    }
    return {};
}

}  // namespace

DeskFolder chooseDeskFolder(const std::string& installFolder, const char* xdgDataHome, const char* home) {
    if (ownWritableFolder(installFolder)) {
        return {installFolder, {}};
    }
    std::string base;
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        base = xdgDataHome;
    } else {
        const std::string h = homeFolder(home);
        if (h.empty()) {
            return {{}, "no home folder for the desk folder: set HOME or XDG_DATA_HOME"};
        }
        base = joined(h, ".local/share");
    }
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return {joined(base, kDeskFolderName), {}};
}

std::string prepareDeskFolder(const std::string& deskFolder, const std::string& installFolder) {
    if (deskFolder == installFolder) {
        return {};
    }
    if (std::string err = makeFolders(deskFolder); !err.empty()) {
        return err;
    }
    struct stat st {};
    if (::stat(deskFolder.c_str(), &st) != 0) {
        return errnoText("cannot use the desk folder " + deskFolder, errno);
    }
    // Made by someone else (a shared XDG_DATA_HOME, say), its files would be
    // theirs to plant.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return "the desk folder " + deskFolder + " is not a folder of this user";
    }
    return seedShippedFiles(deskFolder, installFolder);
}

}  // namespace qdesk
