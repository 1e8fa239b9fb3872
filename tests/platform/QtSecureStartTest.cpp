// A program started with raised privilege (simulated here: the secure-exec
// flag is the check's argument) loads no code its user names: Qt's
// code-loading variables and options are dropped, and plugins come from
// Qt's installed folder alone. Without the flag nothing changes.

#include "platform/qt/QtSecureStart.h"
#include "tests/support/ScopedEnv.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// These variables point Qt, GTK or the GL loaders at folders to load code from. Each one is set to
// a path, and a secure start must unset every one.
const Strings kLoadingVariables = {"QT_PLUGIN_PATH",         "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_PLATFORMTHEME",
                                   "QT_QPA_GENERIC_PLUGINS", "QT_STYLE_OVERRIDE",           "GTK_MODULES",
                                   "GTK_PATH",               "LIBGL_DRIVERS_PATH",          "__EGL_VENDOR_LIBRARY_DIRS"};

// An argument vector the check may shorten in place.
struct Args {
    // argv points into these strings' own buffers, so text is filled once in the constructor and
    // is not changed after that.
    std::vector<std::string> text;
    std::vector<char*> argv;
    int argc = 0;
    explicit Args(Strings words) : text(std::move(words)) {
        for (auto& w : text) {
            argv.push_back(w.data());
        }
        argc = static_cast<int>(argv.size());
        // A trailing null, as a real argv has. argc does not count it.
        argv.push_back(nullptr);
    }
    // Only the first argc entries, since the check shortens argc in place and leaves stale
    // pointers beyond it.
    Strings now() const { return Strings(argv.begin(), argv.begin() + argc); }
};

// Five Qt options, one of them in the joined form (--style=evil), mixed with one ordinary
// argument. An option and its value go together, so only the program name and groups.txt remain.
const Strings kHostileArgs = {"QuelbrinDesk",  "-platformpluginpath", "/tmp/evil", "--style=evil", "-plugin",
                              "evil",          "groups.txt",          "-platform", "vnc:port=5900",
                              "-platformtheme", "evil"};

// True when the variable exists at all, even with an empty value.
bool set(const char* name) { return std::getenv(name) != nullptr; }

TEST(QtSecureStart, AtSecureExecQtLoadsNothingTheUserNames) {
    // Held by pointer so every ScopedEnv stays alive until the test ends.
    std::vector<std::unique_ptr<qtest::ScopedEnv>> env;
    for (const auto& name : kLoadingVariables) {
        env.push_back(std::make_unique<qtest::ScopedEnv>(name.c_str(), "/tmp/evil"));
    }
    const struct {
        const char* platform;
        bool kept;
    } platforms[] = {{"offscreen", true}, {"xcb", true}, {"wayland", true}, {"vnc:port=5900", false},
                     {"/tmp/evil/libqevil.so", false}, {"xcb:evil", false}};
    for (const auto& p : platforms) {
        SCOPED_TRACE(p.platform);
        // Set again each round, because the previous round's check unset them.
        for (const auto& name : kLoadingVariables) {
            ::setenv(name.c_str(), "/tmp/evil", 1);
        }
        const qtest::ScopedEnv platform("QT_QPA_PLATFORM", p.platform);
        Args args(kHostileArgs);
        const Strings dropped = qplat::secureQtStart(true, args.argc, args.argv.data());
        for (const auto& name : kLoadingVariables) {
            EXPECT_FALSE(set(name.c_str())) << name;
        }
        EXPECT_EQ(set("QT_QPA_PLATFORM"), p.kept);
        EXPECT_EQ(args.now(), (Strings{"QuelbrinDesk", "groups.txt"}));
        // The shortened vector is still null-terminated at its new argc.
        EXPECT_EQ(args.argv[static_cast<std::size_t>(args.argc)], nullptr);
        // Worked count: the nine variables plus the five options give 14 entries when the platform
        // is kept, and 15 when QT_QPA_PLATFORM is dropped as well.
        EXPECT_EQ(dropped.size(), kLoadingVariables.size() + (p.kept ? 0 : 1) + 5);
    }
    // After a secure start, Qt searches only its installed plugin folder.
    const QStringList installed{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    EXPECT_EQ(QCoreApplication::libraryPaths(), installed);
    // Qt adds the program's folder when the application starts; later
    // searches leave it out again.
    int argc = 1;
    char name[] = "QuelbrinDesk";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // Called after the application is constructed, because construction is what adds the program's
    // folder back.
    qplat::keepInstalledPluginsOnly(true);
    EXPECT_EQ(QCoreApplication::libraryPaths(), installed);
}

TEST(QtSecureStart, AnOrdinaryStartKeepsEverything) {
    const qtest::ScopedEnv pluginPath("QT_PLUGIN_PATH", "/opt/plugins");
    const qtest::ScopedEnv platform("QT_QPA_PLATFORM", "vnc:port=5900");
    Args args(kHostileArgs);
    // With the flag off, the check drops nothing and returns an empty list.
    EXPECT_TRUE(qplat::secureQtStart(false, args.argc, args.argv.data()).empty());
    EXPECT_EQ(args.now(), kHostileArgs);
    EXPECT_STREQ(std::getenv("QT_PLUGIN_PATH"), "/opt/plugins");
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "vnc:port=5900");
}

