// The tester's raw-socket right as the installed program holds it: kept
// only under folders root alone may change, with every reason named, and
// effective only while a RaisedNetRaw lives. The capability cases run in a
// child process that lowers its own rights as the program does at start.

#include "platform/RaisedRights.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

constexpr uid_t kSomeoneElse = 65534;

// The calling thread's effective set, as the kernel shows it.
std::string effectiveCapabilities() {
    std::ifstream in("/proc/thread-self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("CapEff:\t", 0) == 0) {
            return line.substr(8);
        }
    }
    return "?";
}

bool rawSocketOpens() {
    const int fd = ::socket(AF_PACKET, SOCK_RAW, 0);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// Runs body in a child process; its exit status (0 for success).
template <class Body>
int inChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(RaisedRights, TheRawSocketRightIsEffectiveOnlyWhileRaised) {
    if (!rawSocketOpens()) {
        GTEST_SKIP() << "needs the raw-socket right (CI runs as root)";
    }
    // Each step that goes wrong gives its own exit status.
    const int result = inChild([] {
        if (!qplat::keepNetRawPermittedOnly()) {
            return 1;
        }
        if (effectiveCapabilities() != "0000000000000000" || rawSocketOpens()) {
            return 2;  // at rest the right is not effective
        }
        {
            const qplat::RaisedNetRaw raised;
            if (!raised.raised() || effectiveCapabilities() != "0000000000002000" || !rawSocketOpens()) {
                return 3;
            }
        }
        if (effectiveCapabilities() != "0000000000000000" || rawSocketOpens()) {
            return 4;  // lowered again
        }
        // Once every right is gone, nothing can raise it.
        if (!qplat::dropAllCapabilities()) {
            return 5;
        }
        const qplat::RaisedNetRaw none;
        return none.raised() || rawSocketOpens() ? 6 : 0;
    });
    EXPECT_EQ(result, 0);
    // Where the right is effective already (root), a raise changes nothing.
    {
        const qplat::RaisedNetRaw raised;
        EXPECT_FALSE(raised.raised());
    }
    EXPECT_TRUE(rawSocketOpens());
}

TEST(RaisedRights, EveryVariableThatLoadsCodeIsCleared) {
    const Strings mustBeListed = {"QT_PLUGIN_PATH",
                                  "GTK_MODULES",
                                  "GTK_PATH",
                                  "LIBGL_DRIVERS_PATH",
                                  "GIO_EXTRA_MODULES",
                                  "__EGL_VENDOR_LIBRARY_DIRS",
                                  "__EGL_VENDOR_LIBRARY_FILENAMES",
                                  "VK_ICD_FILENAMES",
                                  "MESA_LOADER_DRIVER_OVERRIDE",
                                  "GBM_BACKEND",
                                  "GALLIUM_DRIVER"};
    std::vector<std::unique_ptr<qtest::ScopedEnv>> env;
    for (const auto& name : mustBeListed) {
        env.push_back(std::make_unique<qtest::ScopedEnv>(name.c_str(), "/tmp/evil"));
    }
    const qtest::ScopedEnv kept("HOME", "/home/lab");
    const Strings cleared = qplat::clearCodeLoadingVariables();
    for (const auto& name : mustBeListed) {
        EXPECT_EQ(std::getenv(name.c_str()), nullptr) << name;
        EXPECT_NE(std::find(cleared.begin(), cleared.end(), name), cleared.end()) << name;
    }
    EXPECT_STREQ(std::getenv("HOME"), "/home/lab");
}

TEST(RaisedRights, TheMessageNamesAHandfulThenCountsTheRest) {
    const struct {
        Strings reasons;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{"a"}, "a"},
        {{"a", "b", "c", "d", "e"}, "a; b; c; d; e"},
        {{"a", "b", "c", "d", "e", "f", "g"}, "a; b; c; d; e and 2 more"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qplat::joinReasons(c.reasons), c.text);
    }
}

// An installation at <base>/srv/bench/quelbrin, made as root would, whose
// folders each case then changes.
class InstalledTree {
public:
    InstalledTree() {
        std::string pattern = (fs::temp_directory_path() / "tree-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_base = pattern;
        fs::create_directories(install());
        for (const std::string& f : {m_base, m_base + "/srv", bench(), install()}) {
            ::chmod(f.c_str(), 0755);
        }
        file("QuelbrinDesk");
        file("libQuelbrinLink.so");
    }
    ~InstalledTree() { fs::remove_all(m_base); }
    InstalledTree(const InstalledTree&) = delete;
    InstalledTree& operator=(const InstalledTree&) = delete;

    std::string bench() const { return m_base + "/srv/bench"; }
    std::string install() const { return bench() + "/quelbrin"; }
    void file(const std::string& name) const {
        std::ofstream(install() + "/" + name) << "code";
        ::chmod((install() + "/" + name).c_str(), 0644);
    }
    // The reasons that concern this tree: the folders above it are the
    // test machine's own.
    Strings reasonsInside(const Strings& all) const {
        Strings inside;
        for (const auto& r : all) {
            if (r.rfind(m_base, 0) == 0) {
                inside.push_back(r);
            }
        }
        return inside;
    }

private:
    std::string m_base;
};

TEST(RaisedRights, EveryFolderAboveTheInstallationMustBeRootsAlone) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the cases need root to hand folders to others";
    }
    const struct {
        const char* what;
        void (*change)(const InstalledTree&);
        Strings reasons;  // the folders of the tree named, in the order found
    } cases[] = {
        {"all root's", [](const InstalledTree&) {}, {}},
        {"under a folder a user owns",
         [](const InstalledTree& t) { EXPECT_EQ(::chown(t.bench().c_str(), kSomeoneElse, kSomeoneElse), 0); },
         {"/srv/bench is not root's"}},
        {"under a folder everyone may write, sticky",
         [](const InstalledTree& t) { ::chmod(t.bench().c_str(), 01777); },
         {"/srv/bench is writable by others than root"}},
        {"two folders up, each its own reason",
         [](const InstalledTree& t) {
             ::chmod(t.bench().c_str(), 0775);
             EXPECT_EQ(::chown((t.bench() + "/..").c_str(), kSomeoneElse, kSomeoneElse), 0);
         },
         {"/srv/bench is writable by others than root", "/srv is not root's"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const InstalledTree tree;
        c.change(tree);
        const Strings found = tree.reasonsInside(qplat::foldersAboveOthersMayChange(tree.install()));
        ASSERT_EQ(found.size(), c.reasons.size()) << qplat::joinReasons(found);
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NE(found[i].find(c.reasons[i]), std::string::npos) << found[i];
        }
    }
}

