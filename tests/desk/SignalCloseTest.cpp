// The operator program as a process of its own: a termination signal (a
// logout, kill, Ctrl+C) runs the orderly close, so the settings and the
// group file are saved before it ends.

#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kCloseLimit = std::chrono::seconds(60);

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A program folder of its own holding QuelbrinDesk and the link library
// (hard links where the file system allows, copies otherwise): the program
// takes its folder from where it was started.
class DeskProcess {
public:
    DeskProcess() {
        const char* bin = std::getenv("QUELBRIN_BIN");
        m_bin = bin != nullptr ? bin : "";
        m_folder = fs::temp_directory_path() / ("quelbrin-desk-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_folder);
        for (const char* name : {"QuelbrinDesk", "libQuelbrinLink.so"}) {
            std::error_code ec;
            fs::create_hard_link(m_bin / name, m_folder / name, ec);
            if (ec) {
                fs::copy_file(m_bin / name, m_folder / name);
            }
        }
    }
    ~DeskProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        if (m_pidfd >= 0) {
            ::close(m_pidfd);
        }
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    DeskProcess(const DeskProcess&) = delete;
    DeskProcess& operator=(const DeskProcess&) = delete;

    const fs::path& folder() const { return m_folder; }

    bool start() {
        const std::string program = (m_folder / "QuelbrinDesk").string();
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        if (::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            m_pid = -1;
            return false;
        }
        m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
        return m_pidfd >= 0;
    }

    // Waits until ready() holds, looking again whenever a file of the folder
    // changes; false when the process ended first or the limit passed.
    bool waitForFolder(const std::function<bool()>& ready, Clock::duration limit) {
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (watch < 0) {
            return false;
        }
        ::inotify_add_watch(watch, m_folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
        const auto deadline = Clock::now() + limit;
        bool ok = false;
        while (!(ok = ready())) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                break;
            }
            pollfd fds[2] = {{watch, POLLIN, 0}, {m_pidfd, POLLIN, 0}};
            if (::poll(fds, 2, static_cast<int>(left.count())) < 0 || (fds[1].revents & POLLIN) != 0) {
                ok = ready();
                break;
            }
            char events[4096];
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
        ::close(watch);
        return ok;
    }

    // The wait status once the process ended, or nothing after the limit.
    std::optional<int> waitForExit(Clock::duration limit) {
        pollfd fd = {m_pidfd, POLLIN, 0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
        if (::poll(&fd, 1, static_cast<int>(ms)) <= 0) {
            return std::nullopt;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, 0) != m_pid) {
            return std::nullopt;
        }
        m_pid = -1;
        return status;
    }

    pid_t pid() const { return m_pid; }

private:
    fs::path m_bin;
    fs::path m_folder;
    pid_t m_pid = -1;
    int m_pidfd = -1;
};

TEST(DeskProcess, TerminationSignalsSaveTheSettingsAndGroupsBeforeTheEnd) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        DeskProcess desk;
        // A hardware variable gives the group file a line of its own.
        std::ofstream(desk.folder() / "hw.lst", std::ios::binary) << "X 100 1 alpha\n";
        std::ofstream(desk.folder() / "default.scr", std::ios::binary) << "";  // no start-up box
        ASSERT_TRUE(desk.start());
        // The banner goes to the program log when the main window loads.
        const fs::path log = desk.folder() / "QuelbrinUI.log";
        ASSERT_TRUE(desk.waitForFolder([&] { return readText(log).find("Quelbrin Start") != std::string::npos; },
                                       kStartLimit))
            << "the program did not reach its main window";
        ASSERT_FALSE(fs::exists(desk.folder() / "QuelbrinUI.ini"));

        ASSERT_EQ(::kill(desk.pid(), sig), 0);
        const std::optional<int> status = desk.waitForExit(kCloseLimit);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by the signal itself";
        EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 0);
        EXPECT_TRUE(fs::exists(desk.folder() / "QuelbrinUI.ini"));
        EXPECT_EQ(readText(desk.folder() / "group.txt"), "alpha DEFAULT 0 # # 1 #0\r\n");
    }
}

}  // namespace
