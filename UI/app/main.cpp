// QuelbrinDesk: the operator program. Its own folder holds the libraries it
// loads and the host's settings file; the settings, maps, logs and plots lie
// in the desk folder (UI/core/base/DeskFolder.h): that same folder when it
// is the running person's own, else a folder of their own in their home.

#include "UI/app/DeskProgram.h"
#include "UI/app/FormRegistry.h"
#include "UI/app/QtEventPump.h"
#include "UI/app/QtPrompter.h"
#include "UI/app/TerminationSignals.h"
#include "UI/core/base/DeskFolder.h"
#include "UI/core/base/ProgramLauncher.h"
#include "UI/core/base/SystemClock.h"
#include "UI/core/base/SystemProcessExit.h"
#include "UI/core/binding/QuelbrinFxLibrary.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "UI/core/tools/NumericTool.h"
#include "platform/RaisedRights.h"
#include "platform/TraceSink.h"
#include "platform/qt/QtSecureStart.h"

#include <QApplication>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The program folder is opened before anything else and held: the
    // libraries load through it, whatever is renamed later.
    const qplat::ProgramFolder& programFolder = qplat::programFolder();
    // Started with the tester's raw-socket right (file capabilities), the
    // program keeps it (in the permitted set alone, raised only while the
    // tester's adapter opens) only when root alone could change its code
    // and the folders above it, and loads no plugin its user names.
    const bool secureExec = qplat::startedSecureExec();
    if (!qplat::keepRightsOnlyWhereRootAlone(secureExec)) {
        return 1;
    }
    const std::vector<std::string> ignored = qplat::secureQtStart(secureExec, argc, argv);
    QApplication app(argc, argv);
    qplat::keepInstalledPluginsOnly(secureExec);
    for (const auto& name : ignored) {
        qplat::trace(qplat::TraceLevel::Warn,
                     "QuelbrinDesk runs with raised rights: " + name + " is ignored");
    }
    QApplication::setApplicationName("QuelbrinDesk");
    // A logout, kill or Ctrl+C closes the program as its main window's close
    // does, saving the settings and groups.
    qdesk::DeskProgram* running = nullptr;
    qdesk::NumericToolSession* numericTool = nullptr;
    qdesk::TerminationSignals terminationSignals([&running, &numericTool](int sig) {
        // A command the numeric tool is running ends now, its tool killed
        // and reaped, instead of holding the close for the command's time.
        if (numericTool != nullptr) {
            numericTool->interrupt();
        }
        if (running != nullptr) {
            running->closeOnSignal(sig);
        } else {
            std::signal(sig, SIG_DFL);
            std::raise(sig);
        }
    });
    const std::string installFolder = programFolder.path.empty()
                                          ? QCoreApplication::applicationDirPath().toLocal8Bit().toStdString()
                                          : programFolder.path;

    auto prompter = std::make_unique<qdesk::QtPrompter>();
    qdesk::QtPrompter* qtPrompter = prompter.get();
    qdesk::DeskFolder desk =
        qdesk::chooseDeskFolder(installFolder, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (desk.error.empty()) {
        // Checked once and opened; from here on the desk works in that
        // opened folder, its current folder, so a folder of its own reached
        // by its path again could not be swapped under it.
        const qdesk::OpenedDeskFolder opened = qdesk::openDeskFolder(desk.folder, installFolder, programFolder.held);
        desk.error = opened.error;
        if (opened.fd >= 0) {
            if (::fchdir(opened.fd) != 0) {
                desk.error = "cannot enter the desk folder " + desk.folder + ": " + std::strerror(errno);
            }
            ::close(opened.fd);
        }
    }
    if (!desk.error.empty()) {
        // Said where a terminal sees it too: the program does not start.
        std::fprintf(stderr, "QuelbrinDesk: %s\n", desk.error.c_str());
        static_cast<qdesk::Prompter*>(qtPrompter)->message(desk.error);
        return 1;
    }
    // A desk folder of the person's own in their home is used through the
    // current folder, still named in full wherever a person or a program
    // meets it; a program folder they own (a build) keeps its path.
    const std::string deskFolder = desk.folder == installFolder ? desk.folder : std::string(".");
    qdesk::AppServices services;
    services.clock = std::make_unique<qdesk::SystemClock>();
    services.events = std::make_unique<qdesk::QtEventPump>();
    services.prompter = std::move(prompter);
    services.exit = std::make_unique<qdesk::SystemProcessExit>();
    auto context = std::make_unique<qdesk::AppContext>(deskFolder, std::move(services), installFolder,
                                                        programFolder.held);
    qdesk::AppContext& ctx = *context;

    // The tester bridge, like QuelbrinLink, is loaded at its first use.
    qdesk::QuelbrinFxLibrary tester(installFolder, programFolder.held);
    qdesk::MdiOptions options;
    options.qtPrompter = qtPrompter;
    options.testerOff = qdesk::testerOffThrough(tester);
    // Child windows are made when their menu items are first clicked, when
    // the program and its main window exist.
    qdesk::PosixProgramLauncher launcher;
    // One numeric tool process for the whole program, started at its first
    // use; the window keeps working while a command runs.
    bool toldAboutSettingsFileTool = false;
    qdesk::NumericToolSession numeric(
        [&running, &ctx, &toldAboutSettingsFileTool] {
            return running == nullptr ? std::string()
                                      : qdesk::numericToolProgram(ctx, toldAboutSettingsFileTool);
        },
        {}, &ctx.events());
    numericTool = &numeric;
    const qdesk::FormServices forms{running, launcher, &numeric};
    qdesk::registerMonitorForms(options, forms);
    qdesk::registerSettingForms(options, forms);
    qdesk::registerToolForms(options, forms);
    qdesk::registerWorkbenchForms(options, forms);
    qdesk::registerMibTableForms(options, forms);
    qdesk::DeskProgram program(
        std::move(context), std::make_unique<qdesk::QuelbrinLinkLibrary>(installFolder, programFolder.held),
        std::move(options));
    running = &program;
    const qdesk::StartupOutcome outcome = program.start();
    if (outcome != qdesk::StartupOutcome::ShowWindow) {
        return 1;
    }
    if (program.endedAtStart()) {
        // A logout or kill during the start-up ends as the orderly close
        // does: at once, every file already closed.
        program.context().exitProcess(0);
        return 0;
    }
    return QApplication::exec();
}
