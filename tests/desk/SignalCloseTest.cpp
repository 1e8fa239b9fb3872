// The operator program as a process of its own: a termination signal (a
// logout, kill, Ctrl+C) runs the orderly close, so the settings and the
// group file are saved before it ends.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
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

// The environment of a child: the test's own, after the entries given.
class ChildEnvironment {
public:
    explicit ChildEnvironment(std::vector<std::string> extra) : m_extra(std::move(extra)) {
        for (std::string& e : m_extra) {
            m_pointers.push_back(e.data());
        }
        for (char** e = environ; *e != nullptr; ++e) {
            m_pointers.push_back(*e);
        }
        m_pointers.push_back(nullptr);
    }
    char* const* pointers() { return m_pointers.data(); }

private:
    std::vector<std::string> m_extra;
    std::vector<char*> m_pointers;
};

// The wait status of the child behind pidfd once it ended (pid is then -1),
// or nothing when it still runs after the limit.
std::optional<int> reapWithin(pid_t& pid, int pidfd, std::chrono::steady_clock::duration limit) {
    pollfd fd = {pidfd, POLLIN, 0};
    // A limit already past looks once (a negative wait would never end).
    const auto ms = std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count(), 0);
    if (pidfd < 0 || ::poll(&fd, 1, static_cast<int>(ms)) <= 0) {
        return std::nullopt;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return std::nullopt;
    }
    pid = -1;
    return status;
}

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kCloseLimit = std::chrono::seconds(60);
// A close on a signal ends within this, whatever holds it.
constexpr auto kUnattendedCloseLimit = std::chrono::seconds(15);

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
        fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_folder, ec);
        fs::remove(stderrPath(), ec);
    }
    DeskProcess(const DeskProcess&) = delete;
    DeskProcess& operator=(const DeskProcess&) = delete;

    const fs::path& folder() const { return m_folder; }

    // extraEnv: NAME=value entries put before the test's own environment.
    bool start(const std::vector<std::string>& extraEnv = {}) {
        const std::string program = (m_folder / "QuelbrinDesk").string();
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ChildEnvironment env(extraEnv);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int rc = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, env.pointers());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            m_pid = -1;
            return false;
        }
        m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
        return m_pidfd >= 0;
    }

    // Where the program's standard error goes: beside its folder.
    std::string stderrPath() const { return m_folder.string() + ".stderr"; }
    std::string stderrText() const { return readText(stderrPath()); }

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
    std::optional<int> waitForExit(Clock::duration limit) { return reapWithin(m_pid, m_pidfd, limit); }

    pid_t pid() const { return m_pid; }

private:
    fs::path m_bin;
    fs::path m_folder;
    pid_t m_pid = -1;
    int m_pidfd = -1;
};

// A helper program of a test (the box, a display, xdotool): its standard
// output read line by line, its standard error dropped; stopped and reaped
// when the test ends.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> args = argv;
        std::vector<char*> argp;
        for (std::string& a : args) {
            argp.push_back(a.data());
        }
        argp.push_back(nullptr);
        ChildEnvironment env(extraEnv);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (::posix_spawnp(&m_pid, argp[0], &actions, nullptr, argp.data(), env.pointers()) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = fds[0];
        if (m_pid > 0) {
            m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
        }
    }
    ~Child() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGCONT);
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        for (const int fd : {m_out, m_pidfd}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }

    // The next line it writes, without its end; nothing when its output
    // ended or the limit passed first.
    std::optional<std::string> line(Clock::duration limit) {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string l = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return l;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd fd = {m_out, POLLIN, 0};
            if (m_out < 0 || left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char bytes[512];
            const ssize_t n = ::read(m_out, bytes, sizeof bytes);
            if (n <= 0) {
                return std::nullopt;
            }
            m_buffer.append(bytes, static_cast<std::size_t>(n));
        }
    }

    // Its wait status once it ended; nothing after the limit.
    std::optional<int> wait(Clock::duration limit) { return reapWithin(m_pid, m_pidfd, limit); }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_pidfd = -1;
    std::string m_buffer;
};

