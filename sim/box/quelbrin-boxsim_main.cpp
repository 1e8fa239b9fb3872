// quelbrin-boxsim: the demo's Quelbrin box. Serves the box's TCP link on
// loopback with a demo image and its firmware loop (a modem that trains to
// showtime after each connect), until interrupted.

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "sim/box/BoxModel.h"
#include "sim/box/DemoFirmware.h"
#include "sim/box/DemoImage.h"
#include "sim/box/DemoMib.h"
#include "sim/box/DemoMibHeader.h"
#include "sim/box/TcpBoxServer.h"

namespace {

// Both the timeout of each wait in main's loop and, in the help text, the unit that turns the
// firmware's training steps into seconds.
constexpr int kStepMs = 100;  // the firmware loop runs ten times a second

void printHelp() {
    // The training time is rounded up to whole seconds: if trainingSteps() gave 95, then 95 × 100
    // = 9500 ms, and (9500 + 999) / 1000 = 10.
    std::printf(
        "Usage: quelbrin-boxsim [--port N] [--map FILE] [--mib-header FILE] [--help]\n"
        "\n"
        "Serves an emulated Quelbrin box over TCP on 127.0.0.1, for the desk's\n"
        "TCP transport (COMMVER=30). The box holds a demo image: a firmware\n"
        "information block (shown in the desk's caption after connect) and %zu\n"
        "firmware variables on line ports 1 to 4. Its firmware loop runs ten times\n"
        "a second: after each connect, and after a retrain request, each port's\n"
        "modem trains to showtime (ModemStatus F) in about %d seconds; the mailbox\n"
        "answers far-end reads and retrain commands. A word the host writes reads\n"
        "back as written. A connect (every new TCP connection, the desk's own\n"
        "reconnects included) trains every port again from the start and gives\n"
        "the words the firmware keeps moving (modem state, counters, rates) back\n"
        "to it; every other word, a line profile among them, keeps what the host\n"
        "wrote until the box program ends. Every MIB object of its MIB header\n"
        "answers, per-tone data (SNR, bits and gains, Hlog, Hlin, QLN, PSD)\n"
        "included, near end and far end; the line rates for the rate dump (group\n"
        "0, table 2, parameter 10) answer without the MIB setting only.\n"
        "It accepts one connection at a time and a new one after each disconnect.\n"
        "The port it serves is printed on standard output; stop it with Ctrl+C.\n"
        "\n"
        "Options:\n"
        "  --port N    TCP port to listen on (default 0: any free port)\n"
        "  --map FILE  also write every firmware variable as a variable list file\n"
        "              (the desk's map: MAP1 in its settings)\n"
        "  --mib-header FILE  also write the MIB header file of the box's MIB\n"
        "              objects (vdslmib3.h in the desk's folder fills the\n"
        "              workbench's MIB pickers)\n"
        "  --help      show this text and exit\n",
        qsim::demoVariables().size(), (qsim::DemoFirmware::trainingSteps() * kStepMs + 999) / 1000);
}

bool parsePort(const char* text, std::uint16_t& port) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // The whole text must be one decimal number in the port range: "80x" fails on *end, an empty
    // text on end == text, and "-1" and "70000" on the bounds. On failure port keeps its old
    // value.
    if (errno != 0 || end == text || *end != '\0' || v < 0 || v > 65535) {
        return false;
    }
    port = static_cast<std::uint16_t>(v);
    return true;
}

// Writes one of the box's description files; an empty path asks for none.
bool writeFile(const std::string& path, const std::string& text) {
    if (path.empty()) {
        return true;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffer, so a write that only fails at the flush still sets the stream
    // state checked below.
    file.close();
    if (!file) {
        std::fprintf(stderr, "quelbrin-boxsim: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint16_t port = 0;
    std::string mapPath;
    std::string headerPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        }
        // A --port whose value is missing or fails parsePort falls to the last branch and ends the
        // program with 2. A repeated option overrides the earlier one.
        if (arg == "--port" && i + 1 < argc && parsePort(argv[i + 1], port)) {
            ++i;
        } else if (arg == "--map" && i + 1 < argc) {
            mapPath = argv[++i];
        } else if (arg == "--mib-header" && i + 1 < argc) {
            headerPath = argv[++i];
        } else {
            std::fprintf(stderr, "quelbrin-boxsim: bad argument '%s' (try --help)\n", argv[i]);
            return 2;
        }
    }
    // Both files are written before anything listens. If the map fails, the header is not
    // attempted and the program exits with 1.
    if (!writeFile(mapPath, qsim::demoVariableList()) || !writeFile(headerPath, qsim::demoMibHeader())) {
        return 1;
    }

    // Ctrl+C and kill are taken as signals to wait for, so the server stops cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The signals are blocked before the server starts, so any thread it creates inherits the
    // mask. They then stay pending until sigtimedwait below takes them, instead of ending the
    // process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    qsim::BoxModel model;
    qsim::loadDemoImage(model);
    qsim::DemoFirmware firmware(model);
    qsim::loadDemoMib(model);
    qsim::TcpBoxServer server(model);
    server.setMibSource(qsim::demoMibValue);
    // With port 0 any free port may be bound, which is why the port printed below comes from
    // server.port() and not from the option.
    if (!server.start(port)) {
        std::fprintf(stderr, "quelbrin-boxsim: cannot listen on 127.0.0.1 port %u: %s\n", port, std::strerror(errno));
        return 1;
    }
    std::printf("quelbrin-boxsim: Quelbrin box on 127.0.0.1 port %u\n", server.port());
    // Flushed at once because stdout is fully buffered when it is a pipe, and a program reading
    // the port line would otherwise wait.
    std::fflush(stdout);

    const timespec step{0, kStepMs * 1000000L};
    std::uint64_t steps = 0;
    for (;;) {
        // Only the two blocked signals can be returned. A timeout returns -1, so each quiet 100 ms
        // runs one firmware step and one MIB advance.
        const int sig = sigtimedwait(&stopSignals, nullptr, &step);
        if (sig == SIGINT || sig == SIGTERM) {
            break;
        }
        firmware.step();
        // The step count is incremented first, so advanceDemoMib sees 1 on the first pass.
        qsim::advanceDemoMib(model, ++steps);
    }
    server.stop();
    // Violations the model logged are printed only after the server has stopped, and the exit
    // status stays 0 either way.
    for (const std::string& v : model.violations()) {
        std::fprintf(stderr, "quelbrin-boxsim: protocol violation: %s\n", v.c_str());
    }
    return 0;
}
