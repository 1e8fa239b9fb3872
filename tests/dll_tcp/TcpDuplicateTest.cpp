// A box that sends a reply twice, or sends the previous reply again before
// the right one. The replies carry no request number, so a copy that comes
// only after the next request went out is taken for that request's answer:
// this can be narrowed, not closed. What can be caught is caught: a second
// reply already there when the first is read, or waiting when the next
// request would go out, fails its call; a link left behind is found by the
// size of a reply within a bounded number of calls; every wrong value a run
// meets comes right after such a fault.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "TcpLinkFixture.h"
#include "Dll/TcpTransport.h"

namespace tcptest {
namespace {

using qsim::TcpFault;

std::string hex6(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(v & 0xFFFFFF));
    return text;
}

TEST_F(TcpLink, ASecondReplyThatCanBeSeenFailsTheCallItReaches) {
    connect();
    model.write(1, 0x40, 0x30, 0x303030);
    model.write(1, 0x40, 0x31, 0x313131);
    const struct {
        const char* name;
        TcpFault fault;
        int gapMs;
        bool firstRight;  // the call that met the fault returns its own value
    } cases[] = {
        {"doubled, both in one piece", TcpFault::Doubled, 0, false},
        {"previous re-sent, both in one piece", TcpFault::ResentPrevious, 0, false},
        {"doubled, the copy a little later", TcpFault::Doubled, 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(1, "31", 0x40), "313131");  // the reply a re-sent one repeats
        qsim::TcpBoxKnobs k;
        k.faults.script = {c.fault};
        k.faults.duplicateGapMs = c.gapMs;
        server.setKnobs(k);
        const int copies = server.stats().duplicatesSent;
        EXPECT_EQ(read(1, "30", 0x40), c.firstRight ? "303030" : "fail");
        ASSERT_TRUE(server.waitUntil([&](const qsim::TcpBoxStats& s) { return s.duplicatesSent > copies; }, kWaitMs));
        // A copy still waiting fails the next call; after it the link is in step.
        EXPECT_EQ(read(1, "31", 0x40), c.firstRight ? "fail" : "313131");
        EXPECT_EQ(read(1, "30", 0x40), "303030");
    }
    EXPECT_TRUE(boxes().empty());
}

// Reads of unique values against a box that doubles or re-sends replies,
// 10 ms apart, on a share of its requests. Prints the rate of wrong values
// (the figure the README quotes; QUELBRIN_TCP_DUPLICATE_SECONDS sets the
// length of the run, 2 s by default) and checks that each one came on a
// connection where the box had duplicated a reply, before the link caught it.
TEST_F(TcpLink, ADuplicatingBoxGivesWrongValuesOnlyAfterADuplicateOnTheSameConnection) {
    const char* env = std::getenv("QUELBRIN_TCP_DUPLICATE_SECONDS");
    const int seconds = env != nullptr ? std::max(1, std::atoi(env)) : 2;
    connect();
    qsim::TcpBoxKnobs k;
    k.faults.seed = 38;
    k.faults.duplicatePercent = 10;
    k.faults.duplicateGapMs = 10;
    server.setKnobs(k);

    std::mt19937 pick(5);
    std::uint32_t unique = 0x000101;
    int calls = 0;
    int successes = 0;
    int wrong = 0;
    int wrongElsewhere = 0;
    std::map<TcpFault, int> wrongAfter;
    constexpr std::size_t kLookBack = 64;
    // Faults the box drew, counted as the run goes (its log keeps only the latest).
    std::map<TcpFault, int> faults;
    std::size_t counted = 0;
    auto countFaults = [&] {
        for (const auto& e : server.exchanges(counted)) {
            ++faults[e.fault];
        }
        counted = server.exchangeCount();
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        countFaults();
        ++calls;
        const int port = 1 + static_cast<int>(pick() % 4);
        const std::uint32_t address = pick() % 64;
        unique = (unique + 0x010307) & 0xFFFFFF;
        model.write(port, 0x40, address, unique);
        char text[8];
        std::snprintf(text, sizeof text, "%x", address);
        const std::size_t before = server.exchangeCount();
        const std::string got = read(port, text, 0x40);
        if (got == "fail") {
            continue;
        }
        ++successes;
        if (got == hex6(unique)) {
            continue;
        }
        ++wrong;
        // A duplicate fault earlier on this request's connection shifted its
        // replies by one until the link caught it.
        // (A request the box has not even read yet was answered by a copy:
        // it goes on the connection of the request before it.)
        const auto mine = server.exchanges(before > 0 && server.exchangeCount() == before ? before - 1 : before);
        const int connection = mine.empty() ? -1 : mine.front().connection;
        TcpFault cause = TcpFault::None;
        for (const auto& e : server.exchanges(before > kLookBack ? before - kLookBack : 0)) {
            if (e.connection == connection && (e.fault == TcpFault::Doubled || e.fault == TcpFault::ResentPrevious)) {
                cause = e.fault;
            }
        }
        ++wrongAfter[cause];
        if (cause == TcpFault::None) {
            ++wrongElsewhere;
            ADD_FAILURE() << "call " << calls << " returned " << got << " for " << hex6(unique)
                          << " with no duplicate fault before it on its connection";
        }
    }
    server.setKnobs({});
    countFaults();
    const int duplicates = faults[TcpFault::Doubled] + faults[TcpFault::ResentPrevious];
    std::printf("duplicating TCP box: %d s, %d calls, %d duplicate faults, %d successes, %d wrong (%.2f%% of "
                "successes)\n",
                seconds, calls, duplicates, successes, wrong, successes > 0 ? 100.0 * wrong / successes : 0.0);
    std::printf("  wrong after %d doubled replies: %d, after %d re-sent previous replies: %d\n",
                faults[TcpFault::Doubled], wrongAfter[TcpFault::Doubled], faults[TcpFault::ResentPrevious],
                wrongAfter[TcpFault::ResentPrevious]);
    EXPECT_EQ(wrongElsewhere, 0);
    EXPECT_GT(successes, 0);
}

// What a run of back-to-back reads of unique values met.
struct DuplicateRun {
    int calls = 0;
    int successes = 0;
    int wrong = 0;
    int longestWrongRun = 0;  // wrong values with no right one between them
    int faults = 0;           // replies the box doubled or re-sent
};

// A box as a firmware loop runs it: reads one request, serves it, answers
// (and sends any copy of the answer), and only then reads the next.
struct BoxPace {
    const char* name;
    qsim::TcpBoxServiceTime service;
};
const BoxPace kFixed03{"answering in 0.3 ms", {300, 300, 0, 0, 3}};
const BoxPace kFixed1{"answering in 1 ms", {1000, 1000, 0, 0, 3}};
const BoxPace kUniform{"answering in 0.2-3 ms", {200, 3000, 0, 0, 3}};

class TcpDuplicates : public TcpLink {
protected:
    // Reads as fast as the caller can for `seconds` against a box that
    // serves each request in `service` and duplicates replies as `faults`
    // says.
    DuplicateRun run(const qsim::TcpBoxFaults& faults, const qsim::TcpBoxServiceTime& service, int seconds) {
        qsim::TcpBoxKnobs k;
        k.faults = faults;
        k.service = service;
        server.setKnobs(k);
        DuplicateRun r;
        std::size_t counted = server.exchangeCount();
        auto countFaults = [&] {
            for (const auto& e : server.exchanges(counted)) {
                r.faults += e.fault == TcpFault::Doubled || e.fault == TcpFault::ResentPrevious ? 1 : 0;
            }
            counted = server.exchangeCount();
        };
        std::mt19937 pick(7);
        int wrongRun = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (r.calls % 256 == 0) {
                countFaults();  // the box's log keeps only the latest requests
            }
            ++r.calls;
            const std::string got = readUnique(pick);
            if (got == "fail") {
                continue;
            }
            ++r.successes;
            wrongRun = got == hex6(m_unique) ? 0 : wrongRun + 1;
            r.wrong += wrongRun > 0 ? 1 : 0;
            r.longestWrongRun = std::max(r.longestWrongRun, wrongRun);
        }
        server.setKnobs({});
        countFaults();
        return r;
    }

