// Code 8 in a process that runs no QApplication at all: no window, a trace,
// result 0, and the link keeps working.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "platform/TraceSink.h"

#include "Dll/QuelbrinLink.h"

namespace {

TEST(DisplayWithoutApplication, CodeEightFailsWithATrace) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    displaytest::useStreamTransport(qlink::LinkModule::instance());
    std::vector<std::string> traces;
    auto old = qplat::setTraceHandler([&](qplat::TraceLevel, const std::string& t) { traces.push_back(t); });
    ASSERT_EQ(QBAction(ACTION_INIT, qlink::kTransportSerial), 1);
    EXPECT_EQ(QBAction(ACTION_SHOWDISPLAY, 0), 0);
    EXPECT_EQ(QBAction(ACTION_SHOWDISPLAY, 0), 0);
    EXPECT_EQ(QBAction(ACTION_GETTOTAL, 0), 0);
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    qplat::setTraceHandler(old);
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_NE(traces[0].find("QApplication"), std::string::npos);
}

}  // namespace
