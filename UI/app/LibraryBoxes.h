#pragma once
// The message boxes of the libraries the program loads (QuelbrinLink,
// QuelbrinFx, FerroxAPI) and of the platform code, put to the program's one
// prompter: the libraries reach the program's host services (its exported
// table, platform/HostServices.h), whose box hands every request to the
// handler installed here. So the operator answers them like the program's
// own, and a close that nobody watches says them on standard error and in
// the program log and goes on (AppContext::beginUnattended).
//
// A box raised on another thread (a library's worker) is posted to the
// user-interface thread and the caller goes on at once, as the host's box
// did; once the close is unattended it goes to standard error at once
// instead, as the user-interface thread may be held by the close itself.
// Made and destroyed on the user-interface thread; the previous handler
// comes back when it goes, and boxes still posted then are dropped.

#include "platform/MessageSink.h"

#include <QObject>

#include <atomic>
#include <thread>

namespace qdesk {

class AppContext;

class LibraryBoxes {
public:
    explicit LibraryBoxes(AppContext& ctx);
    ~LibraryBoxes();
    LibraryBoxes(const LibraryBoxes&) = delete;
    LibraryBoxes& operator=(const LibraryBoxes&) = delete;

    // From now on boxes of other threads go to standard error at once.
    void beginUnattended() { m_unattended = true; }

private:
    void show(const qplat::MessageBoxRequest& box);

    AppContext& m_ctx;
    const std::thread::id m_uiThread;
    QObject m_receiver;  // posted boxes run here; dropped when it goes
    std::atomic<bool> m_unattended{false};
    qplat::MessageHandler m_previous;
};

}  // namespace qdesk