    // Writes a value no read has seen to a random address and reads it back.
    std::string readUnique(std::mt19937& pick) {
        const std::uint32_t address = pick() % 64;
        m_unique = (m_unique + 0x010307) & 0xFFFFFF;
        model.write(1, 0x40, address, m_unique);
        char text[8];
        std::snprintf(text, sizeof text, "%x", address);
        return read(1, text, 0x40);
    }
    bool lastReadRight(const std::string& got) const { return got == hex6(m_unique); }

    // The caller pauses longer than the box takes to answer: until the box
    // has answered every request the link sent and waits for the next.
    bool pauseUntilTheBoxIsIdle() {
        return server.waitUntil([](const qsim::TcpBoxStats& s) { return s.idle; }, kWaitMs);
    }

    std::uint32_t m_unique = 0x000101;
};

constexpr int kMostWrongInARow = static_cast<int>(qlink::TcpTransport::kMostUnvouched);

// A doubled reply, or the previous reply sent again before the right one,
// leaves the link one reply behind, and a box that reads one request at a
// time answers a link that is behind with the timing of one in step. The
// link finds the shift by the size of a reply it asks for now and then:
// the wrong values a shift costs never run longer than that spacing. Prints
// the figures the README quotes (QUELBRIN_TCP_DUPLICATE_SECONDS sets the
// length of each run, 2 s by default).
TEST_F(TcpDuplicates, WrongValuesAfterADuplicatedReplyNeverRunLongerThanTheLinksSpacing) {
    const char* env = std::getenv("QUELBRIN_TCP_DUPLICATE_SECONDS");
    const int seconds = env != nullptr ? std::max(1, std::atoi(env)) : 2;
    connect();
    const struct {
        const char* name;
        TcpFault kind;
        int gapMs;
        BoxPace pace;
    } cases[] = {
        {"doubled 1 ms apart", TcpFault::Doubled, 1, kFixed03},
        {"doubled 10 ms apart", TcpFault::Doubled, 10, kFixed03},
        {"previous re-sent 1 ms before the right one", TcpFault::ResentPrevious, 1, kFixed03},
        {"doubled 1 ms apart", TcpFault::Doubled, 1, kFixed1},
        {"previous re-sent 1 ms before the right one", TcpFault::ResentPrevious, 1, kFixed1},
        {"either, 1 ms apart", TcpFault::None, 1, kUniform},
        // The instant box of the older figures.
        {"either, 1 ms apart", TcpFault::None, 1, {"answering at once", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + c.pace.name);
        qsim::TcpBoxFaults f;
        f.seed = 44;
        f.duplicatePercent = 10;
        f.duplicateGapMs = c.gapMs;
        f.duplicateKind = c.kind;
        const DuplicateRun r = run(f, c.pace.service, seconds);
        std::printf("TCP box %s, 10%% of replies %s: %d calls, %d faults, %d successes, %d wrong (%.2f%% of "
                    "successes, %.2f per fault), longest run %d\n",
                    c.pace.name, c.name, r.calls, r.faults, r.successes, r.wrong,
                    r.successes > 0 ? 100.0 * r.wrong / r.successes : 0.0, r.faults > 0 ? 1.0 * r.wrong / r.faults : 0.0,
                    r.longestWrongRun);
        EXPECT_GT(r.faults, 5);
        EXPECT_LE(r.longestWrongRun, kMostWrongInARow);
        ASSERT_TRUE(boxAnswersAgain());
    }
    EXPECT_TRUE(boxes().empty());
}

// One duplicated reply in 3000 reads back to back costs at most the link's
// spacing in wrong values; and a run of them ends at the caller's first
// pause longer than the box's answer time, as the box's answer to the
// request it still owed is waiting then.
TEST_F(TcpDuplicates, OneDuplicatedReplyCostsAFewWrongValuesAndAPauseEndsThem) {
    connect();
    const struct {
        const char* name;
        TcpFault fault;
        int gapMs;
        BoxPace pace;
        int faultAt;  // the request of the 3000 reads whose reply the box duplicates
    } cases[] = {
        // Each at another place between the link's questions.
        {"doubled 1 ms apart", TcpFault::Doubled, 1, kFixed03, 1000},
        {"doubled 10 ms apart", TcpFault::Doubled, 10, kFixed03, 1011},
        {"previous re-sent 1 ms before the right one", TcpFault::ResentPrevious, 1, kFixed03, 1022},
        {"doubled 1 ms apart", TcpFault::Doubled, 1, kFixed1, 1003},
        {"previous re-sent 10 ms before the right one", TcpFault::ResentPrevious, 10, kFixed1, 1017},
    };
    constexpr int kReads = 3000;
    std::mt19937 pick(11);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + c.pace.name);
        qsim::TcpBoxKnobs k;
        k.faults.script.assign(static_cast<std::size_t>(c.faultAt), TcpFault::None);
        k.faults.script.push_back(c.fault);
        k.faults.duplicateGapMs = c.gapMs;
        k.service = c.pace.service;
        server.setKnobs(k);
        int wrong = 0;
        for (int i = 0; i < kReads; ++i) {
            const std::string got = readUnique(pick);
            wrong += got != "fail" && !lastReadRight(got) ? 1 : 0;
        }
        std::printf("TCP box %s, reply %d of %d %s: %d wrong\n", c.pace.name, c.faultAt, kReads, c.name, wrong);
        EXPECT_LE(wrong, kMostWrongInARow);

        // The same fault, then a few reads, a pause, and reads again, on a
        // new connection, where the link asks the box nothing so soon.
        server.setKnobs({});
        ASSERT_EQ(QBAction(ACTION_UNINIT, 0), 1);
        connect();
        k.faults.script.assign(5, TcpFault::None);
        k.faults.script.push_back(c.fault);
        server.setKnobs(k);
        int wrongBefore = 0;
        for (int i = 0; i < 12; ++i) {
            const std::string got = readUnique(pick);
            wrongBefore += got != "fail" && !lastReadRight(got) ? 1 : 0;
        }
        ASSERT_TRUE(pauseUntilTheBoxIsIdle());
        int wrongAfter = 0;
        for (int i = 0; i < 100; ++i) {
            const std::string got = readUnique(pick);
            wrongAfter += got != "fail" && !lastReadRight(got) ? 1 : 0;
        }
        // A caller slower than the copy's gap (a loaded machine) sees the
        // copy waiting and fails instead: the wrong values before the pause
        // are printed, not counted on.
        std::printf("  then %d wrong before a pause, %d after it\n", wrongBefore, wrongAfter);
        EXPECT_EQ(wrongAfter, 0);
        server.setKnobs({});
    }
    EXPECT_TRUE(boxes().empty());
}

