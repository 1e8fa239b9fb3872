// quelbrin-testersim: the traffic tester on a network interface. Answers the
// tester's frames that arrive on the interface, runs its two ports in real
// time (port 1 wired to port 2, so a packet test comes back counted) and
// sends the counter reports, until interrupted.

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "FerroxAPI/PcapCaptureBackend.h"
#include "sim/tester/TesterEmulator.h"
#include "sim/tester/TesterPeer.h"

namespace {

// This is also the sigtimedwait timeout of the main loop, so advance is called about every 5 ms.
constexpr int kStepMs = 5;  // how often line time moves on
constexpr int kDefaultReportMs = 1000;

void printHelp() {
    std::printf(
        "Usage: quelbrin-testersim --interface NAME [--report-ms N] [--help]\n"
        "\n"
        "Plays the Ethernet traffic tester on a network interface, for the\n"
        "desk's tester control and packet checks (QuelbrinFx and FerroxAPI).\n"
        "It answers the tester's frames that arrive on NAME, runs the streams\n"
        "of its two ports in real time at the line rate with port 1 wired to\n"
        "port 2, and sends each port's counter report while its statistics\n"
        "run. Give it one end of a veth pair and the desk the other end, the\n"
        "one with the alias \"Ferrox Ethernet Adapter\". Opening the interface\n"
        "needs root or cap_net_raw. A line on standard output says when it\n"
        "serves; stop it with Ctrl+C.\n"
        "\n"
        "Options:\n"
        "  --interface NAME  the interface to serve on (required)\n"
        "  --report-ms N     milliseconds between counter reports (default %d)\n"
        "  --help            show this text and exit\n",
        kDefaultReportMs);
}

// Accepts only a whole decimal string from 1 to 60000: "250" gives 250, while "", "12x", "0" or a
// value that overflows return false and leave ms as it was.
bool parseMs(const char* text, int& ms) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 1 || v > 60000) {
        return false;
    }
    ms = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string interface;
    int reportMs = kDefaultReportMs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        }
        // An option with no value after it, or --interface followed by an empty string, falls to
        // the bad-argument branch and exit code 2; a repeated option keeps its last value.
        if (arg == "--interface" && i + 1 < argc && argv[i + 1][0] != '\0') {
            interface = argv[++i];
        } else if (arg == "--report-ms" && i + 1 < argc && parseMs(argv[i + 1], reportMs)) {
            ++i;
        } else {
            std::fprintf(stderr, "quelbrin-testersim: bad argument '%s' (try --help)\n", argv[i]);
            return 2;
        }
    }
    if (interface.empty()) {
        std::fprintf(stderr, "quelbrin-testersim: --interface NAME is required (try --help)\n");
        return 2;
    }

    // Ctrl+C and kill are taken as signals to wait for, so the tester stops cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The mask is set before TesterPeer starts its thread, which inherits it. Ctrl+C and kill then
    // stay pending until sigtimedwait below collects them, instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    fxsim::TesterEmulator emulator;
    emulator.setKnobs({.crossCable = true, .reportIntervalMs = reportMs});
    ferrox::PcapCaptureBackend backend;
    std::unique_ptr<ferrox::CaptureDevice> device = backend.open(interface, {});
    if (!device) {
        std::fprintf(stderr,
                     "quelbrin-testersim: cannot open interface %s (does it exist, and is this run as root "
                     "or with cap_net_raw?)\n",
                     interface.c_str());
        return 1;
    }
    {
        // The block ends with the peer's destructor, which stops and joins the reader thread. So
        // nothing else touches the emulator when its violations are read below.
        fxsim::TesterPeer peer(std::move(device), emulator);
        std::printf("quelbrin-testersim: tester on %s\n", interface.c_str());
        std::fflush(stdout);

        using Clock = std::chrono::steady_clock;
        const timespec step{0, kStepMs * 1000000L};
        Clock::time_point last = Clock::now();
        for (;;) {
            // Returns the signal number, or -1 on timeout or interruption; any result other than
            // the two stop signals just moves time on.
            const int sig = sigtimedwait(&stopSignals, nullptr, &step);
            if (sig == SIGINT || sig == SIGTERM) {
                break;
            }
            const Clock::time_point now = Clock::now();
            // Line time moves by the measured steady-clock gap, not by kStepMs, so a late wakeup
            // still advances the ports by the real elapsed time.
            for (const fxsim::Bytes& frame : emulator.advance(now - last)) {
                peer.send(frame);
            }
            last = now;
        }
    }
    // Violations are printed but do not change the exit status, which stays 0.
    for (const std::string& v : emulator.violations()) {
        std::fprintf(stderr, "quelbrin-testersim: protocol violation: %s\n", v.c_str());
    }
    return 0;
}
