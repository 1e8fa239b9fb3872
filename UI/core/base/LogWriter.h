#pragma once
// LogWriter: the one writer of the program's appended logs (the program log,
// the cipher logs and any other file AppendLog is given).
//
// It keeps each file open while lines come, instead of opening and closing
// it per line: at most kMaxOpenFiles at once, the least recently used closed
// first. Before it writes to an open file it checks that the path still names
// the same file, so a log that another program deleted or renamed is opened
// afresh, never written into the void. A log name that is a link is never
// followed: opening it fails like any other failure.
//
// Lines are written at once, except while the writer is held (a monitor
// pass): then they wait in memory and go out in one write per file when the
// last hold ends, at flush() and at close(). Whoever holds the writer
// releases it before window messages run, so no other code of the program,
// and no program it starts, ever sees a log without the lines already given.
//
// A log holds whole lines or nothing: a write cut short (a full disk) is
// taken back to the end of the last whole line it wrote, so a torn line is
// never ended later and read as a value. A line always starts on a line of
// its own: when a file is opened and its last line has no end (left by
// another writer, or by a run that ended in the middle of a write), that
// line is ended with CR LF first. After a failed write the file is closed
// and opened afresh for the next line.
//
// Failures come in spells, one per file: the first failure of a file that
// was writing goes to the failure report (the program says it in a notice
// that waits for nobody, naming the file and the reason, so a poll or a run
// goes on); its later failures are results only. The next line that reaches
// the file ends the spell and goes to the recovery report, so a later
// failure is said again. A line whose caller says its failure itself (a
// history line, a box) is a result only and starts no spell. Lines that
// cannot be written are lost. User-interface thread only.

#include "UI/core/base/DeskFiles.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qdesk {

class LogWriter {
public:
    static constexpr std::size_t kMaxOpenFiles = 8;
    using FailureReport = std::function<void(const std::string& path, const DeskError& error)>;
    using RecoveryReport = std::function<void(const std::string& path)>;

    explicit LogWriter(FailureReport report = {}, RecoveryReport recovered = {});
    // Writes what is held and closes every file; reports nothing.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Appends line (ended by the caller) to the file at path (a Linux path),
    // creating it when missing. With reset the file is deleted first, and
    // lines of it still held are dropped with it. The result is the failure
    // of this line; while held, only a failed delete shows here and a failed
    // write shows at the flush. callerSaysFailure: the caller tells the
    // operator of a failure of this line itself.
    FileError append(const std::string& path, std::string_view line, bool reset, bool callerSaysFailure = false);

    // Holds lines until the matching release; holds nest. The last release
    // writes what is held.
    void hold() { ++m_holds; }
    void release();
    bool held() const { return m_holds > 0; }

    // Writes every held line now.
    void flush();
    // Writes every held line and closes every file.
    void close();

    // Test seam: replaces write(2) for the log files.
    RawWrite rawWrite;

private:
    struct File {
        std::string path;
        int fd = -1;
        dev_t dev = 0;
        ino_t ino = 0;
        std::string pending;
        std::uint64_t lastUse = 0;
        bool quiet = false;  // the pending lines' callers say a failure themselves
    };

    File& fileFor(const std::string& path);
    FileError open(File& f);
    FileError writeOut(File& f);
    int writeWholeLines(File& f);
    void closeFile(File& f);
    void closeLeastRecentlyUsed();
    void noteFailure(const File& f, const DeskError& error);
    void noteWritten(const File& f);
    void deliverReport();

    FailureReport m_report;
    RecoveryReport m_recovered;
    std::vector<std::unique_ptr<File>> m_files;
    int m_holds = 0;
    bool m_silent = false;                 // nobody is left to tell
    std::set<std::string> m_failing;       // files in a failure spell
    std::vector<std::pair<std::string, DeskError>> m_failures;  // spells begun, not yet reported
    std::vector<std::string> m_recoveries;                      // spells ended, not yet reported
    std::uint64_t m_uses = 0;
};

// RAII hold of a LogWriter.
class LogHold {
public:
    explicit LogHold(LogWriter& writer) : m_writer(writer) { m_writer.hold(); }
    ~LogHold() { m_writer.release(); }
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

private:
    LogWriter& m_writer;
};

}  // namespace qdesk