// The box program on a port of its own, and the desk's settings set to
// connect to it (the variable map it writes, no start-up script): a click on
// Connect connects.
class BoxForDesk {
public:
    explicit BoxForDesk(const DeskProcess& desk)
        : m_map(desk.folder() / "box.lst"),
          m_box({(fs::path(binFolder()) / "quelbrin-boxsim").string(), "--port", "0", "--map", m_map.string()}) {
        const std::optional<std::string> line = m_box.line(kStartLimit);
        if (!line.has_value()) {
            return;
        }
        m_port = line->substr(line->rfind(' ') + 1);
        std::ofstream(desk.folder() / "QuelbrinUI.ini", std::ios::binary)
            << "COMMVER=30\r\nIP=127.0.0.1\r\nPORT=" << m_port << "\r\nMAP1=" << m_map.string() << "\r\n";
        std::ofstream(desk.folder() / "default.scr", std::ios::binary) << "";
    }

    bool started() const { return !m_port.empty(); }
    const std::string& port() const { return m_port; }
    pid_t pid() const { return m_box.pid(); }

private:
    static std::string binFolder() {
        const char* bin = std::getenv("QUELBRIN_BIN");
        return bin != nullptr ? bin : "/nonexistent";
    }

    fs::path m_map;
    Child m_box;
    std::string m_port;
};

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Asks a window to close as a window manager does when its close button is
// clicked (WM_DELETE_WINDOW), on a display without one.
bool askWindowToClose(const std::string& display, const std::string& window) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    const auto atom = [c](const std::string& name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
                                  nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(std::stoul(window));
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // A round trip after it: the server has handled the event once it
    // answers, before the connection goes.
    xcb_get_input_focus_reply_t* done = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool sent = done != nullptr;
    std::free(done);
    xcb_disconnect(c);
    return sent;
}

// The program on a display of its own (Xvfb), where xdotool can find its
// windows and press its keys.
class DeskOnDisplay {
public:
    static bool available() { return onPath("Xvfb") && onPath("xdotool"); }

    DeskOnDisplay() : m_display({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}) {
        const std::optional<std::string> number = m_display.line(kStartLimit);
        if (number.has_value()) {
            m_name = ":" + *number;
        }
    }

    // Starts the program and waits for its main window; its id.
    std::optional<std::string> start(DeskProcess& desk) {
        if (m_name.empty() || !desk.start(env())) {
            return std::nullopt;
        }
        const fs::path log = desk.folder() / "QuelbrinUI.log";
        if (!desk.waitForFolder([&] { return contains(readText(log), "Quelbrin Start"); }, kStartLimit)) {
            return std::nullopt;
        }
        return waitForWindow("Linewatch");
    }

    // The id of a visible window whose title holds title, once there is one
    // (within limit). A search ends without an answer when a window it reads
    // goes away meanwhile (a menu closing on the click that opens the
    // window looked for): then it searches again.
    std::optional<std::string> waitForWindow(const std::string& title, Clock::duration limit = kStartLimit) {
        const auto deadline = Clock::now() + limit;
        do {
            Child search({"xdotool", "search", "--sync", "--onlyvisible", "--name", title}, env());
            if (std::optional<std::string> id = search.line(deadline - Clock::now())) {
                return id;
            }
        } while (Clock::now() < deadline);
        return std::nullopt;
    }

    // The titles of the windows mapped on the display, for a failure's message.
    std::string visibleTitles() {
        std::string titles;
        for (const std::string& id : visibleIds()) {
            Child name({"xdotool", "getwindowname", id}, env());
            titles += "[" + name.line(kStartLimit).value_or("?") + "] ";
        }
        return titles;
    }

    // Asks the window to close, as a person clicks its close button again
    // when nothing came of the first click, until a window whose title holds
    // boxTitle shows; its id. A request that reaches the program before it
    // reads its window's events is lost, one while a box is up is refused.
    std::optional<std::string> closeUntilBox(const std::string& window, const std::string& boxTitle) {
        const auto deadline = Clock::now() + kStartLimit;
        while (Clock::now() < deadline) {
            if (!askWindowToClose(m_name, window)) {
                return std::nullopt;
            }
            if (std::optional<std::string> box = waitForWindow(boxTitle, std::chrono::seconds(5))) {
                return box;
            }
        }
        return std::nullopt;
    }

    // The ids of the windows mapped on the display. A search cut short by a
    // window going away while it is read is done again.
    std::vector<std::string> visibleIds() {
        const auto deadline = Clock::now() + kStartLimit;
        for (;;) {
            Child search({"xdotool", "search", "--onlyvisible", "--name", ""}, env());
            std::vector<std::string> ids;
            while (std::optional<std::string> id = search.line(deadline - Clock::now())) {
                ids.push_back(std::move(*id));
            }
            const std::optional<int> status = search.wait(deadline - Clock::now());
            const bool whole = status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
            if (whole || Clock::now() >= deadline) {
                return ids;
            }
        }
    }

