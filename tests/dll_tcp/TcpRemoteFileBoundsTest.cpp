// Remote files at their bounds: WriteRemoteFile takes only a regular local
// file within the size bound and sends nothing otherwise, without ever
// blocking on the local side; ReadRemoteFile on a disk without room for the
// new content leaves the old file whole.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

#include "TcpLinkFixture.h"

namespace tcptest {
namespace {

// Runs `call` on a thread of its own and gives its result; a call still
// running at the deadline is stuck for good, so the process ends.
int resultInTime(const std::function<int()>& call) {
    std::packaged_task<int()> task(call);
    auto done = task.get_future();
    std::thread t(std::move(task));
    if (done.wait_for(std::chrono::milliseconds(kWaitMs)) != std::future_status::ready) {
        std::fprintf(stderr, "the remote file call did not return\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    t.join();
    return done.get();
}

TEST_F(TcpLink, WriteRemoteFileTakesOnlyARegularFileWithinTheBoundAndSendsNothingElse) {
    timing().remoteFileMaxBytes = 1000;
    connect();
    const std::string fifo = tempPath("fifo");
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = tempPath("big");
    spit(big, std::string(1001, 'b'));
    const std::string atBound = tempPath("at_bound");
    spit(atBound, std::string(1000, 'a'));
    const std::string dir = tempPath("dir");
    ::mkdir(dir.c_str(), 0700);
    const struct {
        const char* name;
        std::string path;
        int expected;
    } cases[] = {
        {"a FIFO nobody writes to", fifo, 0},
        {"a device that never ends", "/dev/zero", 0},
        {"a folder", dir, 0},
        {"a file past the bound", big, 0},
        {"a file at the bound", atBound, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = server.stats().requests;
        EXPECT_EQ(resultInTime([&] { return WriteRemoteFile(c.path.c_str(), "up.bin"); }), c.expected);
        EXPECT_EQ(server.stats().requests - before, c.expected);  // nothing sent for a refused file
    }
    // The box stores the file once it has read the transfer's last two bytes,
    // which it does not answer: the call may return first.
    qtest::waitUntil([&] { return model.file("up.bin").has_value(); });
    EXPECT_EQ(model.file("up.bin").value_or(std::vector<std::uint8_t>{}).size(), 1000u);
    for (const std::string& p : {fifo, big, atBound}) {
        std::remove(p.c_str());
    }
    ::rmdir(dir.c_str());
    EXPECT_TRUE(boxes().empty());
}

// A small file system of the test's own, mounted where the test says (the
// test runs as root, as CI does); skipped where it cannot be mounted.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& base) {
        std::string pattern = base + "XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        m_dir = pattern;
        m_mounted = ::mount("tmpfs", m_dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
    }
    ~SmallDisk() {
        if (m_mounted) {
            ::umount2(m_dir.c_str(), MNT_DETACH);
        }
        if (!m_dir.empty()) {
            ::rmdir(m_dir.c_str());
        }
    }
    bool mounted() const { return m_mounted; }
    std::string path(const std::string& name) const { return m_dir + "/" + name; }

    // Fills what is left with one file, up to the last byte that fits.
    bool fill(const std::string& name) {
        FILE* f = std::fopen(path(name).c_str(), "wb");
        if (f == nullptr) {
            return false;
        }
        std::setvbuf(f, nullptr, _IONBF, 0);
        const std::string block(512, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        const bool full = errno == ENOSPC;
        std::fclose(f);
        return full;
    }

private:
    std::string m_dir;
    bool m_mounted = false;
};

TEST_F(TcpLink, ReadRemoteFileOnAFullDiskLeavesTheOldFileWhole) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a small disk needs root";
    }
    SmallDisk disk(tempPath("disk"));
    if (!disk.mounted()) {
        GTEST_SKIP() << "no tmpfs could be mounted here";
    }
    const std::string old(8 * 1024, 'o');
    const std::string local = disk.path("fw.bin");
    spit(local, old);
    ASSERT_TRUE(slurp(local) == old);
    ASSERT_TRUE(disk.fill("filler"));
    model.setFile("fw.bin", std::vector<std::uint8_t>(20 * 1024, 'n'));
    connect();
    EXPECT_EQ(ReadRemoteFile(local.c_str(), "fw.bin"), 0);
    const std::string kept = slurp(local);
    EXPECT_EQ(kept.size(), old.size());
    EXPECT_TRUE(kept == old) << "the old content changed";

    // With room again the same read replaces it whole.
    std::remove(disk.path("filler").c_str());
    EXPECT_EQ(ReadRemoteFile(local.c_str(), "fw.bin"), 1);
    EXPECT_TRUE(slurp(local) == std::string(20 * 1024, 'n'));
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace tcptest
