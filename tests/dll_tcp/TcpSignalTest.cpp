// A termination signal (a logout, kill) that comes while a call waits on a
// box that went silent: the program's handler runs the close, which may begin
// only once the call returns. The call still ends at its own deadline; it
// does not begin its wait again.

#include <chrono>
#include <csignal>

#include "TcpLinkFixture.h"
#include "tests/support/InterruptingSignals.h"

namespace tcptest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kSocketTimeoutMs = 2000;

class TcpSignal : public TcpLink {
protected:
    void SetUp() override {
        TcpLink::SetUp();
        timing().socketTimeoutMs = kSocketTimeoutMs;
    }
};

TEST_F(TcpSignal, ATerminationSignalDuringAWaitOnASilentBoxAddsNoSecondTimeOut) {
    connect();
    qsim::TcpBoxKnobs k;
    k.faults.script.assign(1000, qsim::TcpFault::Silence);
    server.setKnobs(k);
    // Three quarters into the wait, as the desk installs its handler
    // (SA_RESTART: a socket with a time-out is interrupted all the same).
    qtest::InterruptingSignals::Plan plan;
    plan.first = 1500ms;
    plan.limit = plan.first;  // one signal
    plan.signal = SIGTERM;
    plan.restart = true;
    const auto start = Clock::now();
    std::string word;
    {
        qtest::InterruptingSignals signal(plan);
        word = read(2, "40", 0);
        EXPECT_EQ(qtest::InterruptingSignals::count(), 1) << "the signal did not come during the wait";
    }
    const auto took = Clock::now() - start;
    EXPECT_EQ(word, "fail");
    EXPECT_GE(took, std::chrono::milliseconds(kSocketTimeoutMs) - 5ms);
    // A wait begun again at the signal would end 1.5 s after the deadline.
    EXPECT_LT(took, std::chrono::milliseconds(kSocketTimeoutMs) + 1000ms)
        << "the wait started over at the signal";
    // The box answers again, and the link finds out by itself: it leaves
    // with the close command, as the box expects.
    server.setKnobs({});
    EXPECT_TRUE(boxAnswersAgain());
}

}  // namespace
}  // namespace tcptest
