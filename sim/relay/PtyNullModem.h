#pragma once
// A null-modem cable of two pseudo-terminals: two openpty pairs whose
// master sides a thread joins byte for byte, so a program may open
// endA() and another endB() as serial ports. Both slave sides stay open in
// the cable for its whole life, so neither master sees a hang-up while a
// peer reopens its end. The relay thread stops and is joined in the
// destructor. Construction throws std::runtime_error when a pair cannot be
// made.

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace qsim {

class PtyNullModem {
public:
    PtyNullModem();
    ~PtyNullModem();
    PtyNullModem(const PtyNullModem&) = delete;
    PtyNullModem& operator=(const PtyNullModem&) = delete;

    const std::string& endA() const { return m_pathA; }
    const std::string& endB() const { return m_pathB; }
    // Bytes carried so far in each direction.
    std::size_t bytesAtoB() const { return m_aToB.load(); }
    std::size_t bytesBtoA() const { return m_bToA.load(); }

private:
    void relay(std::stop_token stop);

    int m_masterA = -1;
    int m_slaveA = -1;
    int m_masterB = -1;
    int m_slaveB = -1;
    int m_wake = -1;  // eventfd that ends the relay's poll
    std::string m_pathA;
    std::string m_pathB;
    std::atomic<std::size_t> m_aToB{0};
    std::atomic<std::size_t> m_bToA{0};
    std::jthread m_thread;
};

}  // namespace qsim
