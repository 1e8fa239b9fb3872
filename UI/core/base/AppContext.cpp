#include "UI/core/base/AppContext.h"

#include "UI/core/base/SystemClock.h"
#include "UI/core/base/SystemProcessExit.h"
#include "platform/TraceSink.h"

#include <stdexcept>

namespace qdesk {
namespace {

class NoEventPump final : public EventPump {
public:
    void processEvents() override {}
};

}  // namespace

AppContext::AppContext(std::string programFolder, AppServices services)
    : m_programFolder(std::move(programFolder)),
      m_services(std::move(services)),
      m_logs([this](const std::string& path, const DeskError& error) {
          notice(logFailureMessage(path, error));
      }) {
    while (m_programFolder.size() > 1 && m_programFolder.back() == '/') {
        m_programFolder.pop_back();
    }
    if (!m_services.prompter) {
        throw std::invalid_argument("AppContext needs a prompter");
    }
    if (!m_services.clock) {
        m_services.clock = std::make_unique<SystemClock>();
    }
    if (!m_services.events) {
        m_services.events = std::make_unique<NoEventPump>();
    }
    if (!m_services.exit) {
        m_services.exit = std::make_unique<SystemProcessExit>();
    }
}

std::string AppContext::programFile(std::string_view name) const {
    std::string path = m_programFolder;
    if (path != "/") {
        path += '/';
    }
    path += name;
    return path;
}

void AppContext::notice(const std::string& text) {
    m_notices.push_back(text);
    qplat::trace(qplat::TraceLevel::Error, text);
    m_services.prompter->notify(text);
    if (m_noticeHook) {
        m_noticeHook(text);
    }
}

std::string logFailureMessage(const std::string& path, const DeskError& error) {
    return "Write log to file FAIL! " + path + ": " + error.description() +
           " (lines that cannot be written are lost; this is shown once)";
}

std::uint64_t AppContext::elapsedMs() {
    const std::uint64_t now = clock().tickMs();
    return now >= m_settings.iStartTick ? now - m_settings.iStartTick : 0;
}

}  // namespace qdesk
