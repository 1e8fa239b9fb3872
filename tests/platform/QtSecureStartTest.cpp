// A program started with raised privilege (simulated here: the secure-exec
// flag is the check's argument) loads no code its user names: Qt's
// code-loading variables and options are dropped, and plugins come from
// Qt's installed folder alone. Without the flag nothing changes.

#include "platform/qt/QtSecureStart.h"
#include "tests/support/ScopedEnv.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

const Strings kLoadingVariables = {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_PLATFORMTHEME",
                                   "QT_QPA_GENERIC_PLUGINS", "QT_STYLE_OVERRIDE"};

// An argument vector the check may shorten in place.
struct Args {
    std::vector<std::string> text;
    std::vector<char*> argv;
    int argc = 0;
    explicit Args(Strings words) : text(std::move(words)) {
        for (auto& w : text) {
            argv.push_back(w.data());
        }
        argc = static_cast<int>(argv.size());
        argv.push_back(nullptr);
    }
    Strings now() const { return Strings(argv.begin(), argv.begin() + argc); }
};

const Strings kHostileArgs = {"QuelbrinDesk",  "-platformpluginpath", "/tmp/evil", "--style=evil", "-plugin",
                              "evil",          "groups.txt",          "-platform", "vnc:port=5900",
                              "-platformtheme", "evil"};

bool set(const char* name) { return std::getenv(name) != nullptr; }

TEST(QtSecureStart, AtSecureExecQtLoadsNothingTheUserNames) {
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
        EXPECT_EQ(args.argv[static_cast<std::size_t>(args.argc)], nullptr);
        EXPECT_EQ(dropped.size(), kLoadingVariables.size() + (p.kept ? 0 : 1) + 5);
    }
    const QStringList installed{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    EXPECT_EQ(QCoreApplication::libraryPaths(), installed);
    // Qt adds the program's folder when the application starts; later
    // searches leave it out again.
    int argc = 1;
    char name[] = "QuelbrinDesk";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    qplat::keepInstalledPluginsOnly(true);
    EXPECT_EQ(QCoreApplication::libraryPaths(), installed);
}

TEST(QtSecureStart, AnOrdinaryStartKeepsEverything) {
    const qtest::ScopedEnv pluginPath("QT_PLUGIN_PATH", "/opt/plugins");
    const qtest::ScopedEnv platform("QT_QPA_PLATFORM", "vnc:port=5900");
    Args args(kHostileArgs);
    EXPECT_TRUE(qplat::secureQtStart(false, args.argc, args.argv.data()).empty());
    EXPECT_EQ(args.now(), kHostileArgs);
    EXPECT_STREQ(std::getenv("QT_PLUGIN_PATH"), "/opt/plugins");
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "vnc:port=5900");
}

TEST(QtSecureStart, TheKernelFlagIsOffForAnOrdinaryTestRun) {
    EXPECT_FALSE(qplat::startedSecureExec());
}

}  // namespace
