#include "UI/core/base/DeskFolder.h"

#include "platform/WriteAll.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace qdesk {
namespace {

constexpr const char* kDeskFolderName = "quelbrin";
constexpr const char* kShippedFolder = "work";
// Files of the installation's own folder that a desk needs to start without
// a box: the first script group is always "default", so an empty one will do.
constexpr const char* kShippedDeskFiles[] = {"default.scr"};
// The shipped files are small scripts; anything larger is not one of them.
constexpr off_t kShippedFileBound = 4 * 1024 * 1024;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }
    void reset(int fd = -1) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }
    int get() const { return m_fd; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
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

std::string folderErrorText(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

// A chain of links longer than this is a loop (the kernel's own bound).
constexpr int kMaxLinks = 40;

struct Walked {
    Descriptor fd;
    std::string error;
};

// Walks path one name at a time from the folder at (path absolute: from
// "/"), making each missing name (mode 0700) when make is set. No name is
// followed that was not checked: each is opened without following, and
// what was opened is what is checked, so a name swapped between the check
// and the open lands on a refusal, never on another folder. A link is
// followed only when the link itself, as opened, is the user's or root's:
// anyone else's could be switched to another folder at any moment; its
// target is read from that same link and walked the same way.
Walked walkFolder(int at, const std::string& path, bool make, const std::string& deskFolder, std::string sofar,
                  int& links) {
    Descriptor here(path.starts_with('/') ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                          : ::fcntl(at, F_DUPFD_CLOEXEC, 0));
    if (here.get() < 0) {
        return {Descriptor(), folderErrorText("cannot use the desk folder " + deskFolder, errno)};
    }
    if (path.starts_with('/')) {
        sofar.clear();
    }
    for (std::size_t begin = 0; begin < path.size();) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string name = path.substr(begin, end - begin);
        begin = end + 1;
        if (name.empty() || name == ".") {
            continue;
        }
        sofar = joined(sofar.empty() ? std::string("/") : sofar, name);
        Descriptor next(::openat(here.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0 && errno == ENOENT && make) {
            if (::mkdirat(here.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
                return {Descriptor(), folderErrorText("cannot make the desk folder " + sofar, errno)};
            }
            next.reset(::openat(here.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        struct stat st {};
        if (next.get() < 0 || ::fstat(next.get(), &st) != 0) {
            return {Descriptor(), folderErrorText("cannot use the desk folder " + sofar, errno)};
        }
        if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != ::geteuid() && st.st_uid != 0) {
                return {Descriptor(), "the desk folder " + deskFolder + " is reached through the link " + sofar +
                                          ", which is someone else's: remove that link, or make one of your own"};
            }
            if (++links > kMaxLinks) {
                return {Descriptor(), folderErrorText("cannot use the desk folder " + sofar, ELOOP)};
            }
            // The target as this very link holds it, not as the name holds
            // it now.
            std::string target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(next.get(), "", target.data(), target.size());
            if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
                return {Descriptor(), folderErrorText("cannot use the desk folder " + sofar, n < 0 ? errno : ENAMETOOLONG)};
            }
            target.resize(static_cast<std::size_t>(n));
            // Where a link leads is its owner's choice: nothing is made there.
            Walked led = walkFolder(here.get(), target, false, deskFolder, folderOf(sofar), links);
            if (!led.error.empty()) {
                return led;
            }
            next.reset(led.fd.release());
            if (::fstat(next.get(), &st) != 0) {
                return {Descriptor(), folderErrorText("cannot use the desk folder " + sofar, errno)};
            }
        }
        if (!S_ISDIR(st.st_mode)) {
            return {Descriptor(), folderErrorText("cannot use the desk folder " + sofar, ENOTDIR)};
        }
        here.reset(next.release());
    }
    return {std::move(here), {}};
}

OpenedDeskFolder openFolderMaking(const std::string& folder) {
    int links = 0;
    Walked walked = walkFolder(-1, folder, true, folder, {}, links);
    if (!walked.error.empty()) {
        return {-1, walked.error};
    }
    return {walked.fd.release(), {}};
}

// The opened folder is the person's alone, or why not.
std::string ownedAlone(int fd, const std::string& folder) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return folderErrorText("cannot use the desk folder " + folder, errno);
    }
    // Made by someone else (a shared XDG_DATA_HOME, say), its files would be
    // theirs to plant.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return "the desk folder " + folder + " is not a folder of this user";
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "the desk folder " + folder +
               " may be written by others, who could change its settings, scripts and maps: make it yours "
               "alone "
               "(chmod go-w " +
               folder + ") and start again";
    }
    return {};
}

bool readShippedFile(const std::string& path, std::string& bytes) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kShippedFileBound) {
        return false;
    }
    bytes.clear();
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<off_t>(bytes.size()) > kShippedFileBound) {
            return false;
        }
    }
}

