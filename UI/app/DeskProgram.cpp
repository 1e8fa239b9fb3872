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
    const StartupOutcome outcome = RunMain(m_module);
    if (outcome != StartupOutcome::ShowWindow) {
        return outcome;
    }
    m_window = std::make_unique<MDI>(m_module, m_options);
    m_window->load();
    m_window->show();
    return outcome;
}

void DeskProgram::closeOnSignal(int sig) {
    if (m_window == nullptr) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    // The close lets messages run; a second signal meanwhile asks nothing new.
    if (m_closingOnSignal) {
        return;
    }
    m_closingOnSignal = true;
    // Nobody may be there to answer a box: from here on they go to standard
    // error and the program log, and the close has a bound of its own.
    m_libraryBoxes->beginUnattended();
    m_context->beginUnattended();
    if (!m_closeWatchdog) {
        AppContext* ctx = m_context.get();
        m_closeWatchdog = std::make_unique<CloseWatchdog>(m_options.timing.signalCloseLimitMs,
                                                          [ctx] { ctx->exitProcess(1); });
    }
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