TEST(RaisedRights, EveryFileOthersMayChangeIsNamed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the cases need root to hand files to others";
    }
    const InstalledTree tree;
    for (const std::string name : {"QuelbrinUI.ini", "libFerroxAPI.so", "group.txt", "old.log"}) {
        tree.file(name);
        EXPECT_EQ(::chown((tree.install() + "/" + name).c_str(), kSomeoneElse, kSomeoneElse), 0);
    }
    ::chmod((tree.install() + "/libQuelbrinLink.so").c_str(), 0666);
    const Strings found = qplat::pathReasonsOthersMayChange(tree.install());
    EXPECT_EQ(found.size(), 5u) << qplat::joinReasons(found);
    // The program, its folder and the folders above, all at once.
    qplat::ProgramFolder folder;
    folder.program = tree.install() + "/QuelbrinDesk";
    folder.path = tree.install();
    folder.fd = ::open(folder.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(::chown(tree.bench().c_str(), kSomeoneElse, kSomeoneElse), 0);
    const Strings all = tree.reasonsInside(qplat::rightsDropReasons(folder));
    // This QuelbrinDesk is not the program that runs (the test is), which
    // counts too: the right belongs to the file the kernel started.
    EXPECT_EQ(all.size(), 7u) << qplat::joinReasons(all);
    EXPECT_NE(qplat::joinReasons(all).find(" and 2 more"), std::string::npos);
    // By path, whatever order the folder lists its files in: the folder
    // above first, then what lies in it.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end())) << qplat::joinReasons(all);
    EXPECT_NE(all.front().find("/srv/bench is not root's"), std::string::npos) << all.front();
    ::close(folder.fd);
}

TEST(RaisedRights, TheRightStaysOnlyOnAProgramItsGroupAloneMayRun) {
    const struct {
        mode_t mode;
        bool othersMayRun;
    } cases[] = {
        {0750, false}, {0700, false}, {0754, false},  // read by others, run by none of them
        {0755, true},  {0751, true},  {0711, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const InstalledTree tree;
        qplat::ProgramFolder folder;
        folder.program = tree.install() + "/QuelbrinDesk";
        folder.path = tree.install();
        ASSERT_EQ(::chmod(folder.program.c_str(), c.mode), 0);
        const Strings all = qplat::rightsDropReasons(folder);
        const auto said = std::find_if(all.begin(), all.end(), [&](const std::string& r) {
            return r.rfind(folder.program + " may be run by everyone", 0) == 0;
        });
        if (!c.othersMayRun) {
            EXPECT_EQ(said, all.end()) << *said;
            continue;
        }
        ASSERT_NE(said, all.end()) << qplat::joinReasons(all);
        EXPECT_EQ(*said, folder.program + " may be run by everyone (chmod o-x " + folder.program + ")");
    }
}

TEST(RaisedRights, AGroupThatHoldsEveryUserIsEveryones) {
    using Accounts = std::vector<qplat::Account>;
    // The system's own accounts (below 1000) and nobody are no one's.
    const Accounts system = {{0, 0}, {1, 1}, {33, 33}, {65534, 65534}};
    const auto with = [&system](Accounts people) {
        people.insert(people.end(), system.begin(), system.end());
        return people;
    };
    const struct {
        const char* what;
        gid_t gid;
        const char* name;
        Accounts accounts;
        bool everyones;
    } cases[] = {
        {"a tester group of its own", 1500, "quelbrin-tester", with({{1000, 1000}, {1001, 1001}}), false},
        {"the group the system keeps for all users", 100, "users", with({{1000, 1000}}), true},
        {"a primary group every person shares", 1500, "staff", with({{1000, 1500}, {1001, 1500}}), true},
        {"a primary group most people share", 1500, "staff", with({{1000, 1500}, {1001, 1001}}), false},
        {"one person's own group", 1000, "alice", with({{1000, 1000}}), false},
        {"no person at all", 1500, "staff", system, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qplat::groupHoldsEveryone(c.gid, c.name, c.accounts), c.everyones) << c.what;
    }
}

}  // namespace
