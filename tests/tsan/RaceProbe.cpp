// A deliberate data race between a worker thread and a handler the Qt event
// loop runs: the shape of race this toolset is most likely to have (a library
// thread and a timer or slot on the user-interface thread). The ThreadSanitizer
// run must report it with the project's suppressions loaded; if it does not,
// the suppressions hide our own code and the run proves nothing.

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

int g_shared = 0;  // deliberately unguarded

void bumpFromWorker() {
    for (int i = 0; i < 1000; ++i) {
        ++g_shared;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        bumpFromWorker();
        workerDone = true;
    });
    QTimer::singleShot(0, &app, [&] {
        for (int i = 0; i < 1000; ++i) {
            ++g_shared;
        }
        worker.join();
        app.quit();
    });
    app.exec();
    std::printf("race probe ran: %d\n", g_shared);
    return workerDone ? 0 : 1;
}
