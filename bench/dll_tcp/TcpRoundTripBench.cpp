// ReadMemory round trips over loopback TCP against a bare socket ping-pong
// of the same sizes (6-byte request, 4-byte reply) with the same peer, in
// one run, rounds interleaved, each side going first in every other round.
//
// Against a box that answers at once: both rates and their ratio for every
// round, and the median ratio as a figure against its limit (0.85 or more:
// the link looks for waiting bytes before every request, one system call
// more than the bare socket makes, and now and then asks the box whether it
// is in step). Against boxes that take time to answer, as a firmware loop
// does, with jitter (evenly 0.2-3 ms; 0.3 ms nine times in ten and 15 ms
// the tenth): the library's time per read over the bare socket's, median of
// the rounds, at most 1.05. Each connection draws the same answer times, so
// both sides of a round meet the same box.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Dll/LinkModule.h"
#include "bench/BenchFigures.h"
#include "platform/MessageSink.h"

extern "C" {
int QBAction(int code, int value);
int ReadMemory(int port, const char* address, char* value, int space);
int SetIPPort(const char* address, int port);
}

namespace {

constexpr int kRoundTrips = 10000;
constexpr int kRounds = 15;
constexpr double kMinRatio = 0.85;  // of the bare rate, median of the rounds
// Boxes that take time to answer: fewer, longer round trips.
constexpr int kSlowRoundTrips = 2000;
constexpr int kSlowRounds = 11;
constexpr double kMostSlower = 1.05;  // library time per read over the bare socket's

bool readExact(int fd, std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::recv(fd, p, n, 0);
        if (got <= 0) {
            return false;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// How long the box takes over each request.
struct Pace {
    const char* name;
    int minUs = 0;        // drawn evenly from minUs to maxUs
    int maxUs = 0;
    int slowPercent = 0;  // this share of requests take slowUs instead
    int slowUs = 0;
};

// The simplest box that can answer, one request at a time as a firmware
// loop: reads a command by its code, waits its answer time, answers reads
// with a fixed word (8 bytes for space 0), MIB reads with a refusal and the
// close command with two bytes. One connection at a time; every connection
// draws the same answer times.
class PingPongBox {
public:
    explicit PingPongBox(Pace pace = {"at once"}) : m_pace(pace) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(m_listen, 4);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~PingPongBox() {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    void run() {
        for (;;) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            serve(fd);
            ::close(fd);
        }
    }
    void serve(int fd) {
        // Reads draw their answer times in the same order on every
        // connection; the link's own questions (MIB reads) draw theirs
        // apart, from the same spread, so both sides of a round meet the
        // same times for the same reads.
        std::mt19937 draw(17);
        std::mt19937 drawOther(29);
        std::uint8_t req[22];
        for (;;) {
            if (!readExact(fd, req, 2)) {
                return;
            }
            answerTime(req[0] == 3 ? drawOther : draw);
            if (req[0] == 5) {
                const std::uint8_t r[2] = {0, 0};
                ::send(fd, r, 2, MSG_NOSIGNAL);
                return;
            }
            const std::size_t size = req[0] == 3 ? 22 : 6;
            if (!readExact(fd, req + 2, size - 2)) {
                return;
            }
            const std::uint8_t word[8] = {0, 0x12, 0x34, 0x56, 0, 0, 0, 0};
            const std::uint8_t refused[6] = {0xFF, 0, 0, 0, 0, 0};
            const std::size_t n = req[0] == 3 ? 6 : req[5] == 0 ? 8 : 4;
            if (::send(fd, req[0] == 3 ? refused : word, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) {
                return;
            }
        }
    }
    void answerTime(std::mt19937& draw) const {
        int us = m_pace.minUs;
        if (m_pace.slowPercent > 0 && static_cast<int>(draw() % 100) < m_pace.slowPercent) {
            us = m_pace.slowUs;
        } else if (m_pace.maxUs > m_pace.minUs) {
            us += static_cast<int>(draw() % static_cast<unsigned>(m_pace.maxUs - m_pace.minUs + 1));
        }
        if (us <= 0) {
            return;
        }
        timespec until{};
        ::clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_nsec += static_cast<long>(us) * 1000;
        until.tv_sec += until.tv_nsec / 1000000000;
        until.tv_nsec %= 1000000000;
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }

    Pace m_pace;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

double bareRate(int port, int roundTrips) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return 0;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const std::uint8_t req[6] = {1, 1, 0, 0x12, 0x34, 0x40};
    std::uint8_t reply[4];
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < roundTrips; ++i) {
        if (::send(fd, req, sizeof req, MSG_NOSIGNAL) != sizeof req || !readExact(fd, reply, sizeof reply)) {
            ::close(fd);
            return 0;
        }
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::uint8_t close[2] = {5, 0};
    ::send(fd, close, 2, MSG_NOSIGNAL);
    readExact(fd, reply, 2);
    ::close(fd);
    return roundTrips / s;
}

double libraryRate(int port, int roundTrips) {
    SetIPPort("127.0.0.1", port);
    if (QBAction(1, 30) != 1) {
        return 0;
    }
    char value[8];
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < roundTrips; ++i) {
        if (ReadMemory(1, "1234", value, 0x40) != 1) {
            QBAction(2, 0);
            return 0;
        }
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    QBAction(2, 0);
    return roundTrips / s;
}

// Rounds of both sides against one box; the ratios of library to bare
// rate, one per round, sorted. Empty when a round failed.
std::vector<double> rounds(PingPongBox& box, int count, int roundTrips) {
    std::vector<double> ratios;
    std::printf("round  bare round trips/s  ReadMemory round trips/s  ratio\n");
    for (int round = 1; round <= count; ++round) {
        double bare = 0;
        double lib = 0;
        if (round % 2 == 0) {
            bare = bareRate(box.port(), roundTrips);
            lib = libraryRate(box.port(), roundTrips);
        } else {
            lib = libraryRate(box.port(), roundTrips);
            bare = bareRate(box.port(), roundTrips);
        }
        if (bare <= 0 || lib <= 0) {
            std::printf("round trips failed (bare %.0f/s, ReadMemory %.0f/s)\n", bare, lib);
            return {};
        }
        ratios.push_back(lib / bare);
        std::printf("%5d  %19.0f  %24.0f  %5.2f\n", round, bare, lib, lib / bare);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios;
}

}  // namespace

int main() {
    qlink::LinkModule::instance().timing().connectSettleMs = 0;
    qlink::LinkModule::instance().timing().disconnectSettleMs = 0;
    qplat::setMessageHandler([](const qplat::MessageBoxRequest& r) {
        std::fprintf(stderr, "box: %s: %s\n", r.caption.c_str(), r.text.c_str());
    });
    bool met = true;
    {
        PingPongBox box;
        const std::vector<double> ratios = rounds(box, kRounds, kRoundTrips);
        if (ratios.empty()) {
            return 1;
        }
        met = benchfig::figure("ReadMemory over TCP rate over a bare socket ping-pong, median of rounds",
                               ratios[ratios.size() / 2], "", benchfig::Limit::AtLeast, kMinRatio) &&
              met;
    }
    const Pace paces[] = {
        {"answering in 0.2-3 ms", 200, 3000, 0, 0},
        {"answering in 0.3 ms, one in ten in 15 ms", 300, 300, 10, 15000},
    };
    for (const Pace& pace : paces) {
        PingPongBox box(pace);
        std::printf("box %s\n", pace.name);
        const std::vector<double> ratios = rounds(box, kSlowRounds, kSlowRoundTrips);
        if (ratios.empty()) {
            return 1;
        }
        // Time per read is the inverse of the rate.
        const double slower = 1.0 / ratios[ratios.size() / 2];
        char what[160];
        std::snprintf(what, sizeof what, "ReadMemory over TCP time per read over a bare socket, box %s, median of rounds",
                      pace.name);
        met = benchfig::figure(what, slower, "", benchfig::Limit::AtMost, kMostSlower) && met;
    }
    return met ? 0 : 1;
}
