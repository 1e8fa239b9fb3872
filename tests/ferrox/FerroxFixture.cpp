/*
 * Records every frame passed to the C-style callback in one mutex-guarded, process-wide log, and
 * builds each test's FerroxSystem over the fake capture backend wired to the tester emulator.
 * Teardown destroys the system before checking that no adapter stayed open and that the emulator
 * logged no violation.
 */
#include "FerroxFixture.h"

namespace fxtest {

CallbackLog& CallbackLog::instance() {
    static CallbackLog log;
    return log;
}

void CallbackLog::callback(const unsigned char* frame, int length, int /*seconds*/, int /*microseconds*/) {
    CallbackLog& log = instance();
    std::lock_guard lock(log.m_mutex);
    log.m_frames.emplace_back(frame, frame + length);
}

void CallbackLog::clear() {
    std::lock_guard lock(m_mutex);
    m_frames.clear();
}

std::vector<Bytes> CallbackLog::frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}

bool CallbackLog::waitFor(const std::function<bool(const std::vector<Bytes>&)>& pred,
                          std::chrono::milliseconds timeout) {
    return qtest::waitUntil(
        [&] {
            std::lock_guard lock(m_mutex);
            // pred runs with the mutex held, so it must not call frames() or clear() on the same
            // log.
            return pred(m_frames);
        },
        timeout);
}

FerroxFixture::FerroxFixture() {
    CallbackLog::instance().clear();
    m_wire.attach(&m_emulator);
    m_backend.setAdapters({{"eth0", ""}, {"fx0", "Ferrox Ethernet Adapter (bench 3)"}});
    m_system = std::make_unique<ferrox::FerroxSystem>(m_backend, m_timings);
    m_system->setExitHook([this](int code) { m_exitCode = code; });
    m_system->init(&CallbackLog::callback);
}

FerroxFixture::~FerroxFixture() {
    m_system.reset();
    EXPECT_EQ(m_backend.openDevices(), 0) << "an adapter stayed open";
    // The message is streamed only when the expectation fails, so front() never runs on an empty
    // list.
    EXPECT_TRUE(m_emulator.violations().empty()) << "tester saw: " << m_emulator.violations().front();
}

void FerroxFixture::connectTester() {
    char out[1024];
    ASSERT_EQ(m_system->detect(out), 1);
    ASSERT_EQ(m_system->connect(), 1);
}

}  // namespace fxtest
