// A box that answers late, too long, short or not at all: every value the
// link returns as success is the one the box sent for that very request, and
// the link gets back in step by itself.

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <thread>

#include "Dll/TcpWire.h"
#include "TcpLinkFixture.h"
#include "platform/TraceSink.h"

namespace tcptest {
namespace {

using qsim::TcpFault;

constexpr int kResyncTimeoutMs = 80;

std::string hex6(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(v & 0xFFFFFF));
    return text;
}

// ReadMIB's text over the TCP command: at least six lower-case digits.
std::string mibText(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(v));
    return text;
}

// Names in the folder of `path` that start with its file name and are not it:
// the temporary files a transfer may have left behind.
std::vector<std::string> leftoversBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string base = path.substr(slash + 1);
    std::vector<std::string> found;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != base && name.rfind(base, 0) == 0) {
                found.push_back(name);
            }
        }
        ::closedir(d);
    }
    return found;
}

class TcpResync : public TcpLink {
protected:
    void SetUp() override {
        TcpLink::SetUp();
        timing().socketTimeoutMs = kResyncTimeoutMs;
    }

    void script(std::initializer_list<TcpFault> faults) {
        qsim::TcpBoxKnobs k;
        k.faults.script = faults;
        k.faults.linkTimeoutMs = kResyncTimeoutMs;
        server.setKnobs(k);
    }
};

