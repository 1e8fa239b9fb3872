// The main of every test program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#ifdef QUELBRIN_TSAN_BUILD
#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace {

// Ends a pool thread's ignore as the thread exits, as the tool expects.
struct IgnoreUntilThreadEnds {
    IgnoreUntilThreadEnds() { __tsan_ignore_thread_begin(); }
    ~IgnoreUntilThreadEnds() { __tsan_ignore_thread_end(); }
};

// Qt is not built with ThreadSanitizer, and its global thread pool (used by
// the raster painter and image conversion while windows paint or are
// grabbed) hands work over through futex locks the tool cannot see, so
// everything those threads touch looks racy. None of our code runs on that
// pool, so its threads are told to go unchecked: each of them is started when
// the first application object is made (so they take no part in setting up
// the main thread's event loop) and marks itself before any work reaches it.
// The threads never expire, so no unmarked one appears later. Our own threads
// and the event loop's thread stay fully checked.
void quietQtPoolThreads() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int threads = pool->maxThreadCount();
    static QSemaphore started;
    static QSemaphore release;
    for (int i = 0; i < threads; ++i) {
        pool->start([] {
            thread_local IgnoreUntilThreadEnds ignore;
            (void)ignore;
            started.release();
            release.acquire();
        });
    }
    // Every task holds its thread until all have started, so each ran on a
    // thread of its own.
    started.acquire(threads);
    release.release(threads);
}

}  // namespace

// Qt starts a program (QProcess) with a clone that shares the parent's
// memory until the child's exec; the tool takes the child's part of that for
// a fork of the test process itself, and then fails the test's next thread
// (a link's stall probe, started at connect) as "new threads after a
// multi-threaded fork". Every child a test starts execs at once, so the
// check has nothing to guard here.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() {
    return "die_after_fork=0";
}

Q_COREAPP_STARTUP_FUNCTION(quietQtPoolThreads)
#endif

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QUELBRIN_BIN", QUELBRIN_BIN_DIR, 0);
    setenv("QUELBRIN_TEST_OUTPUT", QUELBRIN_TEST_OUTPUT_DIR, 0);
    std::error_code ec;
    std::filesystem::create_directories(QUELBRIN_TEST_OUTPUT_DIR, ec);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // A run whose every case skipped itself (no network namespace here, say)
    // says so to ctest (SKIP_RETURN_CODE), which then shows it as skipped,
    // not passed, also when it ran a whole suite of cases.
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (failed == 0 && run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count()) {
        return 77;
    }
    return failed;
}
