#include "UI/app/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace qdesk {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's write end, read by the handler; -1 when none is set up.
volatile std::sig_atomic_t g_writeFd = -1;

void onTerminationSignal(int sig) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(sig);
    // A full pipe already holds a pending request: dropping this one loses nothing.
    const ssize_t written = ::write(g_writeFd, &byte, 1);
    (void)written;
    errno = savedErrno;
}

void restoreDefaults() {
    for (const int sig : kSignals) {
        std::signal(sig, SIG_DFL);
    }
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_readFd = fds[0];
    g_writeFd = fds[1];
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int sig : kSignals) {
        if (::sigaction(sig, &sa, nullptr) != 0) {
            restoreDefaults();
            return;
        }
    }
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { drain(); });
}

TerminationSignals::~TerminationSignals() {
    restoreDefaults();
    delete m_notifier;  // before its descriptor closes
    if (g_writeFd >= 0) {
        ::close(g_writeFd);
        g_writeFd = -1;
    }
    if (m_readFd >= 0) {
        ::close(m_readFd);
    }
}

void TerminationSignals::drain() {
    unsigned char bytes[16];
    ssize_t n = 0;
    int last = 0;
    while ((n = ::read(m_readFd, bytes, sizeof bytes)) > 0) {
        last = bytes[n - 1];
    }
    // Several signals before the loop saw the first ask for one close.
    if (last != 0 && m_onSignal) {
        m_onSignal(last);
    }
}

}  // namespace qdesk
