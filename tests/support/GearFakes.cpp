/*
 * Implements the recording serial port, the scripted socket's connect steps, and a reader for the
 * program log.
 */
#include "tests/support/GearFakes.h"

#include <fstream>
#include <sstream>

namespace qdesk::test {

// The device is recorded before the failure check, so failed opens are listed too.
std::string RecordingLineSimPort::open(const std::string& device) {
    devices.push_back(device);
    if (!openError.empty()) {
        return openError;
    }
    isOpen = true;
    return {};
}

// The not-open check comes before writeError, and only accepted writes are recorded.
std::string RecordingLineSimPort::write(std::string_view bytes, int /*timeoutMs*/) {
    if (!isOpen) {
        return "port not open";
    }
    if (!writeError.empty()) {
        return writeError;
    }
    written.emplace_back(bytes);
    return {};
}

// No event is raised here; the test decides when accept completes the connection.
void ScriptedNoiseSocket::connectTo(const std::string& h, int p, int /*connectTimeoutMs*/) {
    host = h;
    port = p;
    socketState = 6;
}

void ScriptedNoiseSocket::accept() {
    socketState = 7;
    events.onConnect();
}

// A missing log gives an empty list. Lines shorter than the stamp are kept whole.
std::vector<std::string> programLogTexts(const std::string& programFolder) {
    std::ifstream in(programFolder + "/QuelbrinUI.log", std::ios::binary);
    std::vector<std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // "MM/dd hh:mm:ss-000,000,000:" is 27 characters.
        texts.push_back(line.size() >= 27 ? line.substr(27) : line);
    }
    return texts;
}

}  // namespace qdesk::test
