// ReadMemory round trips per second over loopback TCP, against a bare socket
// ping-pong of the same sizes (6-byte request, 4-byte reply) with the same
// peer, in one run. Prints both rates and their ratio for every round, and
// the median ratio of the rounds as a figure against its limit (0.85 or more:
// the link looks for waiting bytes before every request, one system call
// more than the bare socket makes).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// The simplest box that can answer: reads a command by its code, answers reads
// with a fixed word and the close command with two bytes. One connection at a time.
class PingPongBox {
public:
    PingPongBox() {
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
    static void serve(int fd) {
        std::uint8_t req[6];
        for (;;) {
            if (!readExact(fd, req, 2)) {
                return;
            }
            if (req[0] == 5) {
                const std::uint8_t r[2] = {0, 0};
                ::send(fd, r, 2, MSG_NOSIGNAL);
                return;
            }
            if (!readExact(fd, req + 2, 4)) {
                return;
            }
            const std::uint8_t r[4] = {0, 0x12, 0x34, 0x56};
            if (::send(fd, r, 4, MSG_NOSIGNAL) != 4) {
                return;
            }
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

double bareRate(int port) {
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
    for (int i = 0; i < kRoundTrips; ++i) {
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
    return kRoundTrips / s;
}

double libraryRate(int port) {
    SetIPPort("127.0.0.1", port);
    if (QBAction(1, 30) != 1) {
        return 0;
    }
    char value[8];
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
        if (ReadMemory(1, "1234", value, 0x40) != 1) {
            QBAction(2, 0);
            return 0;
        }
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    QBAction(2, 0);
    return kRoundTrips / s;
}

}  // namespace

int main() {
    qlink::LinkModule::instance().timing().connectSettleMs = 0;
    qlink::LinkModule::instance().timing().disconnectSettleMs = 0;
    qplat::setMessageHandler([](const qplat::MessageBoxRequest& r) {
        std::fprintf(stderr, "box: %s: %s\n", r.caption.c_str(), r.text.c_str());
    });
    PingPongBox box;
    // Alternate the two, each going first in every other round, so both see
    // the same machine load; each round's ratio compares runs made side by side.
    std::vector<double> ratios;
    std::printf("round  bare round trips/s  ReadMemory round trips/s  ratio\n");
    for (int round = 1; round <= kRounds; ++round) {
        double bare = 0;
        double lib = 0;
        if (round % 2 == 0) {
            bare = bareRate(box.port());
            lib = libraryRate(box.port());
        } else {
            lib = libraryRate(box.port());
            bare = bareRate(box.port());
        }
        if (bare <= 0 || lib <= 0) {
            std::printf("round trips failed (bare %.0f/s, ReadMemory %.0f/s)\n", bare, lib);
            return 1;
        }
        ratios.push_back(lib / bare);
        std::printf("%5d  %19.0f  %24.0f  %5.2f\n", round, bare, lib, lib / bare);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    return benchfig::figure("ReadMemory over TCP rate over a bare socket ping-pong, median of rounds", median, "",
                            benchfig::Limit::AtLeast, kMinRatio)
               ? 0
               : 1;
}
