/*
 * Runs gnuplot on one script and turns what happened into a PlotOutcome. plot fixes the case of
 * the script's name and takes its stem for the window title or picture name. It builds a command
 * line for either an X11 window or a PNG file, sends gnuplot's standard error to a temporary file,
 * starts gnuplot through the ProgramLauncher and waits up to m_waitMs. The error file lives for
 * the whole call, so its text can be read after gnuplot exits, and it is unlinked on return.
 * firstErrorLine picks the one line of that text that the operator sees.
 */
#include "UI/core/tools/PlotLauncher.h"
#include "UI/core/base/DeskFolder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "UI/core/base/FileCase.h"
#include "UI/core/vars/VarHistoryFiles.h"

namespace qdesk {
namespace {

// Cap on how much error output is read: anything past 64 KiB is never seen by firstErrorLine.
constexpr std::size_t kMaxErrorBytes = 64 * 1024;

// Text after the last slash; a path with no slash comes back whole, and "a/b/" gives "".
std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The script's name without its extension, cleaned of every character that
// gnuplot would act on inside a quoted string.
std::string stemOf(const std::string& script) {
    std::string name = baseName(script);
    const std::size_t dot = name.rfind('.');
    // dot > 0 keeps a leading dot, so ".gp" is not cut to nothing; "dir/run.v2.gp" becomes
    // "run.v2".
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    name = cleanPlotText(name);
    return name.empty() ? "plot" : name;
}

// A file for gnuplot's error output, removed when this goes.
class ErrorFile {
public:
    // Uses TMPDIR when set and not empty, else /tmp; mkstemp creates the file with a unique
    // suffix. The descriptor is closed because gnuplot is given only the path. On failure m_path
    // stays "", so no stderr path is passed and text() reads nothing.
    ErrorFile() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quelbrin-gnuplot-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            ::close(fd);
            m_path = pattern;
        }
    }
    ~ErrorFile() {
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }
    ErrorFile(const ErrorFile&) = delete;
    ErrorFile& operator=(const ErrorFile&) = delete;
    const std::string& path() const { return m_path; }
    // Reads at most kMaxErrorBytes and shrinks the string to the bytes actually read, so an
    // unopenable file gives "".
    std::string text() const {
        std::ifstream in(m_path, std::ios::binary);
        std::string s;
        s.resize(kMaxErrorBytes);
        in.read(s.data(), static_cast<std::streamsize>(s.size()));
        s.resize(static_cast<std::size_t>(in.gcount()));
        return s;
    }

private:
    std::string m_path;
};

bool regularFileExists(const std::string& path) {
    struct stat st {};
    // True only for a regular file, so a folder with the picture's name does not count as a
    // written picture.
    return ::stat(throughHeldFolder(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A script named relative to the working folder keeps that form, with the
// case of the file found there.
std::string resolvedScript(const std::string& script, const std::string& folder) {
    if (script.empty() || script[0] == '/' || folder.empty()) {
        return findFileAnyCase(script);
    }
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    const std::string found = findFileAnyCase(base + script);
    // The found path is made relative again when it lies under the folder: folder "/w", script
    // "Run.gp", found "/w/run.gp" gives "run.gp". Otherwise the name is used as given.
    return found.compare(0, base.size(), base) == 0 ? found.substr(base.size()) : script;
}

}  // namespace

bool PlotLauncher::displayAvailable() {
    const char* display = std::getenv("DISPLAY");
    // DISPLAY set but empty counts as no display.
    return display != nullptr && *display != '\0';
}

std::string PlotLauncher::firstErrorLine(std::string_view errorText) {
    std::string firstLine;
    std::string firstWarning;
    std::size_t pos = 0;
    while (pos < errorText.size()) {
        std::size_t end = errorText.find('\n', pos);
        if (end == std::string_view::npos) {
            end = errorText.size();
        }
        std::string line(errorText.substr(pos, end - pos));
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        // gnuplot echoes the failing command and a caret under it; the report
        // itself is the line that names where it failed ("line 5: ...").
        if (line.find_first_not_of(" ^") == std::string::npos) {
            // Empty lines and lines of only spaces and carets are skipped, so the echoed command's
            // marker is never chosen.
            continue;
        }
        // The first other line is kept as the last fallback.
        if (firstLine.empty()) {
            firstLine = line;
        }
        const std::size_t at = line.find("line ");
        if (at == std::string::npos || line.find(": ", at) == std::string::npos) {
            continue;
        }
        if (line.find("warning:") == std::string::npos) {
            // The first report that is not a warning wins at once; warnings are only remembered,
            // so a later real error outranks an earlier warning.
            return line;
        }
        if (firstWarning.empty()) {
            firstWarning = line;
        }
    }
    return firstWarning.empty() ? firstLine : firstWarning;
}

PlotOutcome PlotLauncher::plot(const std::string& named, const std::string& folder) {
    // The script the line names, whatever the case of its name: the runner
    // lower-cases the line. One that is not there is gnuplot's to report.
    const std::string script = resolvedScript(named, folder);
    const std::string stem = stemOf(script);
    const bool window = displayAvailable();
    LaunchRequest request;
    request.program = kGnuplotProgram;
    request.workingFolder = folder;
    if (window) {
        // -persist keeps the X11 window open after gnuplot itself ends.
        request.arguments = {"-persist", "-e", "set terminal x11 title '" + std::string(kPlotWindowTitle) + stem + "'"};
    } else {
        // The output name is relative, so the picture lands in gnuplot's working folder, matching
        // png below.
        request.arguments = {"-e", "set terminal pngcairo size 1024,768; set output '" + stem + ".png'"};
    }
    // The script, then an empty standard input, so gnuplot ends after it.
    request.arguments.push_back(script);
    request.arguments.push_back("-");
    // Must outlive the wait and the read below; its destructor unlinks the file when plot returns.
    ErrorFile errors;
    request.stderrPath = errors.path();

    PlotOutcome out;
    const std::string png = (folder.empty() ? std::string(".") : folder) + "/" + stem + ".png";
    if (!window) {
        ::unlink(throughHeldFolder(png).c_str());
    }
    const LaunchResult started = m_launcher.start(request);
    if (!started.started) {
        out.failed = true;
        out.message = "Can't start " + std::string(kGnuplotProgram) + " for " + baseName(script) + ": " +
                      (started.error.empty() ? "not started" : started.error);
        return out;
    }
    const WaitResult ended = m_launcher.waitForExit(started.processId, m_waitMs);
    // Error text is read only after gnuplot exits; at the deadline gnuplot may still be writing
    // it, so line stays "".
    const std::string line = ended.state == ExitWait::Exited ? firstErrorLine(errors.text()) : std::string();
    if (ended.state == ExitWait::Exited && ended.exitCode != 0) {
        out.failed = true;
        out.message = std::string(kGnuplotProgram) + " could not draw " + baseName(script) + ": " +
                      (line.empty() ? "exit code " + std::to_string(ended.exitCode) : line);
        return out;
    }
    if (window) {
        // A window plot returns failed false with an empty message, whether gnuplot ended or is
        // still running.
        return out;
    }
    // A missing picture counts as failure only once gnuplot has exited; one still running at the
    // deadline may yet write it.
    if (ended.state == ExitWait::Exited && !regularFileExists(png)) {
        out.failed = true;
        out.message = std::string(kGnuplotProgram) + " wrote no picture for " + baseName(script) +
                      (line.empty() ? std::string() : ": " + line);
        return out;
    }
    out.pngPath = png;
    out.message = "No display for a plot window: the plot was written to " + png;
    return out;
}

}  // namespace qdesk
