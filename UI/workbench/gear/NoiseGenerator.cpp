/*
 * Plays a noise generator script over a borrowed socket, driven only by the socket's events.
 * SetupNoiseGenerator records the script and starts the connection. The connect event loads the
 * script and sends its first "!STX" line, and each reply sends the next. Running out of lines, a
 * remote close, an error and stopPlaying all go through endRun. endRun forgets the script, closes
 * an open socket and enables btnSetupNoise again, and that releases a runner waiting on
 * setupNoiseEnabled().
 */
#include "UI/workbench/gear/NoiseGenerator.h"

#include "UI/core/base/FileCase.h"
#include "UI/core/base/FileLines.h"

#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/DeskLogs.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace qdesk {

namespace {

constexpr int kStateClosed = 0;
constexpr int kStateConnected = 7;
constexpr const char* kScriptProblem =
    "Execute noise generator script have problem,maybe script file access problem or network problem";

// Zero-pads a clock field for the caption, so 7 becomes "07".
std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

NoiseGenerator::NoiseGenerator(AppContext& ctx, NoiseGenSocket& socket, CaptionFn caption, LabGearTiming timing)
    : m_ctx(ctx), m_socket(socket), m_caption(std::move(caption)), m_timing(timing) {
    // The handlers capture this, so the destructor replaces them with empty ones before the object
    // goes away.
    m_socket.setEvents({
        [this] { Winsock1_Connect(); },
        [this](const std::string& data) { Winsock1_DataArrival(data); },
        [this] { Winsock1_Close(); },
        [this](const std::string& description) { Winsock1_Error(description); },
    });
}

NoiseGenerator::~NoiseGenerator() {
    m_socket.setEvents({});
}

std::int32_t NoiseGenerator::SetupNoiseGenerator(std::int32_t lineType, const std::string& scriptPath) {
    if (lineType != 1) {
        return 0;
    }
    const int state = m_socket.state();
    // A connection that is still open or in progress refuses the new run, and endRun enables the
    // noise button again so the caller's wait ends.
    if (state != kStateClosed) {
        m_ctx.prompter().message("Connection not close yet, please wait then try again,Winsock State=" +
                                 std::to_string(state));
        endRun(true);
        return 0;
    }
    const LocalTime t = m_ctx.clock().localTime();
    if (m_caption) {
        m_caption("Connecting Noise Generator: now is " + twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" +
                      twoDigits(t.second),
                  true);
    }
    m_strNoiseScript = scriptPath;
    m_linesSent = 0;
    m_socket.connectTo(m_ctx.settings().strNGIP, m_ctx.settings().iNGPort, m_timing.noiseConnectMs);
    return 0;
}

void NoiseGenerator::Winsock1_Connect() {
    // Any exception while loading or sending becomes the script-problem message and an ended run,
    // so the button is not left disabled.
    try {
        const std::string path = findFileAnyCase(m_ctx.localPath(m_strNoiseScript));
        if (!fileExists(path)) {
            m_ctx.prompter().message("Noise generator control script(" + m_strNoiseScript + ") not exist");
            // Nothing can be played: end the run instead of holding the connection.
            endRun(true);
            return;
        }
        std::string bytes;
        if (readFile(path, bytes)) {
            throw std::runtime_error("script not readable");
        }
        m_lines = fileLines(bytes);
        m_nextLine = 0;
        m_scriptOpen = true;
        log("Start running noise generator script " + m_strNoiseScript);
        std::string line;
        if (!nextScriptLine(line)) {
            // No "!STX" line at all: the run is complete as it stands.
            endRun(true);
            if (m_caption) {
                m_caption("Script run complete", true);
            }
            return;
        }
        sendLine(line);
        log("To   noise generator:" + line);
    } catch (const std::exception&) {
        m_ctx.prompter().message(kScriptProblem);
        endRun(true);
    }
}

void NoiseGenerator::Winsock1_DataArrival(const std::string& data) {
    const std::string text = "From noise generator:" + data;
    if (m_caption) {
        m_caption(text, true);
    }
    log(text);
    // Replies that arrive after the run has ended are still shown and logged but send nothing.
    if (!m_scriptOpen) {
        return;
    }
    std::string line;
    if (nextScriptLine(line)) {
        if (m_socket.state() == kStateConnected) {
            const std::string to = "To   noise generator:" + line;
            if (m_caption) {
                m_caption(to, true);
            }
            sendLine(line);
            log(to);
        }
        return;
    }
    endRun(true);
    if (m_caption) {
        m_caption("Script run complete", true);
    }
}

void NoiseGenerator::Winsock1_Close() {
    endRun(true);
}

void NoiseGenerator::Winsock1_Error(const std::string& description) {
    if (!m_bWinsockErrShown) {
        m_bWinsockErrShown = true;
        m_ctx.prompter().message("Winsock error:" + description);
    }
    endRun(true);
}

bool NoiseGenerator::nextScriptLine(std::string& line) {
    // m_nextLine also moves past skipped lines. For lines "A", "x!STX1", "B", the first call
    // returns "x!STX1" with m_nextLine at 2, and the second call scans "B" and returns false.
    while (m_nextLine < m_lines.size()) {
        const std::string& candidate = m_lines[m_nextLine++];
        if (candidate.find("!STX") != std::string::npos) {
            line = candidate;
            return true;
        }
    }
    return false;
}

void NoiseGenerator::endRun(bool closeSocket) {
    m_scriptOpen = false;
    m_lines.clear();
    m_nextLine = 0;
    // The state check avoids closing a closed socket; the socket's close raises no event, so this
    // cannot re-enter endRun through Winsock1_Close.
    if (closeSocket && m_socket.state() != kStateClosed) {
        m_socket.close();
    }
    m_btnSetupNoise.enabled = true;
}

void NoiseGenerator::sendLine(const std::string& line) {
    m_socket.send(line, m_timing.noiseReplyMs);
    // Counted when handed to the socket, not when answered.
    ++m_linesSent;
}

void NoiseGenerator::log(const std::string& text) {
    std::string path;
    AppendLog(m_ctx, path, text, false);
}

}  // namespace qdesk