// Copies source into folder (opened) as name unless the person has
// something of that name, whatever it is; whole or not at all.
std::string seedFile(const std::string& readFrom, const std::string& source, int folder, const std::string& name,
                     const std::string& shown) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
        return {};  // the person's own copy, whatever it is, stays
    }
    std::string bytes;
    if (!readShippedFile(readFrom, bytes)) {
        return {};  // not a shipped file (or none): nothing to give
    }
    const std::string temp = "." + name + ".seed." + std::to_string(::getpid());
    Descriptor out(
        ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        return folderErrorText("cannot copy " + source + " to " + shown, errno);
    }
    int err = qplat::writeAll(out.get(), bytes);
    if (err == 0 && ::fsync(out.get()) != 0) {
        err = errno;
    }
    out.reset();
    // Never over a file of the same name that appeared meanwhile.
    if (err == 0 && ::renameat2(folder, temp.c_str(), folder, name.c_str(), RENAME_NOREPLACE) != 0 &&
        errno != EEXIST) {
        err = errno;
    }
    ::unlinkat(folder, temp.c_str(), 0);
    return err == 0 ? std::string() : folderErrorText("cannot copy " + source + " to " + shown, err);
}

// The shipped files are read from readFrom (the installation through the
// folder held since start), and named by installFolder.
std::string seedShippedFiles(int desk, const std::string& deskFolder, const std::string& installFolder,
                             const std::string& readFrom) {
    for (const char* name : kShippedDeskFiles) {
        if (std::string err =
                seedFile(joined(readFrom, name), joined(installFolder, name), desk, name, joined(deskFolder, name));
            !err.empty()) {
            return err;
        }
    }
    const std::string from = joined(installFolder, kShippedFolder);
    const std::string readFromWork = joined(readFrom, kShippedFolder);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(readFromWork.c_str()), ::closedir);
    if (!dir) {
        return {};  // the installation ships no scripts
    }
    const std::string to = joined(deskFolder, kShippedFolder);
    if (::mkdirat(desk, kShippedFolder, 0700) != 0 && errno != EEXIST) {
        return folderErrorText("cannot make " + to, errno);
    }
    // The person's work/ may be a link of their own to another disk; in a
    // folder nobody else may write, nobody else can have put one there.
    Descriptor work(::openat(desk, kShippedFolder, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (work.get() < 0) {
        return folderErrorText("cannot use " + to, errno);
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (std::string err =
                seedFile(joined(readFromWork, name), joined(from, name), work.get(), name, joined(to, name));
            !err.empty()) {
            return err;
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

OpenedDeskFolder openDeskFolder(const std::string& deskFolder, const std::string& installFolder,
                                const std::string& installHeld) {
    // Said before anything is made: a folder the desk will not use is not
    // left behind either.
    if (deskFolder.find(' ') != std::string::npos) {
        return {-1, kBlankFolderMessage};
    }
    if (deskFolder.empty() || deskFolder[0] != '/') {
        return {-1, "the desk folder " + deskFolder + " is not a full path"};
    }
    const bool installation = deskFolder == installFolder;
    OpenedDeskFolder opened =
        installation ? OpenedDeskFolder{::open(deskFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), {}}
                     : openFolderMaking(deskFolder);
    if (opened.fd < 0) {
        if (opened.error.empty()) {
            opened.error = folderErrorText("cannot use the desk folder " + deskFolder, errno);
        }
        return opened;
    }
    Descriptor fd(opened.fd);
    if (std::string err = ownedAlone(fd.get(), deskFolder); !err.empty()) {
        return {-1, err};
    }
    if (!installation) {
        if (std::string err = seedShippedFiles(fd.get(), deskFolder, installFolder,
                                                 installHeld.empty() ? installFolder : installHeld);
            !err.empty()) {
            return {-1, err};
        }
    }
    return {fd.release(), {}};
}

namespace {

std::mutex heldLock;
std::string& heldName() {
    static std::string name;
    return name;
}

}  // namespace

void holdCurrentFolderAs(const std::string& name) {
    const std::lock_guard lock(heldLock);
    std::string& held = heldName();
    held = name;
    while (held.size() > 1 && held.back() == '/') {
        held.pop_back();
    }
}

std::string throughHeldFolder(const std::string& path) {
    const std::lock_guard lock(heldLock);
    const std::string& held = heldName();
    if (held.empty() || held == "/" || !path.starts_with(held)) {
        return path;
    }
    if (path.size() == held.size()) {
        return ".";
    }
    if (path[held.size()] != '/') {
        return path;  // a folder beside it whose name begins the same
    }
    const std::size_t rest = path.find_first_not_of('/', held.size());
    return rest == std::string::npos ? std::string(".") : path.substr(rest);
}

std::string prepareDeskFolder(const std::string& deskFolder, const std::string& installFolder,
                              const std::string& installHeld) {
    OpenedDeskFolder opened = openDeskFolder(deskFolder, installFolder, installHeld);
    if (opened.fd >= 0) {
        ::close(opened.fd);
    }
    return opened.error;
}

}  // namespace qdesk
