// The demo box's MIB header file: written by quelbrin-boxsim, read by the
// workbench's own loader, and every object it names described by the link
// over the emulated USB box with the same MIB image, but for the few named
// past the memory layout, which the box answers by place only.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "Dll/MibLayout.h"
#include "UI/workbench/mib/MibHeader.h"
#include "sim/box/DemoImage.h"
#include "sim/box/DemoMibHeader.h"
#include "tests/dll_mib/MibTestSupport.h"
#include "tests/support/UsbLinkFixture.h"

extern char** environ;

namespace {

// Runs quelbrin-boxsim with --mib-header and stops it once it serves: the
// files are written before it listens.
bool writeHeaderWithTheProgram(const std::string& path, std::string& error) {
    const char* bin = std::getenv("QUELBRIN_BIN");
    std::string program = std::string(bin != nullptr ? bin : ".") + "/quelbrin-boxsim";
    std::string portArg = "--port", zero = "0", option = "--mib-header", file = path;
    char* argv[] = {program.data(), portArg.data(), zero.data(), option.data(), file.data(), nullptr};
    int fds[2];
    if (::pipe(fds) != 0) {
        error = "pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        error = "cannot start " + program;
        return false;
    }
    // The first line ("... port N") comes after the files; a closed pipe
    // means the program ended without serving.
    std::string line;
    char c = 0;
    while (line.find('\n') == std::string::npos && ::read(fds[0], &c, 1) == 1) {
        line += c;
    }
    ::close(fds[0]);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (line.find(" port ") == std::string::npos) {
        error = "quelbrin-boxsim did not serve: " + line;
        return false;
    }
    return true;
}

class DemoMibHeader : public usbtest::UsbLink {
protected:
    void SetUp() override {
        UsbLink::SetUp();
        qsim::loadDemoImage(model);
        auto knobs = backend->knobs();
        knobs.clockTime = false;
        backend->setKnobs(knobs);
    }
    void TearDown() override {
        QBAction(ACTION_MIB2, 0);
        UsbLink::TearDown();
        EXPECT_EQ(model.violations(), std::vector<std::string>{});
    }
};

TEST_F(DemoMibHeader, EveryObjectTheWrittenHeaderNamesIsDescribedByTheBox) {
    const std::string path = ::testing::TempDir() + "vdslmib3_" + std::to_string(::getpid()) + ".h";
    std::string error;
    ASSERT_TRUE(writeHeaderWithTheProgram(path, error)) << error;
    std::vector<qdesk::MibNode> nodes;
    ASSERT_NO_THROW(nodes = qdesk::Getnode(path));
    std::remove(path.c_str());

    // Groups by name, tables of each group, parameters of each table: the
    // cascade the workbench's pickers follow.
    std::map<std::string, int> groups;
    std::map<std::string, std::pair<int, int>> tables;  // name -> (group, table)
    std::map<std::pair<int, int>, std::vector<const qdesk::MibNode*>> params;
    for (const qdesk::MibNode& n : nodes) {
        if (n.Level == 1) {
            groups[n.Name] = n.Number;
        } else if (n.Level == 2) {
            ASSERT_TRUE(groups.count(n.Parent)) << n.Name;
            tables[n.Name] = {groups[n.Parent], n.Number};
        } else {
            ASSERT_EQ(n.Level, 3) << n.Name;
            ASSERT_TRUE(tables.count(n.Parent)) << n.Name;
            params[tables[n.Parent]].push_back(&n);
        }
    }
    EXPECT_EQ(groups.size(), 6u);

    connectAndStart();
    ASSERT_EQ(QBAction(ACTION_MIB2, 1), 1);
    int described = 0;
    int extras = 0;
    for (const auto& [name, at] : tables) {
        SCOPED_TRACE(name);
        const auto shape = qlink::mibTableShape(at.first, at.second);
        ASSERT_TRUE(shape.has_value());
        const auto& list = params[at];
        int answeredByPlace = 0;  // named past the memory layout: the box answers them by place only
        for (const qsim::DemoMibExtra& e : qsim::demoMibExtras()) {
            answeredByPlace += e.group == at.first && e.table == at.second ? 1 : 0;
        }
        ASSERT_EQ(static_cast<int>(list.size()), shape->params + answeredByPlace);
        for (const qdesk::MibNode* p : list) {
            EXPECT_EQ(p->IdxCount, shape->entries) << p->Name;
            if (p->Number > shape->params) {
                // The binding's parts copied in: clang 14 cannot capture a structured binding.
                const bool listed =
                    std::any_of(qsim::demoMibExtras().begin(), qsim::demoMibExtras().end(),
                                [&, group = at.first, table = at.second](const qsim::DemoMibExtra& e) {
                                    return e.group == group && e.table == table && e.param == p->Number;
                                });
                EXPECT_TRUE(listed) << p->Name;
                EXPECT_FALSE(qlink::locateMibObject(at.first, at.second, 1, p->Number).has_value()) << p->Name;
                ++extras;
                continue;
            }
            const auto where = qlink::locateMibObject(at.first, at.second, p->IdxCount, p->Number);
            ASSERT_TRUE(where.has_value()) << p->Name;
            const auto got = mibtest::descMib(1, at.first, at.second, p->IdxCount, p->Number);
            ASSERT_EQ(got.result, 1) << p->Name;
            EXPECT_NE(got.text.find(",Size=" + std::to_string(where->size)), std::string::npos) << got.text;
            ++described;
        }
    }
    EXPECT_GT(described, 600);
    EXPECT_EQ(extras, static_cast<int>(qsim::demoMibExtras().size()));

    // The firmware information objects carry the names the box fills them by.
    const auto& info = params[{2, 1}];
    ASSERT_GE(info.size(), 6u);
    EXPECT_EQ(info[0]->Name, "FwVersion");
    EXPECT_EQ(mibtest::readMib(1, 2, 1, 1, 1).text, "030102");
}

}  // namespace
