// The desk's binding to QuelbrinFx: the built library loaded from its folder
// at the first call, a missing library, and a library without a function.

#include "UI/core/binding/QuelbrinFxLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

std::string binFolder() {
    const char* bin = std::getenv("QUELBRIN_BIN");
    return bin != nullptr ? bin : "";
}

// Runs in a child of its own (a death test), where no library of ours has been
// loaded yet: exits 0 when the library loads, else 3 with the loader's text.
[[noreturn]] void openAndExit(const std::string& path) {
    if (::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        std::fflush(stderr);
        ::_exit(3);
    }
    ::_exit(0);
}

TEST(QuelbrinFxBridge, CopiedWithoutTheTesterLibraryItDoesNotLoad) {
    // The bridge looks for libFerroxAPI.so beside itself only, never in the
    // folder it was built in.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    namespace fs = std::filesystem;
    ASSERT_FALSE(binFolder().empty());
    const fs::path dir = fs::temp_directory_path() / ("quelbrin-bridge-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(binFolder()) / "libQuelbrinFx.so", dir / "libQuelbrinFx.so");
    EXPECT_EXIT(openAndExit((dir / "libQuelbrinFx.so").string()), ::testing::ExitedWithCode(3), "libFerroxAPI.so");

    fs::copy_file(fs::path(binFolder()) / "libFerroxAPI.so", dir / "libFerroxAPI.so");
    EXPECT_EXIT(openAndExit((dir / "libQuelbrinFx.so").string()), ::testing::ExitedWithCode(0), "");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Runs in a child of its own: the program folder held open, then renamed
// and another folder with another library put at its old path, as a user
// who owns the folder above could. Exits 0 when the library loads through
// the held folder (its tester library too) while the old path would give
// the other one; else 3 or 4.
[[noreturn]] void renameAfterStartAndExit(const std::string& folder) {
    namespace fs = std::filesystem;
    const int held = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    fs::rename(folder, folder + ".moved");
    fs::create_directories(folder);
    // Theirs: a library of that name without the bridge's functions.
    fs::copy_file(fs::path(binFolder()) / "libQuelbrinLink.so", fs::path(folder) / "libQuelbrinFx.so");
    int out = 0;
    qdesk::QuelbrinFxLibrary throughHeld(folder, "/proc/self/fd/" + std::to_string(held));
    if (!throughHeld.FxMonitor(1, 34, out).reached()) {
        ::_exit(3);
    }
    qdesk::QuelbrinFxLibrary byPath(folder);
    ::_exit(byPath.FxMonitor(1, 34, out).reached() ? 4 : 0);
}

TEST(QuelbrinFxLibrary, ARenameAfterTheStartCannotSwapTheLibrary) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    namespace fs = std::filesystem;
    ASSERT_FALSE(binFolder().empty());
    const fs::path dir = fs::temp_directory_path() / ("quelbrin-held-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    for (const char* lib : {"libQuelbrinFx.so", "libFerroxAPI.so"}) {
        fs::copy_file(fs::path(binFolder()) / lib, dir / lib);
    }
    EXPECT_EXIT(renameAfterStartAndExit(dir.string()), ::testing::ExitedWithCode(0), "");
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::remove_all(dir.string() + ".moved", ec);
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
