// Windows-style paths from settings and scripts to Linux paths.

#include "UI/core/base/PathMapper.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

TEST(PathMapper, Table) {
    PathMapper m;
    m.setDefaultRoot("/");
    m.setDriveRoot('d', "/srv/lab/d/");
    struct Case {
        const char* name;
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"drive to common root", "c:\\log\\test", "/log/test"},
        {"upper-case drive", "C:\\labtools\\globalsg_ot.lst", "/labtools/globalsg_ot.lst"},
        {"drive with its own root", "D:\\maps\\a.lst", "/srv/lab/d/maps/a.lst"},
        {"lower-case drive with its own root", "d:\\x", "/srv/lab/d/x"},
        {"drive alone", "C:", "/"},
        {"drive and backslash", "d:\\", "/srv/lab/d"},
        {"drive-relative", "c:work\\a.txt", "/work/a.txt"},
        {"relative with backslashes", "work\\plot.dat", "work/plot.dat"},
        {"UNC", "\\\\server\\share\\f", "//server/share/f"},
        {"Linux path unchanged", "/home/lab/QuelbrinUI.ini", "/home/lab/QuelbrinUI.ini"},
        {"trailing backslash", "c:\\log\\", "/log/"},
        {"mixed slashes", "c:/log\\x", "/log/x"},
        {"not a drive", "1:\\x", "1:/x"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m.toLocal(c.input), c.expected);
    }
}

// ScopedEnv sets HOME for this test only; with no common root set, the home folder stands for it.
TEST(PathMapper, CommonRootIsConfigurable) {
    const qtest::ScopedEnv home("HOME", "/home/lab");
    PathMapper m;
    EXPECT_EQ(m.toLocal("c:\\log\\test"), "/home/lab/log/test") << "the home folder unless set";
    m.setDefaultRoot("/srv/drives/");
    EXPECT_EQ(m.toLocal("c:\\log\\test"), "/srv/drives/log/test");
    // Only letters name a drive, so a digit is refused.
    EXPECT_FALSE(m.setDriveRoot('1', "/x"));
    // reset drops the set root and goes back to the home folder.
    m.reset();
    EXPECT_EQ(m.toLocal("c:\\log\\test"), "/home/lab/log/test");
    m.setDefaultRoot("/");
    EXPECT_EQ(m.toLocal("c:\\log\\test"), "/log/test");
    // An empty root counts as unset, so the home folder is reported.
    m.setDefaultRoot("");
    EXPECT_EQ(m.defaultRoot(), "/home/lab");
}

}  // namespace
}  // namespace qdesk
