/*
 * Builds the application context. It makes the program folder a full path, fills in a default
 * clock, event pump and process exit when none is given, and refuses to start without a prompter.
 * Notices are stored together with their path. The standing notice is the earliest one still
 * stored, and the notice hook runs only when that changes. beginUnattended swaps in an unattended
 * prompter once and keeps the old one alive.
 */
#include "UI/core/base/AppContext.h"

#include "UI/core/base/DeskFolder.h"
#include "UI/core/base/SystemClock.h"
#include "UI/core/base/SystemProcessExit.h"
#include "UI/core/base/UnattendedPrompter.h"
#include "platform/TraceSink.h"

#include <unistd.h>

#include <climits>
#include <stdexcept>

namespace qdesk {
namespace {

class NoEventPump final : public EventPump {
public:
    void processEvents() override {}
};

// A lone "/" is kept, so the root never becomes empty; "/a//" becomes "/a".
std::string withoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// The root gets no second slash: ("/", "x") gives "/x", while ("/a", "x") gives "/a/x".
std::string fileIn(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path != "/") {
        path += '/';
    }
    path += name;
    return path;
}

// The current folder's full name, or "." when it has none (removed).
std::string currentFolderName() {
    // If getcwd fails, this returns "."; the constructor then skips holdCurrentFolderAs.
    char name[PATH_MAX];
    return ::getcwd(name, sizeof name) != nullptr ? std::string(name) : std::string(".");
}

// Absolute folders are kept. Relative ones lose their leading "./" parts and are joined to the
// current folder: "././/bin/" in /home/u gives "/home/u/bin", and "./" alone gives the current
// folder itself.
std::string fullProgramFolder(std::string folder) {
    if (!folder.empty() && folder[0] == '/') {
        return withoutTrailingSlash(std::move(folder));
    }
    std::string full = currentFolderName();
    while (folder.starts_with("./")) {
        folder.erase(0, folder.find_first_not_of('/', 2));
    }
    if (folder.empty() || folder == ".") {
        return full;
    }
    return withoutTrailingSlash(fileIn(full, folder));
}

}  // namespace

AppContext::AppContext(std::string programFolder, AppServices services, std::string installFolder,
                       std::string installHeld)
    : m_programFolder(fullProgramFolder(programFolder)),
      m_installFolder(installFolder.empty() ? m_programFolder : withoutTrailingSlash(std::move(installFolder))),
      m_installHeld(withoutTrailingSlash(std::move(installHeld))),
      m_holdsCurrentFolder(programFolder.empty() || programFolder[0] != '/'),
      m_services(std::move(services)),
      m_logs([this](const std::string& path, const DeskError& error) { notice(logFailureMessage(path, error), path); },
             [this](const std::string& path) {
                 // Drops every notice stored for this path, and calls the hook only if the
                 // standing notice changed as a result.
                 const std::string before = standingNotice();
                 std::erase_if(m_standing, [&](const auto& n) { return n.first == path; });
                 const std::string now = standingNotice();
                 if (now != before && m_noticeHook) {
                     m_noticeHook(now);
                 }
             }) {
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
    // A relative or empty program folder was resolved against the current folder, so it is passed
    // to holdCurrentFolderAs. The destructor later calls it with an empty name.
    if (m_holdsCurrentFolder && m_programFolder != ".") {
        holdCurrentFolderAs(m_programFolder);
    }
}

std::string AppContext::programFile(std::string_view name) const {
    return fileIn(m_programFolder, name);
}

std::string AppContext::installFile(std::string_view name) const {
    return fileIn(m_installHeld.empty() ? m_installFolder : m_installHeld, name);
}

AppContext::~AppContext() {
    if (m_holdsCurrentFolder) {
        holdCurrentFolderAs({});
    }
}

// Since the standing notice is the front one, the hook fires here only when nothing was standing
// before and text is not empty.
void AppContext::notice(const std::string& text, const std::string& path) {
    const std::string before = standingNotice();
    m_notices.push_back(text);
    m_standing.emplace_back(path, text);
    qplat::trace(qplat::TraceLevel::Error, text);
    m_services.prompter->notify(text);
    const std::string now = standingNotice();
    if (now != before && m_noticeHook) {
        m_noticeHook(now);
    }
}

std::string AppContext::standingNotice() const {
    return m_standing.empty() ? std::string() : m_standing.front().second;
}

void AppContext::beginUnattended() {
    if (m_unattended) {
        return;
    }
    m_unattended = true;
    // The old prompter is kept rather than destroyed, because handOver is called on it after the
    // swap and a box it shows may still be up.
    m_retiredPrompters.push_back(std::exchange(m_services.prompter, std::make_unique<UnattendedPrompter>(*this)));
    // A box already up (a runner's, or the close's own) is said and
    // answered like the ones still to come.
    m_retiredPrompters.back()->handOver(*m_services.prompter);
}

std::string logFailureMessage(const std::string& path, const DeskError& error) {
    return "Write log to file FAIL! " + path + ": " + error.description() +
           " (lines that cannot be written are lost; this is shown once)";
}

std::uint64_t AppContext::elapsedMs() {
    const std::uint64_t now = clock().tickMs();
    // Returns 0 rather than wrapping when the clock reads earlier than the start tick: with a
    // start of 5000, a reading of 4000 gives 0 and a reading of 7000 gives 2000.
    return now >= m_settings.iStartTick ? now - m_settings.iStartTick : 0;
}

}  // namespace qdesk
