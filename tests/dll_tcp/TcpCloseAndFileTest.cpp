// Received files go into the file the local path names; a disconnect from a
// box that already closed says so; a connect made from that box's handler
// stays connected.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "TcpLinkFixture.h"

namespace tcptest {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const std::string& path, bool follow = true) {
    struct stat st {};
    const int r = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    return r == 0 ? st.st_mode : 0;
}

class TcpLocalFile : public TcpLink {
protected:
    void SetUp() override {
        TcpLink::SetUp();
        dir = tempPath("files");
        fs::remove_all(dir);
        fs::create_directory(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        TcpLink::TearDown();
    }
    std::string dir;
};

TEST_F(TcpLocalFile, ReceivedFileGoesIntoTheFileThePathNames) {
    const std::string data = "firmware image, version 7\n";
    model.setFile("fw.bin", std::vector<std::uint8_t>(data.begin(), data.end()));
    struct Case {
        const char* name;
        bool needsRoot;
        // Makes what the local path names; returns the path to give ReadRemoteFile.
        std::function<std::string(const std::string& dir)> make;
        // Checks what is there afterwards.
        std::function<void(const std::string& dir)> check;
    };
    const Case cases[] = {
        {"a symlink: the file it points to gets the data, the link stays", false,
         [](const std::string& d) {
             spit(d + "/real", "old contents");
             fs::create_symlink(d + "/real", d + "/link");
             return d + "/link";
         },
         [&](const std::string& d) {
             EXPECT_EQ(slurp(d + "/real"), data);
             EXPECT_TRUE(S_ISLNK(modeOf(d + "/link", false)));
         }},
        {"a hard link: the other name sees the data", false,
         [](const std::string& d) {
             spit(d + "/one", "old contents");
             fs::create_hard_link(d + "/one", d + "/two");
             return d + "/two";
         },
         [&](const std::string& d) {
             EXPECT_EQ(slurp(d + "/one"), data);
             EXPECT_EQ(fs::hard_link_count(d + "/one"), 2u);
         }},
        {"a 0600 file keeps its mode", false,
         [](const std::string& d) {
             spit(d + "/private", "a much longer old content than the new one, which must go");
             ::chmod((d + "/private").c_str(), 0600);
             return d + "/private";
         },
         [&](const std::string& d) {
             EXPECT_EQ(slurp(d + "/private"), data);
             EXPECT_EQ(modeOf(d + "/private") & 07777, 0600u);
         }},
        {"a new file is made", false, [](const std::string& d) { return d + "/new"; },
         [&](const std::string& d) { EXPECT_EQ(slurp(d + "/new"), data); }},
        {"a device node stays a node", true,
         [](const std::string& d) {
             // The same device as /dev/null: it takes the bytes and keeps nothing.
             EXPECT_EQ(::mknod((d + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
             return d + "/null";
         },
         [&](const std::string& d) { EXPECT_TRUE(S_ISCHR(modeOf(d + "/null"))); }},
    };
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            std::printf("skipped without root: %s\n", c.name);
            continue;
        }
        fs::remove_all(dir);
        fs::create_directory(dir);
        const std::string path = c.make(dir);
        const bool existed = fs::exists(fs::symlink_status(path));
        const auto before = std::distance(fs::directory_iterator(dir), fs::directory_iterator{});
        EXPECT_EQ(ReadRemoteFile(path.c_str(), "fw.bin"), 1);
        c.check(dir);
        // Nothing else was left in the folder.
        const auto after = std::distance(fs::directory_iterator(dir), fs::directory_iterator{});
        EXPECT_EQ(after, before + (existed ? 0 : 1));
    }
    // A path whose open for writing fails gets nothing and gives 0.
    spit(dir + "/file", "x");
    EXPECT_EQ(ReadRemoteFile((dir + "/file/below").c_str(), "fw.bin"), 0);
    EXPECT_EQ(read(1, "0", 0x40), "000000");  // still in step
    EXPECT_TRUE(boxes().empty());
}

// The box drops the connection, and the disconnect that follows finds it gone.
void dropTheConnection(qsim::TcpBoxServer& server, const std::function<std::string()>& read) {
    qsim::TcpBoxKnobs k;
    k.closeAtRequest = 1;  // the first request of the connection meets a close
    server.setKnobs(k);
    EXPECT_EQ(read(), "fail");
    server.setKnobs({});
}

TEST_F(TcpLink, DisconnectFromABoxThatAlreadyClosedShowsItAndReturns0) {
    connect();
    model.write(1, 0x40, 0x5, 0x050505);
    dropTheConnection(server, [&] { return read(1, "5", 0x40); });
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Server closed connection\n");
    EXPECT_EQ(boxes()[0].caption, "Socket Error");
    EXPECT_EQ(boxes()[0].icon, qplat::MessageIcon::Warning);
    // The socket went anyway: the next connect and read work.
    connect();
    EXPECT_EQ(read(1, "5", 0x40), "050505");
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(TcpLink, ConnectFromTheDisconnectsBoxStaysConnected) {
    connect();
    model.write(1, 0x40, 0x6, 0x060606);
    dropTheConnection(server, [&] { return read(1, "6", 0x40); });
    int innerConnect = -1;
    whileBoxShown([&](const std::string& text) {
        if (text == "Server closed connection\n") {
            innerConnect = QBAction(ACTION_INIT, 30);
        }
    });
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 0);
    EXPECT_EQ(innerConnect, 1);
    // The outer disconnect did not tear the new link down.
    EXPECT_EQ(read(1, "6", 0x40), "060606");
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_EQ(boxes().size(), 1u);
}

}  // namespace
}  // namespace tcptest