// A dump keeps only words the link vouched for: the words since the link
// was last known in step are read again once it finds a shift, so a dump
// with one duplicated reply runs to its end with every word right.
TEST_F(TcpDuplicates, ADumpWithOneDuplicatedReplyKeepsEveryWordRight) {
    constexpr std::uint32_t kWords = 2000;
    constexpr int kFaultAt = 1000;  // the request whose reply the box duplicates
    auto valueAt = [](std::uint32_t a) { return (a * 0x010307 + 0x0A0B0C) & 0xFFFFFF; };
    for (std::uint32_t a = 0; a < kWords; ++a) {
        model.write(1, 0x40, a, valueAt(a));
    }
    connect();
    const std::string path = tempPath("dump_duplicate");
    const struct {
        const char* name;
        TcpFault fault;
        int gapMs;
    } cases[] = {
        {"doubled, 1 ms apart", TcpFault::Doubled, 1},
        {"doubled, 10 ms apart", TcpFault::Doubled, 10},
        {"doubled, in one piece", TcpFault::Doubled, 0},
        {"previous re-sent, 1 ms before the right one", TcpFault::ResentPrevious, 1},
        {"previous re-sent, 10 ms before the right one", TcpFault::ResentPrevious, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qsim::TcpBoxKnobs k;
        k.faults.script.assign(kFaultAt, TcpFault::None);
        k.faults.script.push_back(c.fault);
        k.faults.duplicateGapMs = c.gapMs;
        server.setKnobs(k);
        const int result = DumpMemory(1, 0x40, "0", static_cast<int>(kWords), path.c_str(), 0);
        server.setKnobs({});
        const std::string bytes = slurp(path);
        ASSERT_EQ(bytes.size() % 3, 0u);
        const std::size_t words = bytes.size() / 3;
        int wrong = 0;
        for (std::size_t i = 0; i < words; ++i) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data() + 3 * i);
            wrong += ((std::uint32_t{b[0]} << 16) | (b[1] << 8) | b[2]) != valueAt(static_cast<std::uint32_t>(i)) ? 1 : 0;
        }
        std::printf("dump of %u words, reply %d %s: result %d, %zu words kept, %d wrong\n", kWords, kFaultAt, c.name,
                    result, words, wrong);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(words, kWords);
        EXPECT_EQ(wrong, 0);
    }
    std::remove(path.c_str());
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace tcptest
