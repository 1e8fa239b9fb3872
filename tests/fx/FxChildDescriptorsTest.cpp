// The tester's raw socket stays in the desk: once the desk's binding has
// connected the emulated tester over a veth pair (real libQuelbrinFx.so,
// libFerroxAPI.so and libpcap), every descriptor the connect opened is
// close-on-exec, and a program started through either of the desk's
// launchers holds standard input, output and error and nothing else. Runs
// in a network namespace of its own (see NetnsVeth.h); needs root.

#include "UI/core/base/ProgramLauncher.h"
#include "UI/core/binding/QuelbrinFxLibrary.h"
#include "UI/core/tools/NumericTool.h"
#include "tests/fx/VethTester.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// Lists the shell's own descriptors as "<fd> <target>" lines. The glob's
// folder descriptor is closed again before the test, so it is left out.
constexpr char kListDescriptors[] =
    R"SH(for f in /proc/$$/fd/*; do [ -e "$f" ] && echo "${f##*/} $(readlink "$f")" >> "$QUELBRIN_FD_LIST"; done)SH";

using Descriptors = std::map<int, std::string>;  // fd -> what it is

Descriptors readList(const std::string& path) {
    Descriptors fds;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int fd = -1;
        std::string target;
        fields >> fd >> target;
        fds[fd] = target;
    }
    return fds;
}

std::set<int> numbers(const Descriptors& fds) {
    std::set<int> out;
    for (const auto& [fd, target] : fds) {
        out.insert(fd);
    }
    return out;
}

// The listing's own descriptor is left out: it is closed again at once, and
// the next one opened (the connect's capture, say) takes its number.
std::set<int> openNow() {
    std::set<int> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        ADD_FAILURE() << "cannot list /proc/self/fd";
        return fds;
    }
    const int own = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] != '.' && std::atoi(e->d_name) != own) {
            fds.insert(std::atoi(e->d_name));
        }
    }
    ::closedir(dir);
    return fds;
}

std::string describe(const Descriptors& fds) {
    std::string out;
    for (const auto& [fd, target] : fds) {
        out += std::to_string(fd) + " " + target + "; ";
    }
    return out;
}

const std::set<int> kStandardOnly = {0, 1, 2};

TEST(FxChildDescriptors, NoProgramTheDeskStartsHoldsTheTestersSocket) {
    if (!qtest::inVethNamespace()) {
        return;
    }
    const char* bin = std::getenv("QUELBRIN_BIN");
    ASSERT_NE(bin, nullptr);
    const std::string folder = std::filesystem::temp_directory_path() / ("fxfds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    fxtest::VethTester tester;
    ASSERT_TRUE(tester.serving());

    qdesk::QuelbrinFxLibrary fx(bin);
    const std::set<int> before = openNow();
    const qdesk::LinkResult connected = fx.FxAction(1, 1);
    ASSERT_TRUE(connected.reached()) << connected.detail;
    ASSERT_EQ(connected.value, 1) << "detect and connect over " << qtest::kVethHostIf;
    int opened = 0;
    for (const int fd : openNow()) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (before.count(fd) == 0 && flags >= 0) {
            ++opened;
            EXPECT_NE(flags & FD_CLOEXEC, 0) << "descriptor " << fd << " of the connect";
        }
    }
    EXPECT_GT(opened, 0) << "the connect opened the capture";

    {
        SCOPED_TRACE("program launcher");
        const std::string list = folder + "/launched.txt";
        ::setenv("QUELBRIN_FD_LIST", list.c_str(), 1);
        qdesk::PosixProgramLauncher launcher;
        const qdesk::LaunchResult r = launcher.start({"/bin/sh", {"-c", kListDescriptors}, folder, folder + "/out.txt"});
        ASSERT_TRUE(r.started) << r.error;
        ASSERT_EQ(launcher.waitForExit(r.processId, 10000).state, qdesk::ExitWait::Exited);
        const Descriptors fds = readList(list);
        EXPECT_EQ(numbers(fds), kStandardOnly) << describe(fds);
    }
    {
        SCOPED_TRACE("numeric tool");
        const std::string list = folder + "/tool.txt";
        ::setenv("QUELBRIN_FD_LIST", list.c_str(), 1);
        const std::string tool = folder + "/tool.sh";
        std::ofstream(tool) << "#!/bin/sh\n"
                            << kListDescriptors << "\n"
                            << R"SH(while IFS= read -r line; do
  case "$line" in "disp('QUELBRIN_READY "*) r=${line#"disp('"}; echo "${r%"')"}";; esac
done
)SH";
        ::chmod(tool.c_str(), 0755);
        qdesk::NumericToolSession session([&] { return tool; });
        ASSERT_TRUE(session.connect()) << session.lastError();
        ASSERT_TRUE(session.Execute("a=1")) << session.lastError();
        Descriptors fds = readList(list);
        std::erase_if(fds, [&](const auto& entry) { return entry.second == tool; });  // the shell reads its script
        EXPECT_EQ(numbers(fds), kStandardOnly) << describe(fds);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    const auto violations = tester.emulator.violations();
    EXPECT_TRUE(violations.empty()) << violations.front();
}

}  // namespace
