#include "UI/core/base/LogWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qdesk {
namespace {

// What ends an unfinished last line of a file: "" when the file is empty or
// its last line is whole.
std::string lineEndFor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        return {};
    }
    char last = '\n';
    if (::pread(fd, &last, 1, st.st_size - 1) != 1) {
        return {};
    }
    if (last == '\n') {
        return {};
    }
    return last == '\r' ? "\n" : "\r\n";
}

}  // namespace

LogWriter::LogWriter(FailureReport report) : m_report(std::move(report)) {}

LogWriter::~LogWriter() {
    m_reported = true;  // nobody is left to tell
    close();
}

void LogWriter::release() {
    if (m_holds > 0 && --m_holds == 0) {
        flush();
    }
}

FileError LogWriter::append(const std::string& path, std::string_view line, bool reset) {
    File& f = fileFor(path);
    f.lastUse = ++m_uses;
    FileError err;
    if (reset) {
        f.pending.clear();
        closeFile(f);
        err = removeFile(path);
    }
    if (!err) {
        f.pending += line;
        if (!held()) {
            err = writeOut(f);
        }
    }
    if (err) {
        noteFailure(path, *err);
    }
    deliverReport();
    return err;
}

void LogWriter::flush() {
    for (auto& f : m_files) {
        if (f->pending.empty()) {
            continue;
        }
        if (FileError err = writeOut(*f)) {
            noteFailure(f->path, *err);
        }
    }
    deliverReport();
}

void LogWriter::close() {
    flush();
    for (auto& f : m_files) {
        closeFile(*f);
    }
    m_files.clear();
}

LogWriter::File& LogWriter::fileFor(const std::string& path) {
    for (auto& f : m_files) {
        if (f->path == path) {
            return *f;
        }
    }
    // Files neither open nor holding lines are forgotten.
    std::erase_if(m_files, [](const std::unique_ptr<File>& f) { return f->fd < 0 && f->pending.empty(); });
    auto f = std::make_unique<File>();
    f->path = path;
    m_files.push_back(std::move(f));
    return *m_files.back();
}

FileError LogWriter::open(File& f) {
    if (f.fd >= 0) {
        struct stat now {};
        if (::stat(f.path.c_str(), &now) == 0 && now.st_dev == f.dev && now.st_ino == f.ino) {
            return std::nullopt;
        }
        // Deleted or replaced by another program: a new file from here on.
        closeFile(f);
    }
    const auto open = static_cast<std::size_t>(
        std::count_if(m_files.begin(), m_files.end(), [](const std::unique_ptr<File>& x) { return x->fd >= 0; }));
    if (open >= kMaxOpenFiles) {
        closeLeastRecentlyUsed();
    }
    // Read access to look at the last byte; a write-only file still takes
    // lines. A link in a log's place is not followed: lines written to
    // wherever it leads (a shell's start-up file) could run as commands.
    int fd = ::open(f.path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == EACCES) {
        fd = ::open(f.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    }
    if (fd < 0) {
        return fileErrorAt(errno, f.path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fileError(err);
    }
    f.fd = fd;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.pending.insert(0, lineEndFor(fd));
    return std::nullopt;
}

FileError LogWriter::writeOut(File& f) {
    FileError err = open(f);
    if (!err) {
        if (const int e = writeAll(f.fd, f.pending, &rawWrite); e != 0) {
            err = fileError(e);
        }
    }
    f.pending.clear();
    if (err) {
        // Reopened at the next line, which then ends a torn last line.
        closeFile(f);
    }
    return err;
}

void LogWriter::closeFile(File& f) {
    if (f.fd >= 0) {
        ::close(f.fd);
        f.fd = -1;
    }
}

void LogWriter::closeLeastRecentlyUsed() {
    File* oldest = nullptr;
    for (auto& f : m_files) {
        if (f->fd >= 0 && (oldest == nullptr || f->lastUse < oldest->lastUse)) {
            oldest = f.get();
        }
    }
    if (oldest == nullptr) {
        return;
    }
    if (!oldest->pending.empty()) {
        // Its held lines go out now, through the descriptor still open.
        if (const int e = writeAll(oldest->fd, oldest->pending, &rawWrite); e != 0) {
            noteFailure(oldest->path, fileError(e));
        }
        oldest->pending.clear();
    }
    closeFile(*oldest);
}

void LogWriter::noteFailure(const std::string& path, const DeskError& error) {
    if (m_reported || m_failure) {
        return;
    }
    m_failure = error;
    m_failedPath = path;
}

void LogWriter::deliverReport() {
    // Called last by each public call: the report may show a message, whose
    // window messages may come back here with more lines.
    if (!m_failure || m_reported) {
        return;
    }
    m_reported = true;
    const DeskError error = *m_failure;
    m_failure.reset();
    if (m_report) {
        m_report(m_failedPath, error);
    }
}

}  // namespace qdesk