// A program folder as root installs it, which each case then changes.
class InstalledFolder {
public:
    // Both folders come from mkdtemp. The installation is 0755 with a 0755 program and 0644 files,
    // which is the baseline that gives no reason when root makes it. m_outside lies beside it as a
    // target for links.
    InstalledFolder() : m_path(tempFolder()), m_outside(tempFolder()) {
        ::chmod(m_path.c_str(), 0755);
        file("QuelbrinDesk", 0755);
        file("libQuelbrinLink.so", 0644);
        std::filesystem::create_directory(m_path + "/work");
        file("work/SCStatusSegmentSnr.scr", 0644);
    }
    ~InstalledFolder() {
        std::filesystem::remove_all(m_path);
        std::filesystem::remove_all(m_outside);
    }
    InstalledFolder(const InstalledFolder&) = delete;
    InstalledFolder& operator=(const InstalledFolder&) = delete;

    // An empty name gives the folder itself.
    std::string path(const std::string& name = {}) const { return name.empty() ? m_path : m_path + "/" + name; }
    void file(const std::string& name, mode_t mode) const {
        // The temporary stream is closed by the end of this statement, so chmod sets the mode of a
        // file already written.
        std::ofstream(path(name)) << "code";
        ::chmod(path(name).c_str(), mode);
    }

    // A folder beside the installation, for what links lead to.
    const std::string& outside() const { return m_outside; }

private:
    static std::string tempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "installed-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, which is why it gets the string's own buffer. It
        // throws on failure so no case runs on a folder that was never made.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        return pattern;
    }

    std::string m_path;
    std::string m_outside;
};

// An account other than root, used as the owner of files that are not root's.
constexpr uid_t kSomeoneElse = 65534;

TEST(QtSecureStart, RaisedRightsNeedAFolderRootAloneMayChange) {
    if (::geteuid() != 0) {
        // A folder of the test's own user is never one root alone may change.
        InstalledFolder folder;
        EXPECT_FALSE(qplat::pathReasonsOthersMayChange(folder.path()).empty());
        GTEST_SKIP() << "the cases need root to make root's and others' files";
    }
    const struct {
        const char* what;
        std::function<void(const InstalledFolder&)> change;
        const char* why;  // what the reason says, "" for none
    } cases[] = {
        {"as installed", [](const InstalledFolder&) {}, ""},
        {"the program group-writable", [](const InstalledFolder& f) { ::chmod(f.path("QuelbrinDesk").c_str(), 0775); },
         "writable by others"},
        {"the folder writable by all, sticky",
         [](const InstalledFolder& f) { ::chmod(f.path().c_str(), 01777); }, "writable by others"},
        {"a library left by someone",
         [](const InstalledFolder& f) {
             f.file("libpcap.so.0.8", 0644);
             // The file lies in the folder but belongs to another account, so its owner alone
             // makes it a reason.
             EXPECT_EQ(::chown(f.path("libpcap.so.0.8").c_str(), kSomeoneElse, kSomeoneElse), 0);
         },
         "is not root's"},
        {"a Qt plugin folder of someone's",
         [](const InstalledFolder& f) {
             std::filesystem::create_directory(f.path("platformthemes"));
             // A file in a subfolder that anyone may write must be found too, so the check looks
             // below the top folder.
             f.file("platformthemes/libevil.so", 0666);
         },
         "writable by others"},
        {"a link to someone's file",
         [](const InstalledFolder& f) {
             const std::string theirs = f.outside() + "/theirs.so";
             std::ofstream(theirs) << "code";
             EXPECT_EQ(::chown(theirs.c_str(), kSomeoneElse, kSomeoneElse), 0);
             // The link itself is root's, but the file it leads to is not, so the check goes by
             // what the link leads to.
             EXPECT_EQ(::symlink(theirs.c_str(), f.path("libFerroxAPI.so").c_str()), 0);
         },
         "is not root's"},
        {"a link to a folder of root's, not walked",
         [](const InstalledFolder& f) { EXPECT_EQ(::symlink("/", f.path("root").c_str()), 0); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledFolder folder;
        c.change(folder);
        const std::string why = qplat::joinReasons(qplat::pathReasonsOthersMayChange(folder.path()));
        if (std::string(c.why).empty()) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
        // The program file alone counts with its folder.
        EXPECT_EQ(qplat::pathReasonsOthersMayChange(folder.path("QuelbrinDesk")).empty(),
                  std::string(c.what) != "the program group-writable" &&
                      std::string(c.what) != "the folder writable by all, sticky");
    }
    // A path that does not exist gives a reason rather than an empty list.
    EXPECT_FALSE(qplat::pathReasonsOthersMayChange("/nonexistent/QuelbrinDesk").empty());
}

TEST(QtSecureStart, TheKernelFlagIsOffForAnOrdinaryTestRun) {
    // Without a raised start, the kernel's secure-exec flag must read as off.
    EXPECT_FALSE(qplat::startedSecureExec());
}

}  // namespace
