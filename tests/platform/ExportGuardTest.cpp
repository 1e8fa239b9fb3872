// The export guard: a body's result passes through; an exception becomes the
// failure result 0 and one error trace naming the library and the export.
#include "platform/ExportGuard.h"
#include "platform/TraceSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records the level and text of each trace sent while it lives. The destructor installs an empty
// handler so that no later trace reaches this vector once it is gone.
struct Traces {
    std::vector<std::pair<qplat::TraceLevel, std::string>> seen;
    Traces() {
        qplat::setTraceHandler([this](qplat::TraceLevel l, const std::string& t) { seen.emplace_back(l, t); });
    }
    ~Traces() { qplat::setTraceHandler({}); }
};

TEST(ExportGuard, ResultOrFailureWithOneTrace) {
    struct Case {
        const char* name;
        std::function<int()> body;
        int result;
        const char* trace;  // null: none
    };
    const Case cases[] = {
        {"a result passes through", [] { return 7; }, 7, nullptr},
        {"a failure result passes through untraced", [] { return 0; }, 0, nullptr},
        {"a standard exception gives its text",
         []() -> int { throw std::runtime_error("wire cut"); }, 0, "QuelbrinLink: ReadMemory: wire cut"},
        {"any other exception is said to have failed", []() -> int { throw 42; }, 0,
         "QuelbrinLink: ReadMemory failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Traces each round, so a case counts only its own traces.
        Traces traces;
        // Traced through the table: library QuelbrinLink, export ReadMemory and text wire cut join
        // with colons into the expected trace. An exception that is not a standard one has no
        // text, so the trace ends in failed instead.
        EXPECT_EQ(qplat::exportGuard<int>("QuelbrinLink", "ReadMemory", c.body), c.result);
        // A body that returns 0 throws nothing, so it gives the same result as a failure but
        // leaves no trace.
        if (c.trace == nullptr) {
            EXPECT_TRUE(traces.seen.empty());
        } else {
            ASSERT_EQ(traces.seen.size(), 1u);
            EXPECT_EQ(traces.seen[0].first, qplat::TraceLevel::Error);
            EXPECT_EQ(traces.seen[0].second, c.trace);
        }
    }
}

TEST(ExportGuard, FailsInTheExportsOwnResultType) {
    Traces traces;
    // With unsigned short as the result type, the failure value is that type's zero, and the trace
    // still names the library and the export.
    const unsigned short r = qplat::exportGuard<unsigned short>("FerroxAPI", "Ferrox_SYS_Init", []() -> unsigned short {
        throw std::logic_error("no adapter");
    });
    EXPECT_EQ(r, 0u);
    ASSERT_EQ(traces.seen.size(), 1u);
    EXPECT_EQ(traces.seen[0].second, "FerroxAPI: Ferrox_SYS_Init: no adapter");
}

}  // namespace
