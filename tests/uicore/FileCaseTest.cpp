// Files found whatever the case of their name: the exact name first, then
// the one name of the folder that differs only in case; none or several
// leave the name as asked for.

#include "UI/core/base/FileCase.h"

#include "tests/support/DeskTestContext.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

TEST(findFileAnyCase, Table) {
    test::TempFolder folder;
    const std::string d = folder.path() + "/";
    for (const char* name : {"LineConfProfilePSD.scr", "b.txt", "B.TXT", "Twice.txt", "TWICE.txt", "Work"}) {
        test::writeBytes(d + name, "x");
    }
    struct Case {
        const char* name;
        std::string asked;
        std::string found;
    };
    const Case cases[] = {
        {"exact name", d + "LineConfProfilePSD.scr", d + "LineConfProfilePSD.scr"},
        {"lower-cased by the runner", d + "lineconfprofilepsd.scr", d + "LineConfProfilePSD.scr"},
        {"exact wins over a case match", d + "b.txt", d + "b.txt"},
        {"several case matches: none is the one", d + "twice.txt", d + "twice.txt"},
        {"no match: as asked", d + "missing.txt", d + "missing.txt"},
        {"a folder too", d + "work", d + "Work"},
        {"missing folder: as asked", d + "nowhere/b.txt", d + "nowhere/b.txt"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findFileAnyCase(c.asked), c.found);
    }
}

}  // namespace
}  // namespace qdesk
