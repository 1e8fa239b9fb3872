#pragma once
// The emulated USB library with the box behind it: a device list, and a
// device whose serial engine is an MpsseBox over a BoxModel. Tests and the
// demo hand it to the link's USB transport in place of the libftdi1 backend.
//
// Time is modelled, not spent: the bytes an exchange clocks in become
// readable after the device latency plus the time of the bits on the SPI
// clock (6 MHz / (1 + divisor)); a read that finds nothing waits one read
// time of the device (readWait) on a condition, so a caller never spins.
//
// Knobs make the faults a real bench sees: no devices or many, each open step
// failing, a device that vanishes (queue status fails from call n on), reads
// that fail, arrive late, arrive in chunks, stall, or carry extra bytes.
// Thread-safe: the device may be used on the link's worker while the test
// changes knobs and waits on the counters.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/UsbDevice.h"
#include "sim/box/BoxModel.h"
#include "sim/box/MpsseBox.h"

namespace qsim {

enum class UsbStep { None, ListDevices, SerialNumber, Open, Reset, BitMode, LatencyTimer, UsbParameters };

struct MpsseUsbKnobs {
    std::vector<std::string> serials{"QB000001A", "QB000001B"};  // one dual-channel chip
    UsbStep failStep = UsbStep::None;
    int statusFailFrom = 0;  // queue-status call n (1-based) and every later one fail; 0 never
    int readFailAt = 0;      // the read of exchange n fails outright; 0 never
    std::chrono::microseconds latency{0};  // every exchange's answer comes this much later
    int lateExchange = 0;                  // exchange n (1-based) answers lateBy later still
    std::chrono::microseconds lateBy{0};
    std::chrono::microseconds readLateBy{0};  // exchanges that carry a read answer this much later
    // An exchange whose read the box answers late (MpsseBoxKnobs::lateReadEvery)
    // also comes back this much later: its requester gives up first and hands
    // over the next request while the worker is still in it, so the next
    // exchange follows back to back, with no idle exchange between.
    std::chrono::microseconds lateReadExchangeBy{0};
    bool clockTime = true;     // answers also take the time of the bits clocked
    // Without clockTime, an exchange after which the box has nothing left to
    // say still takes this long, a real device's round trip: a link waiting
    // out a dropped answer or a silent box then polls it as often as it
    // would at the bench, not as fast as the CPU runs (a sanitized worker
    // spent whole cores on that). Exchanges that carry answers stay instant,
    // so an answer late by so many exchanges still comes that many late.
    std::chrono::microseconds idleTime{1000};
    std::size_t chunkBytes = 0;  // at most this many bytes per read step; 0 no limit
    int stallFrom = 0;           // from exchange n on nothing arrives; 0 never
    std::size_t extraBytes = 0;  // bytes the device adds after every exchange's answer
    std::chrono::microseconds readWait{1000};  // one wait of a pending read
};

class MpsseUsbBackend final : public qplat::UsbBackend {
public:
    explicit MpsseUsbBackend(BoxModel& model);
    ~MpsseUsbBackend() override;

    qplat::UsbStatus deviceCount(int& count) override;
    qplat::UsbStatus serialNumber(int index, std::string& serial) override;
    std::unique_ptr<qplat::UsbDevice> openBySerial(const std::string& serial) override;

    void setKnobs(const MpsseUsbKnobs& knobs);
    MpsseUsbKnobs knobs() const;
    void setBoxKnobs(const MpsseBoxKnobs& knobs);

    // Counters and settings the tests look at.
    std::size_t exchanges() const;  // writes that clocked bytes in
    // Exchanges that carried at least one whole read request, answered or
    // not; like exchanges(), counted from the last open.
    std::size_t readExchanges() const;
    // True once at least n exchanges were written, false at the deadline.
    bool waitForExchanges(std::size_t n, std::chrono::milliseconds timeout) const;
    int openCount() const;
    bool isOpen() const;
    std::string openedSerial() const;
    std::uint8_t latencyTimer() const;
    std::uint32_t inTransferSize() const;
    int clockDivisor() const;
    int resets() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace qsim
