#include "UI/core/base/LogWriter.h"
#include "UI/core/base/DeskFolder.h"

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

// The size of the regular file behind fd, or -1 for anything else (a
// device, a pipe), whose bytes cannot be taken back.
off_t regularSize(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
}

// How many leading bytes of lines are whole lines.
std::size_t wholeLinesIn(std::string_view lines) {
    const std::size_t lastEnd = lines.find_last_of('\n');
    return lastEnd == std::string_view::npos ? 0 : lastEnd + 1;
}

}  // namespace

LogWriter::LogWriter(FailureReport report, RecoveryReport recovered)
    : m_report(std::move(report)), m_recovered(std::move(recovered)) {}

LogWriter::~LogWriter() {
    m_silent = true;
    close();
}

void LogWriter::release() {
    if (m_holds > 0 && --m_holds == 0) {
        flush();
    }
}

FileError LogWriter::append(const std::string& path, std::string_view line, bool reset, bool callerSaysFailure) {
    File& f = fileFor(path);
    f.lastUse = ++m_uses;
    if (f.pending.empty()) {
        f.quiet = callerSaysFailure;
    } else {
        f.quiet = f.quiet && callerSaysFailure;  // held lines of a caller who says nothing
    }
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
        noteFailure(f, *err);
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
            noteFailure(*f, *err);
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
        if (::stat(throughHeldFolder(f.path).c_str(), &now) == 0 && now.st_dev == f.dev && now.st_ino == f.ino) {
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
    const std::string path = throughHeldFolder(f.path);
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == EACCES) {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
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

int LogWriter::writeWholeLines(File& f) {
    // Appended at the end, so the size now is where the first line begins.
    const off_t before = regularSize(f.fd);
    const int e = writeAll(f.fd, f.pending, &rawWrite);
    if (e != 0 && before >= 0) {
        // A write cut short (a full disk) is taken back to the end of the
        // last whole line it wrote: a torn line would be ended by the next
        // one and then read as a value the box never sent.
        const off_t after = regularSize(f.fd);
        if (after > before) {
            const auto written = static_cast<std::size_t>(after - before);
            const std::string_view out(f.pending.data(), std::min(written, f.pending.size()));
            const off_t keep = before + static_cast<off_t>(wholeLinesIn(out));
            if (keep < after && ::ftruncate(f.fd, keep) != 0) {
                // Nothing better to do: the next line starts on a line of its own.
                return e;
            }
        }
    }
    return e;
}

FileError LogWriter::writeOut(File& f) {
    FileError err = open(f);
    if (!err) {
        if (const int e = writeWholeLines(f); e != 0) {
            err = fileError(e);
        }
    }
    f.pending.clear();
    if (err) {
        // Reopened at the next line, which then ends a torn last line.
        closeFile(f);
    } else {
        noteWritten(f);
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
        if (const int e = writeWholeLines(*oldest); e != 0) {
            noteFailure(*oldest, fileError(e));
        } else {
            noteWritten(*oldest);
        }
        oldest->pending.clear();
    }
    closeFile(*oldest);
}

void LogWriter::noteFailure(const File& f, const DeskError& error) {
    if (m_silent || f.quiet) {
        return;
    }
    if (m_failing.insert(f.path).second) {
        m_failures.emplace_back(f.path, error);
    }
}

void LogWriter::noteWritten(const File& f) {
    if (m_failing.erase(f.path) != 0) {
        m_recoveries.push_back(f.path);
    }
}

void LogWriter::deliverReport() {
    // Called last by each public call: the reports may show a message, whose
    // window messages may come back here with more lines. The lists are
    // taken first, so such a line is reported by its own call.
    if (m_silent) {
        return;
    }
    const auto failures = std::exchange(m_failures, {});
    const auto recoveries = std::exchange(m_recoveries, {});
    for (const std::string& path : recoveries) {
        if (m_recovered) {
            m_recovered(path);
        }
    }
    for (const auto& [path, error] : failures) {
        if (m_report) {
            m_report(path, error);
        }
    }
}

}  // namespace qdesk
