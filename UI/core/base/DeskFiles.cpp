/*
 * Reads, appends, removes and atomically replaces whole files, passing every path through
 * throughHeldFolder first. Failures come back as a DeskError result, and an empty result means
 * success. UniqueFd closes descriptors on every early return, and TempFileGuard deletes the
 * temporary file of writeFileAtomically unless the rename took it. fileErrorAt turns a failed
 * open, unlink or rename into Path not found when the file's folder is missing and into File not
 * found otherwise.
 */
#include "UI/core/base/DeskFiles.h"

#include "UI/core/base/DeskFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cstddef>
#include <cerrno>

namespace qdesk {
namespace {

// An owned file descriptor.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports the close's own failure (a late write error).
    int closeNow() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Worked: "a/b/c" gives "a/b", "/c" gives "/", and a bare "c" gives ".".
std::string parentFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool folderExists(const std::string& path) {
    struct stat st {};
    return ::stat(throughHeldFolder(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Only ENOENT needs the folder check; every other errno maps directly in fileError.
DeskError fileErrorAt(int err, const std::string& path) {
    return fileError(err, err == ENOENT && !folderExists(parentFolder(path)));
}

namespace {

// Removes the temporary file unless the rename consumed it.
class TempFileGuard {
public:
    explicit TempFileGuard(std::string path) : m_path(std::move(path)) {}
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    ~TempFileGuard() {
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }
    void release() { m_path.clear(); }

private:
    std::string m_path;
};

std::string tempName(const std::string& path) {
    // The process id and a per-process counter keep the names of concurrent writers apart, in this
    // process or another; O_EXCL at the open still refuses any name that already exists.
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

}  // namespace

bool fileExists(const std::string& named) {
    const std::string path = throughHeldFolder(named);
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

FileError readFile(const std::string& named, std::string& bytes) {
    const std::string path = throughHeldFolder(named);
    // bytes is cleared first, and again on each read failure, so it is empty after every failure.
    bytes.clear();
    // O_NONBLOCK: a FIFO planted under a file's name must not hold the open
    // until some writer appears; it is refused below like any special file.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) {
        return fileErrorAt(errno, path);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return fileError(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return fileError(EISDIR);
    }
    // Only a regular file has an end: a device (/dev/zero, /dev/full) or a
    // pipe would be read for ever.
    if (!S_ISREG(st.st_mode)) {
        return DeskError(ErrorNumber::PathFileAccess,
                         errorDescription(ErrorNumber::PathFileAccess) + " (not a regular file)");
    }
    // Checked before any read, so an oversized file is refused before memory is reserved; reserve
    // then uses the stated size.
    if (static_cast<unsigned long long>(st.st_size) > kMaxReadFileBytes) {
        return fileError(EFBIG);
    }
    if (st.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            bytes.clear();
            return fileError(err);
        }
        if (n == 0) {
            break;
        }
        // A file that grows while it is read stops at the same bound.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxReadFileBytes) {
            bytes.clear();
            return fileError(EFBIG);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

FileError appendFile(const std::string& named, std::string_view bytes) {
    const std::string path = throughHeldFolder(named);
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        return fileErrorAt(errno, path);
    }
    if (const int err = writeAll(fd.get(), bytes); err != 0) {
        return fileError(err);
    }
    if (const int err = fd.closeNow(); err != 0) {
        return fileError(err);
    }
    return std::nullopt;
}

FileError removeFile(const std::string& named) {
    const std::string path = throughHeldFolder(named);
    // A file that is already gone counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return fileErrorAt(errno, path);
    }
    return std::nullopt;
}

FileError writeFileAtomically(const std::string& named, std::string_view bytes,
                              const AtomicWriteHooks* hooks) {
    // The temporary file sits beside the target on the same filesystem, so the rename replaces the
    // target in one step: readers see either the old content or the new, never part of it.
    const std::string path = throughHeldFolder(named);
    struct stat old {};
    const bool hadFile = ::stat(path.c_str(), &old) == 0;
    if (hadFile && S_ISDIR(old.st_mode)) {
        return fileError(EISDIR);
    }
    const std::string temp = tempName(path);
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        return fileErrorAt(errno, path);
    }
    TempFileGuard guard(temp);
    // The replacement keeps the permission bits of the file it replaces; a new file gets 0666 less
    // the umask.
    if (hadFile) {
        ::fchmod(fd.get(), old.st_mode & 07777);
    }
    if (const int err = writeAll(fd.get(), bytes); err != 0) {
        return fileError(err);
    }
    // The data reaches the disk before the rename, so a crash after the rename cannot leave a file
    // of that name with missing content.
    if (::fsync(fd.get()) != 0) {
        return fileError(errno);
    }
    if (const int err = fd.closeNow(); err != 0) {
        return fileError(err);
    }
    if (hooks != nullptr && hooks->beforeRename) {
        // The hook receives the path of the complete temporary file just before the rename, so a
        // caller can act in that window.
        hooks->beforeRename(temp);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return fileErrorAt(errno, path);
    }
    // The temporary name no longer exists from here on, so the guard must not unlink it.
    guard.release();
    // The rename itself reaches the disk with the folder; a failure here
    // leaves a complete file either way, so it is not reported.
    UniqueFd folder(::open(parentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) {
        ::fsync(folder.get());
    }
    return std::nullopt;
}

FileError copyFileAtomically(const std::string& from, const std::string& to) {
    std::string bytes;
    // The whole source is held in memory within the read limit, and a read failure returns before
    // the target is touched.
    if (auto err = readFile(from, bytes)) {
        return err;
    }
    return writeFileAtomically(to, bytes);
}

}  // namespace qdesk