    // How many windows are mapped on the display.
    std::size_t visibleWindows() { return visibleIds().size(); }

    // Waits until at least n windows are mapped; false after the limit.
    bool waitForWindows(std::size_t n) {
        const auto deadline = Clock::now() + kStartLimit;
        while (visibleWindows() < n) {
            if (Clock::now() > deadline) {
                return false;
            }
        }
        return true;
    }

    // Runs xdotool with args to its end.
    bool xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        Child run(args, env());
        const std::optional<int> status = run.wait(kStartLimit);
        return status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    }

    const std::string& name() const { return m_name; }
    std::vector<std::string> env() const { return {"DISPLAY=" + m_name, "QT_QPA_PLATFORM=xcb"}; }

private:
    Child m_display;
    std::string m_name;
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

// A logout or kill while nobody is at the bench: the settings folder cannot
// be written (a folder in place of each file, as root ignores a read-only
// folder). The failures go to standard error instead of boxes that wait for
// a click, and the process ends, even after a second signal.
TEST(DeskProcess, ASignalWithTheSettingsFolderUnwritableEndsAndSaysWhyOnStandardError) {
    DeskProcess desk;
    std::ofstream(desk.folder() / "hw.lst", std::ios::binary) << "X 100 1 alpha\n";
    std::ofstream(desk.folder() / "default.scr", std::ios::binary) << "";
    ASSERT_TRUE(desk.start());
    const fs::path log = desk.folder() / "QuelbrinUI.log";
    ASSERT_TRUE(desk.waitForFolder([&] { return contains(readText(log), "Quelbrin Start"); }, kStartLimit))
        << "the program did not reach its main window";
    fs::create_directory(desk.folder() / "QuelbrinUI.ini");
    fs::create_directory(desk.folder() / "group.txt");
    fs::permissions(desk.folder(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    ASSERT_EQ(::kill(desk.pid(), SIGTERM), 0);
    ASSERT_EQ(::kill(desk.pid(), SIGTERM), 0);
    const std::optional<int> status = desk.waitForExit(kUnattendedCloseLimit);
    ASSERT_TRUE(status.has_value()) << "still running " << kUnattendedCloseLimit.count()
                                    << " s after the signal: " << desk.stderrText();
    EXPECT_TRUE(WIFEXITED(*status));
    const std::string err = desk.stderrText();
    EXPECT_TRUE(contains(err, "Save setting information to file FAIL! ")) << err;
    EXPECT_TRUE(contains(err, "Save group information to file FAIL!")) << err;
}

// A logout or kill while the box hangs (stopped): the link's close meets a
// socket time-out, whose box would wait for a click. The settings are saved
// first, the box's text goes to standard error, and the process ends.
// Connecting takes a click on the menu bar, so this runs on a display of
// its own (Xvfb) and clicks with xdotool.
TEST(DeskProcess, ASignalWhileTheBoxIsStoppedSavesFirstAndEndsWithoutWaitingForAClick) {
    if (!onPath("Xvfb") || !onPath("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
    }
    DeskProcess desk;
    BoxForDesk box(desk);
    ASSERT_TRUE(box.started()) << "the box program did not start";

    Child display({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    const std::optional<std::string> number = display.line(kStartLimit);
    ASSERT_TRUE(number.has_value()) << "Xvfb did not start";
    const std::vector<std::string> env = {"DISPLAY=:" + *number, "QT_QPA_PLATFORM=xcb"};
    ASSERT_TRUE(desk.start(env));
    const fs::path log = desk.folder() / "QuelbrinUI.log";
    ASSERT_TRUE(desk.waitForFolder([&] { return contains(readText(log), "Quelbrin Start"); }, kStartLimit));
    Child search({"xdotool", "search", "--sync", "--onlyvisible", "--name", "Linewatch"}, env);
    const std::optional<std::string> window = search.line(kStartLimit);
    ASSERT_TRUE(window.has_value()) << "no main window on the display";
    Child click({"xdotool", "mousemove", "--window", *window, "20", "10", "click", "1"}, env);  // &Connect
    ASSERT_TRUE(click.wait(kStartLimit).has_value());
    ASSERT_TRUE(desk.waitForFolder([&] { return contains(readText(log), "Firmware Ver="); }, kStartLimit))
        << "not connected: " << readText(log);

    ASSERT_EQ(::kill(box.pid(), SIGSTOP), 0);
    ASSERT_EQ(::kill(desk.pid(), SIGTERM), 0);
    const std::optional<int> status = desk.waitForExit(kUnattendedCloseLimit);
    ASSERT_TRUE(status.has_value()) << "still running " << kUnattendedCloseLimit.count()
                                    << " s after the signal: " << desk.stderrText();
    EXPECT_TRUE(WIFEXITED(*status));
    const std::string err = desk.stderrText();
    EXPECT_TRUE(contains(err, "Socket Error: recv() failed")) << err;
    EXPECT_TRUE(contains(readText(log), ":Socket Error: recv() failed")) << readText(log);
    const std::string ini = readText(desk.folder() / "QuelbrinUI.ini");
    EXPECT_TRUE(contains(ini, "PORT=" + box.port() + "\r\n")) << ini;
    EXPECT_TRUE(contains(ini, "MDI_WIDTH=")) << "the settings were not saved: " << ini;
    EXPECT_TRUE(fs::exists(desk.folder() / "group.txt"));
}

// The threads of a process that wait in a socket receive now, as the
// kernel shows their system calls (to root, or the process's owner).
std::vector<pid_t> threadsInSocketReceive(pid_t pid) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream call(task.path() / "syscall");
        long number = -1;
        if (call >> number && number == SYS_recvfrom) {
            found.push_back(static_cast<pid_t>(std::stol(task.path().filename().string())));
        }
    }
    return found;
}

// A second termination signal (the session's manager insisting) while the
// close waits on the stopped box: the wait still ends at its deadline,
// never a whole socket time-out (5 s) after the signal.
TEST(DeskProcess, ASecondSignalDuringTheClosesWaitOnAStoppedBoxAddsNoTimeOut) {
    if (!DeskOnDisplay::available()) {
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
    }
    DeskProcess desk;
    BoxForDesk box(desk);
    ASSERT_TRUE(box.started()) << "the box program did not start";
    DeskOnDisplay display;
    const std::optional<std::string> window = display.start(desk);
    ASSERT_TRUE(window.has_value()) << "no main window: " << desk.stderrText();
    const fs::path log = desk.folder() / "QuelbrinUI.log";
    ASSERT_TRUE(display.xdotool({"mousemove", "--window", *window, "20", "10", "click", "1"}));  // &Connect
    ASSERT_TRUE(desk.waitForFolder([&] { return contains(readText(log), "Firmware Ver="); }, kStartLimit))
        << "not connected: " << readText(log);

    ASSERT_EQ(::kill(box.pid(), SIGSTOP), 0);
    ASSERT_EQ(::kill(desk.pid(), SIGTERM), 0);
    // The close saves, then meets the silent box: a receive that waits for
    // its time-out on the program's main thread, where a signal to the
    // process lands.
    const auto deadline = Clock::now() + kStartLimit;
    std::vector<pid_t> waiting;
    while ((waiting = threadsInSocketReceive(desk.pid())).empty() && Clock::now() < deadline) {
        ASSERT_FALSE(desk.waitForExit(std::chrono::milliseconds(10)).has_value())
            << "ended without waiting on the box: " << desk.stderrText();
    }
    ASSERT_EQ(waiting, std::vector<pid_t>{desk.pid()}) << "the close never waited on the box";
    // The second signal comes late in that wait: 4 s into its 5 s (unless
    // the program ended by then).
    if (!desk.waitForExit(std::chrono::seconds(4)).has_value()) {
        const auto signalled = Clock::now();
        ASSERT_EQ(::kill(desk.pid(), SIGTERM), 0);
        const std::optional<int> status = desk.waitForExit(kUnattendedCloseLimit);
        ASSERT_TRUE(status.has_value()) << "still running " << kUnattendedCloseLimit.count()
                                        << " s after the signal: " << desk.stderrText();
        EXPECT_TRUE(WIFEXITED(*status));
        // At most 1 s was left of the wait; one begun again would take 5 s,
        // and the rest of the close more.
        EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(5))
            << "the close's wait started over at the signal";
    }
    // Said as any receive that ran out of time.
    EXPECT_TRUE(contains(desk.stderrText(), "Socket Error: recv() failed: Error 11")) << desk.stderrText();
}

}  // namespace

namespace {

// A box already up when the signal comes is answered and said like the
// boxes a close on a signal meets itself, and the close ends long before
// its watchdog would end it (14 s).
constexpr auto kCloseWithBoxLimit = std::chrono::seconds(8);
// Points of the main window (from its top left corner, at its first-start
// size): the menu VDSLStatus, its item Show, and on the workbench that
// opens (filling the main window) its tab "Script Support" and its command
// box.
struct Point {
    const char* x;
    const char* y;
};
constexpr Point kVdslStatusMenu{"353", "8"};
constexpr Point kShowItem{"358", "30"};
constexpr Point kScriptTab{"216", "32"};
constexpr Point kCommandBox{"300", "93"};

// Sends a logout's SIGTERM to a desk with a box up and waits for it to end:
// its exit status, or nothing when it took longer than a box may cost.
std::optional<int> terminateWithBoxUp(DeskProcess& desk) {
    const auto signalled = Clock::now();
    if (::kill(desk.pid(), SIGTERM) != 0) {
        ADD_FAILURE() << "the signal could not be sent";
        return std::nullopt;
    }
    std::optional<int> status = desk.waitForExit(kCloseWithBoxLimit);
    EXPECT_LT(Clock::now() - signalled, kCloseWithBoxLimit);
    return status;
}

// The close's own box: the operator closed the main window, the group file
// could not be saved (a folder holds its name), and its box waits for OK
// when a logout's SIGTERM comes.
TEST(DeskProcess, ASignalWithTheClosesOwnBoxUpAnswersItSaysItAndEnds) {
    if (!DeskOnDisplay::available()) {
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
    }
    DeskProcess desk;
    std::ofstream(desk.folder() / "default.scr", std::ios::binary) << "";
    DeskOnDisplay display;
    const std::optional<std::string> window = display.start(desk);
    ASSERT_TRUE(window.has_value()) << "no main window: " << desk.stderrText();
    fs::create_directory(desk.folder() / "group.txt");
    ASSERT_TRUE(display.closeUntilBox(*window, "QuelbrinDesk").has_value())
        << "no box of the close; windows: " << display.visibleTitles() << "; " << desk.stderrText();

    const std::optional<int> status = terminateWithBoxUp(desk);
    ASSERT_TRUE(status.has_value()) << "still running " << kCloseWithBoxLimit.count()
                                    << " s after the signal: " << desk.stderrText();
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_TRUE(contains(desk.stderrText(), "Save group information to file FAIL!")) << desk.stderrText();
    EXPECT_TRUE(contains(readText(desk.folder() / "QuelbrinUI.log"), ":Save group information to file FAIL!"));
}

// A runner's box: the workbench's command "run" of a script that is not
// there says so in a box, which waits for OK when the signal comes.
TEST(DeskProcess, ASignalWithARunnerBoxUpAnswersItSaysItAndEnds) {
    if (!DeskOnDisplay::available()) {
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
    }
    DeskProcess desk;
    std::ofstream(desk.folder() / "default.scr", std::ios::binary) << "";
    std::ofstream(desk.folder() / "vdslmib3.h", std::ios::binary) << "";  // the workbench's MIB header
    DeskOnDisplay display;
    const std::optional<std::string> window = display.start(desk);
    ASSERT_TRUE(window.has_value()) << "no main window: " << desk.stderrText();
    // VDSLStatus > Show opens the workbench (its caption then joins the main
    // window's); on its tab "Script Support" the command box takes the line
    // (the keys go where the pointer is: there is no window manager), and
    // Enter runs it.
    const std::size_t windows = display.visibleWindows();
    const auto click = [&](const Point& p) {
        return display.xdotool({"mousemove", "--window", *window, p.x, p.y, "click", "1"});
    };
    ASSERT_TRUE(click(kVdslStatusMenu));
    ASSERT_TRUE(display.waitForWindows(windows + 1)) << "the menu did not open";
    ASSERT_TRUE(click(kShowItem));
    ASSERT_TRUE(display.waitForWindow("VDSL Status Monitor").has_value()) << "no workbench";
    ASSERT_TRUE(click(kScriptTab));
    ASSERT_TRUE(click(kCommandBox));
    ASSERT_TRUE(display.xdotool({"type", "--delay", "20", "run nothere.scr"}));
    ASSERT_TRUE(display.xdotool({"key", "Return"}));
    ASSERT_TRUE(display.waitForWindow("QuelbrinDesk").has_value()) << "no box of the runner";

    const std::optional<int> status = terminateWithBoxUp(desk);
    ASSERT_TRUE(status.has_value()) << "still running " << kCloseWithBoxLimit.count()
                                    << " s after the signal: " << desk.stderrText();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    const std::string said = "nothere.scr) does not exist";
    EXPECT_TRUE(contains(desk.stderrText(), said)) << desk.stderrText();
    EXPECT_TRUE(contains(readText(desk.folder() / "QuelbrinUI.log"), said));
    EXPECT_TRUE(contains(readText(desk.folder() / "QuelbrinUI.ini"), "MDI_WIDTH=")) << "the settings were not saved";
}

}  // namespace

namespace {

// A file dialog up when a logout's SIGTERM comes: the close answers it as
// cancelled, says which dialog went unanswered on standard error and in the
// program log, and the program ends as after any signal.
TEST(DeskProcess, ASignalWithAFileDialogUpSaysItAndEnds) {
    if (!DeskOnDisplay::available()) {
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
    }
    // Points of the main window at its first-start size: the menu
    // Memory&Monitor, and on the monitor that opens (filling the main
    // window) the buttons that open the file dialog.
    constexpr Point kMonitorMenu{"256", "8"};
    const struct {
        const char* name;
        Point button;
        const char* said;
    } cases[] = {
        {"Load Group", {"559", "157"}, "Open file: Group File (*.txt) (not asked: the program is closing)"},
        {"the map chooser", {"289", "87"},
         "Open file: Map File (*.lst), Variable File (*.ic) (not asked: the program is closing)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeskProcess desk;
        std::ofstream(desk.folder() / "default.scr", std::ios::binary) << "";
        DeskOnDisplay display;
        const std::optional<std::string> window = display.start(desk);
        ASSERT_TRUE(window.has_value()) << "no main window: " << desk.stderrText();
        const auto click = [&](const Point& p) {
            return display.xdotool({"mousemove", "--window", *window, p.x, p.y, "click", "1"});
        };
        ASSERT_TRUE(click(kMonitorMenu));
        ASSERT_TRUE(display.waitForWindow("Memory Monitor").has_value()) << "no monitor";
        ASSERT_TRUE(click(c.button));
        ASSERT_TRUE(display.waitForWindow("^Open$").has_value())
            << "no file dialog; windows: " << display.visibleTitles();

        const std::optional<int> status = terminateWithBoxUp(desk);
        ASSERT_TRUE(status.has_value()) << "still running " << kCloseWithBoxLimit.count()
                                        << " s after the signal: " << desk.stderrText();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        EXPECT_TRUE(contains(desk.stderrText(), c.said)) << desk.stderrText();
        EXPECT_TRUE(contains(readText(desk.folder() / "QuelbrinUI.log"), std::string(":") + c.said));
        EXPECT_TRUE(contains(readText(desk.folder() / "QuelbrinUI.ini"), "MDI_WIDTH=")) << "the settings were not saved";
    }
}

// A start-up box (the group file cannot be read: a folder holds its name)
// waits for OK when the signal comes: the box is said and answered, the
// main window never shows, the group file is left as it was, and the
// program ends normally instead of being killed by the signal.
TEST(DeskProcess, ASignalWithAStartupBoxUpSaysItAndEndsNormally) {
    if (!DeskOnDisplay::available()) {
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
    }
    DeskProcess desk;
    std::ofstream(desk.folder() / "default.scr", std::ios::binary) << "";
    fs::create_directory(desk.folder() / "group.txt");
    DeskOnDisplay display;
    ASSERT_TRUE(desk.start(display.env()));
    ASSERT_TRUE(display.waitForWindow("^QuelbrinDesk$").has_value())
        << "no start-up box; windows: " << display.visibleTitles() << "; " << desk.stderrText();

    const std::optional<int> status = terminateWithBoxUp(desk);
    ASSERT_TRUE(status.has_value()) << "still running " << kCloseWithBoxLimit.count()
                                    << " s after the signal: " << desk.stderrText();
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by the signal itself: " << *status;
    EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 0);
    const std::string said = "Set Group information from file FAIL!";
    EXPECT_TRUE(contains(desk.stderrText(), said)) << desk.stderrText();
    const std::string log = readText(desk.folder() / "QuelbrinUI.log");
    EXPECT_TRUE(contains(log, ":" + said)) << log;
    EXPECT_FALSE(contains(log, "Quelbrin Start")) << "the main window was shown";
    EXPECT_TRUE(fs::is_directory(desk.folder() / "group.txt"));
}

}  // namespace
