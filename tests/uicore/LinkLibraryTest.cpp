// The desk's binding to QuelbrinLink: loading at first use, missing library
// and functions as faults, output text room, and the built library itself.

#include "UI/core/binding/QuelbrinLinkLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qdesk {
namespace {

// When QUELBRIN_BIN is unset this returns empty, so the last test fails at its first assertion.
std::string builtFolder() {
    const char* bin = std::getenv("QUELBRIN_BIN");
    return bin != nullptr ? bin : "";
}

// Every call, not just the first, reports LibraryMissing with value 0 and names the full .so path.
// Output arguments keep what the caller put in them. The fault maps to error 53, "File not found",
// and requireLinkValue throws it.
TEST(LinkLibrary, MissingLibraryFaultsAtEveryCallAndNamesThePath) {
    QuelbrinLinkLibrary lib("/nonexistent-quelbrin-folder");
    int code = 1;
    for (int i = 0; i < 2; ++i) {
        const LinkResult r = lib.QBAction(ACTION_UNINIT, 0);
        EXPECT_EQ(r.fault, LinkFault::LibraryMissing);
        EXPECT_EQ(r.value, 0);
        EXPECT_NE(r.detail.find("/nonexistent-quelbrin-folder/libQuelbrinLink.so"), std::string::npos);
    }
    std::string text = "FFFFFF";
    EXPECT_FALSE(lib.ReadMemory(1, "0", text, 0x40).reached());
    EXPECT_EQ(text, "FFFFFF");
    EXPECT_FALSE(lib.QBGetLastError(0, code).reached());
    EXPECT_EQ(code, 1);
    const DeskError e = linkFaultError(lib.QBAction(ACTION_INIT, 30));
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.description().rfind("File not found: /nonexistent-quelbrin-folder/libQuelbrinLink.so", 0), 0u);
    EXPECT_THROW(requireLinkValue(lib.QBAction(ACTION_INIT, 30)), DeskError);
}

// Loading waits for the first call. Each function is looked up separately, so a missing ReadMIB
// gives FunctionMissing (error 453) while QBAction still answers.
TEST(LinkLibrary, StubLibraryResolvesEachFunctionOnItsOwn) {
    QuelbrinLinkLibrary lib(QUELBRIN_STUB_LINK_DIR);
    EXPECT_FALSE(lib.loaded());
    const LinkResult a = lib.QBAction(ACTION_CHANGEROOM, 7);
    ASSERT_TRUE(a.reached()) << a.detail;
    EXPECT_EQ(a.value, 3007);
    EXPECT_TRUE(lib.loaded());

    std::string text(10, ' ');
    const LinkResult m = lib.ReadMIB(1, 2, 1, 1, 1, 1, text);
    EXPECT_EQ(m.fault, LinkFault::FunctionMissing);
    const DeskError e = linkFaultError(m);
    EXPECT_EQ(e.number(), 453);
    EXPECT_EQ(e.description(), "Can't find DLL entry point ReadMIB in " + lib.libraryPath());
    // A missing function leaves the others working.
    EXPECT_EQ(lib.QBAction(ACTION_INIT, 1).value, 1001);
}

// The text returned is what the library wrote up to its terminator, not the caller's fill length;
// the long case returns 3072 characters from a 6-character fill. A value of 0 leaves the fill
// untouched.
TEST(LinkLibrary, OutputTextsGetRoomAndComeBackUpToTheTerminator) {
    QuelbrinLinkLibrary lib(QUELBRIN_STUB_LINK_DIR);
    struct Case {
        const char* address;
        std::string fill;
        int value;
        std::string expected;
    };
    const Case cases[] = {
        {"0", "FFFFFF", 1, "00002A"},
        {"0", std::string(4096, ' '), 1, "00002A"},
        {"none", "FFFFFF", 0, "FFFFFF"},        // untouched: the caller's fill
        {"long", "FFFFFF", 1, std::string(3072, 'A')},  // more than the fill
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::string text = c.fill;
        const LinkResult r = lib.ReadMemory(1, c.address, text, 0x40);
        ASSERT_TRUE(r.reached());
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(text, c.expected);
    }
}

// Without a connection, UNINIT still answers 1, QBGetLastError reports 20, and ReadMemory answers
// 0 and leaves the text as given.
TEST(LinkLibrary, BuiltLibraryAnswersWithoutAConnection) {
    ASSERT_FALSE(builtFolder().empty());
    QuelbrinLinkLibrary lib(builtFolder());
    const LinkResult d = lib.QBAction(ACTION_UNINIT, 0);  // disconnect without a link
    ASSERT_TRUE(d.reached()) << d.detail;
    EXPECT_EQ(d.value, 1);
    int error = 0;
    EXPECT_EQ(lib.QBGetLastError(0, error).value, 1);
    EXPECT_EQ(error, 20);
    std::string text(4096, ' ');
    EXPECT_EQ(lib.ReadMemory(1, "100", text, 0x40).value, 0);
    EXPECT_EQ(text, std::string(4096, ' '));
}

}  // namespace
}  // namespace qdesk
