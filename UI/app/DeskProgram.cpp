#include "UI/app/DeskProgram.h"

#include "UI/app/LibraryBoxes.h"
#include "UI/core/desk/CloseWatchdog.h"
#include "UI/core/tools/SampleRecorder.h"
#include "platform/TraceSink.h"

#include <csignal>

namespace qdesk {

std::function<void()> testerOffThrough(FxApi& fx) {
    return [&fx] { fx.FxAction(1, 2); };
}

DeskProgram::DeskProgram(std::unique_ptr<AppContext> context, std::unique_ptr<LinkApi> link, MdiOptions options)
    : m_context(std::move(context)),
      m_libraryBoxes(std::make_unique<LibraryBoxes>(*m_context)),
      m_link(std::move(link)),
      m_module(*m_context, *m_link),
      m_options(std::move(options)) {}

DeskProgram::~DeskProgram() = default;

StartupOutcome DeskProgram::start() {
    m_starting = true;
    const StartupOutcome outcome = RunMain(m_module);
    m_starting = false;
    if (outcome != StartupOutcome::ShowWindow || m_signalledAtStart) {
        return outcome;
    }
    m_window = std::make_unique<MDI>(m_module, m_options);
    m_window->load();
    m_window->show();
    return outcome;
}

void DeskProgram::goUnattended() {
    // Nobody may be there to answer a box: from here on they go to standard
    // error and the program log, the boxes already up included, and the
    // close has a bound of its own.
    m_libraryBoxes->beginUnattended();
    m_context->beginUnattended();
    if (!m_closeWatchdog) {
        AppContext* ctx = m_context.get();
        m_closeWatchdog = std::make_unique<CloseWatchdog>(m_options.timing.signalCloseLimitMs,
                                                          [ctx] { ctx->exitProcess(1); });
    }
}

void DeskProgram::closeOnSignal(int sig) {
    if (m_window == nullptr) {
        if (!m_starting) {
            std::signal(sig, SIG_DFL);
            std::raise(sig);
            return;
        }
        // A start-up box (a group or map file that failed) is waiting for a
        // click: it is said and answered, the rest of the start-up runs
        // unattended, and the main window is never shown. Nothing of the
        // operator's exists yet to save, and a group file that failed to
        // load is not written over.
        m_signalledAtStart = true;
        goUnattended();
        return;
    }
    // The close lets messages run; a second signal meanwhile asks nothing new.
    if (m_closingOnSignal) {
        return;
    }
    m_closingOnSignal = true;
    goUnattended();
    if (m_context->settings().bPlaying) {
        try {
            SampleRecorder(m_module).stopPlay();
        } catch (const DeskError& e) {
            // The flag is down already: a library out of reach keeps no playback running.
            qplat::trace(qplat::TraceLevel::Warn, "close on signal: stop playback: " + e.description());
        }
    }
    m_window->close();
    m_closingOnSignal = false;
}

}  // namespace qdesk
