#include "UI/core/base/DeskFolder.h"

#include "platform/WriteAll.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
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

// Opens folder (absolute) one name at a time from "/", making each missing
// one (mode 0700). A link on the way is followed only when it is the
// user's or root's: anyone else's could be switched to another folder at
// any moment.
OpenedDeskFolder openFolderMaking(const std::string& folder) {
    Descriptor at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (at.get() < 0) {
        return {-1, folderErrorText("cannot open /", errno)};
    }
    std::string sofar;
    for (std::size_t begin = 0; begin < folder.size();) {
        std::size_t end = folder.find('/', begin);
        if (end == std::string::npos) {
            end = folder.size();
        }
        const std::string name = folder.substr(begin, end - begin);
        begin = end + 1;
        if (name.empty() || name == ".") {
            continue;
        }
        sofar += "/" + name;
        struct stat st {};
        if (::fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                return {-1, folderErrorText("cannot use the desk folder " + sofar, errno)};
            }
            if (::mkdirat(at.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
                return {-1, folderErrorText("cannot make the desk folder " + sofar, errno)};
            }
            if (::fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                return {-1, folderErrorText("cannot use the desk folder " + sofar, errno)};
            }
        }
        if (S_ISLNK(st.st_mode) && st.st_uid != ::geteuid() && st.st_uid != 0) {
            return {-1, "the desk folder " + folder + " is reached through the link " + sofar +
                            ", which is someone else's: remove that link, or make one of your own"};
        }
        Descriptor next(::openat(at.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (next.get() < 0) {
            return {-1, folderErrorText("cannot use the desk folder " + sofar, errno)};
        }
        at.reset(next.release());
    }
    return {at.release(), {}};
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
std::string seedFile(const std::string& source, int folder, const std::string& name,
                     const std::string& shown) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
        return {};  // the person's own copy, whatever it is, stays
    }
    std::string bytes;
    if (!readShippedFile(source, bytes)) {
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

std::string seedShippedFiles(int desk, const std::string& deskFolder, const std::string& installFolder) {
    for (const char* name : kShippedDeskFiles) {
        if (std::string err = seedFile(joined(installFolder, name), desk, name, joined(deskFolder, name));
            !err.empty()) {
            return err;
        }
    }
    const std::string from = joined(installFolder, kShippedFolder);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(from.c_str()), ::closedir);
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
        if (std::string err = seedFile(joined(from, name), work.get(), name, joined(to, name));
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

OpenedDeskFolder openDeskFolder(const std::string& deskFolder, const std::string& installFolder) {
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
        if (std::string err = seedShippedFiles(fd.get(), deskFolder, installFolder); !err.empty()) {
            return {-1, err};
        }
    }
    return {fd.release(), {}};
}

std::string prepareDeskFolder(const std::string& deskFolder, const std::string& installFolder) {
    OpenedDeskFolder opened = openDeskFolder(deskFolder, installFolder);
    if (opened.fd >= 0) {
        ::close(opened.fd);
    }
    return opened.error;
}

}  // namespace qdesk