TEST_F(TcpResync, AfterAFaultyReplyFiveReadsAreEachRightOrZeroAndTheLastThreeRight) {
    const struct {
        TcpFault fault;
        bool firstMayBeRight;
    } cases[] = {
        {TcpFault::LatePastTimeout, false},
        {TcpFault::Overlong, false},  // its extra bytes put the link out of step
        {TcpFault::Truncated, false},
        {TcpFault::TruncatedThenClosed, false},
        {TcpFault::TricklePast, false},
        {TcpFault::Silence, false},
        {TcpFault::RandomBytes, true},  // may be exactly a reply's length
        {TcpFault::TrickleWithin, true},
    };
    connect();
    std::uint32_t next = 0x100001;
    for (const auto& c : cases) {
        SCOPED_TRACE(qsim::tcpFaultName(c.fault));
        for (int space : {0x40, 0x00}) {  // 4-byte and 8-byte replies
            SCOPED_TRACE(space);
            std::vector<std::uint32_t> values;
            for (std::uint32_t a = 0; a < 6; ++a) {
                values.push_back(next);
                model.write(1, space, 0x200 + a, next);
                next += 0x010203;
            }
            script({c.fault});
            const std::string first = read(1, "200", space);
            if (!c.firstMayBeRight || first != "fail") {
                EXPECT_TRUE(first == "fail" || (c.firstMayBeRight && first.size() == 6)) << first;
            }
            for (std::uint32_t a = 1; a < 6; ++a) {
                char address[8];
                std::snprintf(address, sizeof address, "%x", 0x200 + a);
                if (a == 3) {
                    ASSERT_TRUE(boxAnswersAgain());  // after a time-out, once the probe heard it
                }
                const std::string got = read(1, address, space);
                if (a >= 3) {
                    EXPECT_EQ(got, hex6(values[a])) << "read " << a;
                } else {
                    EXPECT_TRUE(got == "fail" || got == hex6(values[a])) << "read " << a << ": " << got;
                }
            }
        }
    }
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TcpResync, EveryCommandFailsOnALateReplyAndTheNextOneIsItsOwn) {
    connect();
    model.write(2, 0x80, 0x10, 0x0A0A0A);
    model.write(2, 0x80, 0x11, 0x0B0B0B);
    model.setMib({1, 2, 3, 4, 5}, 0x1111);
    model.setMib({1, 2, 3, 4, 6}, 0x2222);
    model.setFile("a.bin", std::vector<std::uint8_t>(300, 0xAA));
    model.setFile("b.bin", std::vector<std::uint8_t>(200, 0xBB));
    const std::string local = tempPath("late_file");
    spit(local, "previous");
    char mib[32];
    const struct {
        const char* name;
        std::function<int()> late;  // meets the late reply: 0
        std::function<void()> next; // the next request gets its own answer
    } cases[] = {
        {"ReadMemory", [&] { return read(2, "10", 0x80) == "fail" ? 0 : 1; },
         [&] { EXPECT_EQ(read(2, "11", 0x80), "0B0B0B"); }},
        {"WriteMemory", [&] { return WriteMemory(2, "12", "121212", 0x80); },
         [&] { EXPECT_EQ(read(2, "11", 0x80), "0B0B0B"); }},
        {"ReadMIB", [&] { return ReadMIB(1, 2, 3, 4, 5, 0, mib); },
         [&] {
             EXPECT_EQ(ReadMIB(1, 2, 3, 4, 6, 0, mib), 1);
             EXPECT_STREQ(mib, "002222");
         }},
        {"WriteMIB", [&] { return WriteMIB(1, 2, 3, 4, 7, "77"); },
         [&] {
             EXPECT_EQ(ReadMIB(1, 2, 3, 4, 6, 0, mib), 1);
             EXPECT_STREQ(mib, "002222");
         }},
        {"ReadRemoteFile", [&] { return ReadRemoteFile(local.c_str(), "a.bin"); },
         [&] {
             EXPECT_EQ(slurp(local), "previous");  // the late file never replaced it
             EXPECT_EQ(ReadRemoteFile(local.c_str(), "b.bin"), 1);
             EXPECT_EQ(slurp(local), std::string(200, '\xBB'));
             spit(local, "previous");
         }},
        {"WriteRemoteFile", [&] { return WriteRemoteFile(local.c_str(), "c.bin"); },
         [&] { EXPECT_EQ(read(2, "11", 0x80), "0B0B0B"); }},
        {"RawCommand", [&] { return RawCommand("go"); }, [&] { EXPECT_EQ(read(2, "11", 0x80), "0B0B0B"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script({TcpFault::LatePastTimeout});
        EXPECT_EQ(c.late(), 0);
        ASSERT_TRUE(boxAnswersAgain());
        c.next();
        EXPECT_EQ(leftoversBeside(local), std::vector<std::string>{});
    }
    std::remove(local.c_str());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TcpResync, RemoteFileThatNeverEndsOrIsCutLeavesThePreviousFile) {
    timing().socketTimeoutMs = 2000;
    timing().remoteFileMaxBytes = 64 * 1024;
    connect();
    model.setFile("fw.bin", std::vector<std::uint8_t>(1000, 0x5C));
    model.write(1, 0x40, 0x7, 0x070707);
    const std::string local = tempPath("fw_local");
    const struct {
        const char* name;
        qsim::TcpBoxKnobs knobs;
    } cases[] = {
        {"endless", [] {
             qsim::TcpBoxKnobs k;
             k.endlessFile = true;
             return k;
         }()},
        {"cut in the fourth block", [] {
             qsim::TcpBoxKnobs k;
             k.closeAtRequest = 1;
             k.closeAfterReplyBytes = 2 + 3 * 128 + 50;
             return k;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spit(local, "the file as it was");
        server.setKnobs(c.knobs);
        EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
        connect();  // the cut counts requests of one connection
        EXPECT_EQ(ReadRemoteFile(local.c_str(), "fw.bin"), 0);
        EXPECT_EQ(slurp(local), "the file as it was");
        EXPECT_EQ(leftoversBeside(local), std::vector<std::string>{});
        server.setKnobs({});
        EXPECT_EQ(read(1, "7", 0x40), "070707");  // back in step
    }
    // The endless box was stopped at the bound, not at the disk's end.
    EXPECT_LT(server.stats().requests, 40);
    EXPECT_EQ(ReadRemoteFile(local.c_str(), "fw.bin"), 1);
    EXPECT_EQ(slurp(local), std::string(1000, '\x5C'));
    std::remove(local.c_str());
    EXPECT_TRUE(boxes().empty());
}

// Runs `body` on a thread of its own; false when it has not returned by the
// deadline (it is then stuck on a lock, and the process is ended, since
// nothing can free it).
bool returnsInTime(const std::function<void()>& body) {
    std::packaged_task<void()> task(body);
    auto done = task.get_future();
    std::thread t(std::move(task));
    if (done.wait_for(std::chrono::milliseconds(kWaitMs)) != std::future_status::ready) {
        std::fprintf(stderr, "a call into the link from a box or trace did not return\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    t.join();
    return true;
}

TEST_F(TcpResync, ACallIntoTheLinkFromInsideABoxOrATraceReturns) {
    model.write(1, 0x40, 0x5, 0x050505);
    std::vector<std::string> nested;  // what the calls made from inside gave
    std::vector<std::string> shown;
    whileBoxShown([&](const std::string& text) {
        shown.push_back(text);
        nested.push_back(read(1, "5", 0x40));  // as a timer would while the box is up
    });
    bool inTrace = false;
    const auto oldTrace = qplat::setTraceHandler([&](qplat::TraceLevel level, const std::string&) {
        if (level == qplat::TraceLevel::Warn && !inTrace) {
            inTrace = true;
            nested.push_back(read(1, "5", 0x40));
            inTrace = false;
        }
    });
    returnsInTime([&] {
        connect();
        // A stopped box lets the read's wait run out (the link traces the
        // missing reply) and keeps the link's probe unanswered until it runs
        // again, so the read from the trace meets the stall however late a
        // loaded machine runs it.
        server.setStopped(true);
        EXPECT_EQ(read(1, "5", 0x40), "fail");
        server.setStopped(false);
        ASSERT_TRUE(boxAnswersAgain());
        qsim::TcpBoxKnobs k;
        k.closeAtRequest = 2;  // the close command, after the probe's reconnect and read
        k.closeAfterReplyBytes = 0;
        server.setKnobs(k);
        EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 0);  // shows its box
    });
    qplat::setTraceHandler(oldTrace);
    EXPECT_EQ(shown, std::vector<std::string>{"Server closed connection\n"});
    // The read from the trace found the box taken as stalled and the one
    // from the box found the link closing: both failed at once.
    EXPECT_EQ(nested, (std::vector<std::string>{"fail", "fail"}));
}

// A hostile box: every request may meet a fault, drawn from a fixed seed.
// Every success must carry what the box sent for that very request, which
// is also the value the test put there just before (each one unique), unless
// the box sent random bytes that happened to have a reply's length.
// QUELBRIN_TCP_HOSTILE_SECONDS sets the length of the run (3 s by default).
TEST_F(TcpResync, MixedHostileRunReturnsNoWrongValue) {
    const char* env = std::getenv("QUELBRIN_TCP_HOSTILE_SECONDS");
    const int seconds = env != nullptr ? std::max(1, std::atoi(env)) : 3;
    qsim::TcpBoxKnobs k;
    k.faults.seed = 16;
    k.faults.mixPercent = 35;
    k.faults.linkTimeoutMs = kResyncTimeoutMs;
    connect();
    server.setKnobs(k);

    std::mt19937 pick(7);
    std::uint32_t unique = 0x000101;
    int calls = 0;
    int successes = 0;
    int wrong = 0;
    std::map<std::string, int> successByFault;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        ++calls;
        const int port = 1 + static_cast<int>(pick() % 4);
        const std::uint32_t address = pick() % 64;
        const int space = (pick() % 2) != 0 ? 0x40 : 0x00;
        unique = (unique + 0x010307) & 0xFFFFFF;
        const int op = static_cast<int>(pick() % 3);
        std::vector<std::uint8_t> request;
        std::string got;
        const std::uint32_t expected = unique;
        bool ok = false;
        const std::size_t before = server.exchangeCount();
        if (op == 0) {
            model.write(port, space, address, unique);
            const auto r = qlink::buildReadWord(port, address, space);
            request.assign(r.begin(), r.end());
            char text[8];
            std::snprintf(text, sizeof text, "%x", address);
            got = read(port, text, space);
            ok = got != "fail";
        } else if (op == 1) {
            model.setMib({port, 1, 2, static_cast<std::int32_t>(address), 3}, static_cast<std::int32_t>(unique));
            const auto r = qlink::buildMib(qlink::TcpCommand::ReadMib, port, 1, 2, static_cast<std::int32_t>(address),
                                           3, 0);
            request.assign(r.begin(), r.end());
            char out[32] = {};
            ok = ReadMIB(port, 1, 2, static_cast<int>(address), 3, 0, out) == 1;
            got = ok ? out : "fail";
        } else {
            const auto r = qlink::buildWriteWord(port, address, unique, 0x80);
            request.assign(r.begin(), r.end());
            char addressText[8];
            char valueText[8];
            std::snprintf(addressText, sizeof addressText, "%x", address);
            std::snprintf(valueText, sizeof valueText, "%x", unique);
            ok = WriteMemory(port, addressText, valueText, 0x80) == 1;
            got = ok ? hex6(model.read(port, 0x80, address)) : "fail";
        }
        if (!ok) {
            // A time-out makes every call fail at once until the box is
            // heard again; the run goes on with the box answering.
            ASSERT_TRUE(boxAnswersAgain());
            continue;
        }
        ++successes;
        // The box saw this request exactly once since the call began.
        const auto seen = server.exchanges(before);
        const qsim::TcpBoxExchange* mine = nullptr;
        int times = 0;
        for (const auto& e : seen) {
            if (e.request == request) {
                mine = &e;
                ++times;
            }
        }
        // Random bytes of exactly a reply's length are a reply to the link:
        // the protocol has no check field. Their value is what the box sent.
        const std::string want = op == 1 ? mibText(expected) : hex6(expected);
        bool right = times == 1 && (got == want || mine->fault == TcpFault::RandomBytes);
        if (right && op == 0) {
            // The value also stands in the bytes the box sent for it.
            right = mine->sent.size() >= 4 && mine->sent[0] != 0xFF &&
                    hex6((std::uint32_t{mine->sent[1]} << 16) | (std::uint32_t{mine->sent[2]} << 8) |
                         mine->sent[3]) == got;
        }
        if (right && op == 1) {
            right = mine->sent.size() >= 6 && mine->sent[0] != 0xFF &&
                    mibText((std::uint32_t{mine->sent[1]} << 24) | (std::uint32_t{mine->sent[2]} << 16) |
                            (std::uint32_t{mine->sent[3]} << 8) | mine->sent[4]) == got;
        }
        if (right && op == 2) {
            right = mine->sent.size() >= 2 && mine->sent[0] != 0xFF;
        }
        if (!right) {
            ++wrong;
            ADD_FAILURE() << "call " << calls << " op " << op << " returned " << got << " for " << want
                          << (mine != nullptr ? std::string(" after fault ") + qsim::tcpFaultName(mine->fault) : "")
                          << ", seen " << times << " times";
            continue;
        }
        ++successByFault[qsim::tcpFaultName(mine->fault)];
    }
    server.setKnobs({});
    const std::size_t faults = [&] {
        std::size_t n = 0;
        for (const auto& e : server.exchanges()) {
            n += e.fault != TcpFault::None ? 1 : 0;
        }
        return n;
    }();
    std::printf("hostile TCP run: %d s, seed %u, %d calls, %zu faults injected, %d successes, %d wrong\n", seconds,
                k.faults.seed, calls, faults, successes, wrong);
    for (const auto& [fault, n] : successByFault) {
        std::printf("  successes after \"%s\": %d\n", fault.c_str(), n);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(successes, 0);
    // No success where the box's reply could not have been taken whole. (A
    // late or slowly trickled reply may still be taken: the time-out runs
    // from when the link starts to wait, which a loaded machine may delay;
    // its value is then the request's own, as checked above.)
    for (const char* mustFail : {"truncated", "truncated then closed", "silence", "refusal", "over-long"}) {
        EXPECT_EQ(successByFault.count(mustFail), 0u) << mustFail;
    }
    ASSERT_TRUE(boxAnswersAgain());
    EXPECT_EQ(read(1, "0", 0x40), hex6(model.read(1, 0x40, 0)));  // in step at the end
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
}

}  // namespace
}  // namespace tcptest
