/*
 * Checks that the message and trace sinks hand each request to a handler installed in their place.
 * Each test restores or clears the handler before its first ASSERT, so an early return leaves no
 * lambda that still refers to the test's vector.
 */
#include "platform/MessageSink.h"
#include "platform/TraceSink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MessageSink, InstalledHandlerReceivesEveryBox) {
    std::vector<qplat::MessageBoxRequest> seen;
    auto old = qplat::setMessageHandler([&](const qplat::MessageBoxRequest& r) { seen.push_back(r); });
    qplat::showMessage("Socket Error", "connect() failed: Error 111\n", qplat::MessageIcon::Warning);
    qplat::setMessageHandler(old);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Socket Error");
    EXPECT_EQ(seen[0].icon, qplat::MessageIcon::Warning);
}

TEST(TraceSink, RecorderSeesTracesAtAnyLevel) {
    std::vector<std::string> seen;
    qplat::setTraceHandler([&](qplat::TraceLevel, const std::string& t) { seen.push_back(t); });
    EXPECT_TRUE(qplat::traceEnabled(qplat::TraceLevel::Io));
    qplat::trace(qplat::TraceLevel::Io, "\nNot defined protocol");
    // An empty handler removes the recorder, so later traces never reach a vector that ends with
    // this test.
    qplat::setTraceHandler({});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "\nNot defined protocol");
}

}  // namespace
