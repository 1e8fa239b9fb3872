#pragma once
// SIGTERM, SIGHUP and SIGINT (a logout, kill, Ctrl+C in the terminal) turned
// into a call on the user-interface thread, so the program can run its
// orderly close instead of ending at once.
//
// The handler only writes the signal's number to a pipe (async-signal-safe);
// a QSocketNotifier on the other end calls onSignal from the event loop. One
// instance per process, made after the QApplication; its destructor puts the
// default handlers back. User-interface thread only.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace qdesk {

class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or a handler could not be set up; the signals then
    // keep their default action.
    bool installed() const { return m_notifier != nullptr; }

private:
    void drain();

    std::function<void(int)> m_onSignal;
    int m_readFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace qdesk
