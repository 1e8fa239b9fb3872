// The desk's binding to QuelbrinFx: the built library loaded from its folder
// at the first call, a missing library, and a library without a function.

#include "UI/core/QuelbrinFxLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string binFolder() {
    const char* bin = std::getenv("QUELBRIN_BIN");
    return bin != nullptr ? bin : "";
}

TEST(QuelbrinFxLibrary, TakesTheLibraryFromTheGivenFolderOnly) {
    EXPECT_EQ(qdesk::QuelbrinFxLibrary("/opt/q/").libraryPath(), "/opt/q/libQuelbrinFx.so");
    EXPECT_EQ(qdesk::QuelbrinFxLibrary("").libraryPath(), "./libQuelbrinFx.so");
    EXPECT_EQ(qdesk::QuelbrinFxLibrary("/").libraryPath(), "/libQuelbrinFx.so");
}

TEST(QuelbrinFxLibrary, LoadsTheBuiltBridgeAtTheFirstCall) {
    ASSERT_FALSE(binFolder().empty());
    qdesk::QuelbrinFxLibrary fx(binFolder());
    EXPECT_FALSE(fx.loaded());

    int out = -5;
    qdesk::LinkResult r = fx.FxMonitor(1, 34, out);
    ASSERT_TRUE(r.reached()) << r.detail;
    EXPECT_TRUE(fx.loaded());
    EXPECT_EQ(r.value, 1);
    EXPECT_EQ(out, 0) << "no report yet";

    out = 77;
    r = fx.FxMonitor(3, 99, out);
    EXPECT_EQ(r.value, 1);
    EXPECT_EQ(out, 77) << "an unknown item leaves the variable";

    // Unknown identifiers only show their box (on standard error here) and give 1.
    r = fx.FxSetup(1, 19, 0);
    ASSERT_TRUE(r.reached()) << r.detail;
    EXPECT_EQ(r.value, 1);
    r = fx.FxAction(1, 0);
    ASSERT_TRUE(r.reached()) << r.detail;
    EXPECT_EQ(r.value, 1);
}

TEST(QuelbrinFxLibrary, AMissingLibraryFaultsEveryCallWithoutRunningIt) {
    qdesk::QuelbrinFxLibrary fx(binFolder() + "/no-such-folder");
    int out = 42;
    const qdesk::LinkResult r = fx.FxMonitor(1, 32, out);
    EXPECT_EQ(r.fault, qdesk::LinkFault::LibraryMissing);
    EXPECT_NE(r.detail.find("no-such-folder/libQuelbrinFx.so"), std::string::npos) << r.detail;
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(out, 42);
    EXPECT_EQ(fx.FxAction(1, 1).fault, qdesk::LinkFault::LibraryMissing);
    EXPECT_FALSE(fx.loaded());
}

TEST(QuelbrinFxLibrary, AMissingFunctionShowsOnlyWhenItIsFirstCalled) {
    qdesk::QuelbrinFxLibrary fx(QUELBRIN_STUB_FX_DIR);
    int out = 0;
    qdesk::LinkResult r = fx.FxMonitor(2, 31, out);
    ASSERT_TRUE(r.reached()) << r.detail;
    EXPECT_EQ(r.value, 7);
    EXPECT_EQ(out, 310);

    r = fx.FxSetup(1, 11, 8);
    EXPECT_EQ(r.fault, qdesk::LinkFault::FunctionMissing);
    EXPECT_EQ(r.detail, "FxSetup in " + fx.libraryPath());
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(fx.FxAction(1, 3).fault, qdesk::LinkFault::FunctionMissing);
}

}  // namespace
