#pragma once
// The application context of the operator program: everything its windows
// and shared procedures reach beyond their own state.
//
// It owns the program folder (the desk folder of DeskFolder.h in the
// program, a temporary folder in tests), which holds every file of the
// desk; the installation folder, where the program, its libraries and the
// host's own settings file lie (the program folder unless told otherwise);
// the settings record, the outside services
// (clock, event pump, prompter, process exit), the path and COM-name mappers
// the program's one pseudo-random generator and the one log writer. Services not given are the
// real ones (system clock, process exit) or do nothing (event pump); a
// prompter must be given. One context per program; used on the
// user-interface thread only. The COM-name mapper takes a port's device from
// the settings file, then from QUELBRIN_COM<n>, then the default.

#include "UI/core/base/Clock.h"
#include "UI/core/base/EventPump.h"
#include "UI/core/base/LogWriter.h"
#include "UI/core/base/PathMapper.h"
#include "UI/core/base/ProcessExit.h"
#include "UI/core/base/ProgramRandom.h"
#include "UI/core/base/Prompter.h"
#include "UI/core/base/SysSetting.h"
#include "platform/ComNameMapper.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qdesk {

struct AppServices {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<EventPump> events;
    std::unique_ptr<Prompter> prompter;
    std::unique_ptr<ProcessExit> exit;
};

class AppContext {
public:
    // programFolder, installFolder: Linux folders; a trailing slash is
    // dropped; no installFolder means the program folder. A relative
    // programFolder (".") is the current folder, entered through the
    // folder held open since start: programFolder() then names it in full
    // (as the person and the programs the desk starts meet it), and the
    // desk's files are still opened through the current folder
    // (holdCurrentFolderAs(), DeskFolder.h). installHeld: the installation
    // through the folder held open since start (qplat::ProgramFolder::held),
    // which installFile() reads through; "" reads installFolder itself.
    // Throws std::invalid_argument when no prompter is given.
    AppContext(std::string programFolder, AppServices services, std::string installFolder = {},
               std::string installHeld = {});
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    const std::string& programFolder() const { return m_programFolder; }
    // A file of the program folder: folder, "/", name.
    std::string programFile(std::string_view name) const;
    // The folder the program and its libraries were loaded from.
    const std::string& installFolder() const { return m_installFolder; }
    // A file of the installation to read, through the folder held since
    // start when there is one: a rename of the installation after start
    // cannot put another file in its place.
    std::string installFile(std::string_view name) const;
    // A path from settings or scripts as a Linux path (PathMapper).
    std::string localPath(std::string_view path) const { return m_paths.toLocal(path); }

    SysSetting& settings() { return m_settings; }
    const SysSetting& settings() const { return m_settings; }

    Clock& clock() { return *m_services.clock; }
    EventPump& events() { return *m_services.events; }
    Prompter& prompter() { return *m_services.prompter; }
    void exitProcess(int code) { m_services.exit->exitProcess(code); }

    PathMapper& paths() { return m_paths; }
    qplat::ComNameMapper& comNames() { return m_comNames; }
    ProgramRandom& random() { return m_random; }
    // The writer of every appended log; the first failure of each file in a
    // spell is a notice that stands until the file is written again.
    LogWriter& logs() { return m_logs; }

    // A failure said without stopping the work in hand: shown without
    // waiting (Prompter::notify), kept in notices(), and handed to the
    // notice hook, through which the main window keeps it in its caption
    // for whoever comes to the bench later. A notice about a file (path not
    // empty) stands until that file is written again.
    void notice(const std::string& text, const std::string& path = {});
    const std::vector<std::string>& notices() const { return m_notices; }
    // Called with the notice the caption shows now ("" once none stands):
    // the oldest that still stands. The hook's owner clears it before it
    // goes.
    void setNoticeHook(std::function<void(const std::string&)> hook) { m_noticeHook = std::move(hook); }
    // The notice the caption shows ("" when none stands).
    std::string standingNotice() const;

    // The close started by a termination signal waits for nobody: from now
    // on every box goes to standard error and the program log instead
    // (UnattendedPrompter.h), those of the libraries too, which the program
    // hands to its prompter; the boxes already up are answered so.
    void beginUnattended();
    bool unattended() const { return m_unattended; }

    // Milliseconds since the program started (the tick minus the start tick).
    std::uint64_t elapsedMs();

private:
    std::string m_programFolder;
    std::string m_installFolder;
    std::string m_installHeld;
    bool m_holdsCurrentFolder = false;
    AppServices m_services;
    SysSetting m_settings;
    PathMapper m_paths;
    qplat::ComNameMapper m_comNames{true};  // also reads QUELBRIN_COM<n>
    ProgramRandom m_random;
    LogWriter m_logs;
    std::vector<std::string> m_notices;
    std::vector<std::pair<std::string, std::string>> m_standing;  // path, text
    std::function<void(const std::string&)> m_noticeHook;
    bool m_unattended = false;
    std::vector<std::unique_ptr<Prompter>> m_retiredPrompters;  // callers may still hold them
};

// The message of the first log line that could not be written.
std::string logFailureMessage(const std::string& path, const DeskError& error);

}  // namespace qdesk
