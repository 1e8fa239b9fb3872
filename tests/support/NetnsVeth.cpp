/*
 * Moves a test into a fresh network and mount namespace by re-running the test program under
 * unshare, with only this test selected and an environment flag set, and then builds the veth pair
 * there. The outer run checks for root and namespace rights first and turns the child's exit code
 * 77 into a skip; the child ends with that code on every setup failure.
 */
#include "tests/support/NetnsVeth.h"

#include "tests/support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace qtest {
namespace {

// Its presence in the environment, not its value, marks the child run.
constexpr char kChildFlag[] = "QUELBRIN_NETNS_CHILD";
// The child cannot skip the outer test itself, so it exits with this code.
constexpr int kSkipCode = 77;

[[noreturn]] void skipChild(const char* what) {
    std::fprintf(stderr, "cannot %s: %s\n", what, std::strerror(errno));
    // _Exit ends the child at once, running no exit handlers or destructors, so only the code
    // reaches the outer run.
    std::_Exit(kSkipCode);
}

}  // namespace

bool inNetnsChild() {
    return std::getenv(kChildFlag) != nullptr;
}

void rerunInNetns() {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to create a network namespace and a veth pair";
    }
    // A trial run of true tells a refused unshare apart from a child whose test fails.
    if (runProgram({"unshare", "--net", "--mount", "--propagation", "private", "true"}) != 0) {
        GTEST_SKIP() << "creating a network namespace is not permitted here (unshare --net failed)";
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The filter makes the child run only this test, by suite and name.
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    // The path must be resolved here: inside unshare, /proc/self/exe is unshare itself.
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    ASSERT_FALSE(ec) << "cannot find this test program: " << ec.message();
    const int rc = runProgram({"unshare", "--net", "--mount", "--propagation", "private", "--", self, filter},
                              {std::string(kChildFlag) + "=1"});
    if (rc == kSkipCode) {
        GTEST_SKIP() << "a veth pair cannot be made in the new namespace (see the child's output)";
    }
    EXPECT_EQ(rc, 0) << "the run inside the namespace failed (see its output above)";
}

void buildVethLinks(const std::vector<std::vector<std::string>>& extraLinkCommands) {
    // The new namespace's sysfs goes over /sys; the private propagation keeps that mount from the
    // host, and the alias is then set on this namespace's links.
    if (mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0) {
        skipChild("mount sysfs");
    }
    std::vector<std::vector<std::string>> commands = {
        {"ip", "link", "add", kVethHostIf, "type", "veth", "peer", "name", kVethTesterIf},
        {"ip", "link", "set", kVethHostIf, "alias", kVethHostAlias},
        {"ip", "link", "set", kVethHostIf, "up"},
        {"ip", "link", "set", kVethTesterIf, "up"},
    };
    commands.insert(commands.end(), extraLinkCommands.begin(), extraLinkCommands.end());
    for (const auto& c : commands) {
        if (runProgram(c) != 0) {
            skipChild("set up the links");
        }
    }
}

bool inVethNamespace(const std::vector<std::vector<std::string>>& extraLinkCommands) {
    if (!inNetnsChild()) {
        rerunInNetns();
        return false;
    }
    buildVethLinks(extraLinkCommands);
    return true;
}

}  // namespace qtest
