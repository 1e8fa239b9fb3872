// The tester emulator's ports over fake time, and what tests read of them.

#include "sim/tester/TesterEmulator.h"

#include "sim/tester/BigEndian.h"

namespace fxsim {

std::vector<Bytes> TesterEmulator::advance(std::chrono::nanoseconds elapsed) {
    std::lock_guard lock(m_mutex);
    std::vector<Bytes> out;
    // Port 1 runs before port 2, so port 1's forwarded captures come first in the output, and all
    // counter reports follow the captures.
    runPort(1, elapsed, out);
    runPort(2, elapsed, out);
    const auto interval = std::chrono::milliseconds(m_knobs.reportIntervalMs);
    for (int portNo = 1; portNo <= 2; ++portNo) {
        Port& p = port(portNo);
        if (!p.statistics) {
            continue;
        }
        p.sinceReport += elapsed;
        // For example, with a 1000 ms interval, 300 ms already accumulated and 2500 ms elapsed,
        // the total of 2800 ms yields one report and leaves 800 ms toward the next.
        if (p.sinceReport >= interval) {
            // One report with the latest counters stands for every interval that passed.
            p.sinceReport %= interval;
            out.push_back(counterReportLocked(portNo));
        }
    }
    return out;
}

void TesterEmulator::runPort(int portNo, std::chrono::nanoseconds elapsed, std::vector<Bytes>& out) {
    Port& p = port(portNo);
    // The stream reports how many packets it sent in the elapsed time at the PHY's current speed.
    // Every packet has the stream's length, so the transmitted bytes are that count times the
    // length.
    const std::uint64_t sent = p.stream.run(elapsed, p.phy.speedMbps());
    if (sent == 0) {
        return;
    }
    const std::uint64_t bytes = sent * p.stream.length();
    p.counters.txPackets += sent;
    p.counters.txBytes += bytes;
    // Without the cross cable, sent packets count only toward transmission and never reach the
    // other port.
    if (!m_knobs.crossCable) {
        return;
    }
    const int otherNo = portNo == 1 ? 2 : 1;
    Port& other = port(otherNo);
    // Only the receiving port's link is checked. Its receive counters then include every packet,
    // whether or not it is captured.
    if (!other.phy.linkUp()) {
        return;
    }
    other.counters.rxPackets += sent;
    other.counters.rxBytes += bytes;
    std::size_t forwarded = 0;
    for (std::uint64_t i = 0; i < sent; ++i) {
        // The capture is asked about each packet, so its own accounting sees all of them. Only the
        // first 16 accepted packets become frames, and each may take one or two frames. With 100
        // packets accepted, 16 are forwarded.
        if (other.capture.receive() && forwarded < kMaxForwardedPerAdvance) {
            // The packet is the sending stream's packet, but it carries the receiving port's
            // capture code.
            for (Bytes& f : capturedPacket(otherNo, p.stream.packet())) {
                out.push_back(std::move(f));
            }
            ++forwarded;
        }
    }
}

Bytes TesterEmulator::counterReportLocked(int portNo) const {
    const Port& p = port(portNo);
    // The report is 392 bytes with the port's code (0x2010 or 0x2110). Unlike the static
    // counterReport, it fills the UDF field from the capture.
    Bytes f = testerFrame(portNo == 2 ? 0x2110 : 0x2010, Bytes(kCounterReportBytes - 16, 0));
    putBe64(f, kReportRxPackets, p.counters.rxPackets);
    putBe64(f, kReportRxBytes, p.counters.rxBytes);
    putBe64(f, kReportUdfCount, p.capture.udfCount());
    putBe64(f, kReportTxPackets, p.counters.txPackets);
    putBe64(f, kReportTxBytes, p.counters.txBytes);
    return f;
}

Bytes TesterEmulator::portCounterReport(int portNo) const {
    std::lock_guard lock(m_mutex);
    return counterReportLocked(portNo);
}

PortCounters TesterEmulator::counters(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).counters;
}

bool TesterEmulator::statisticsRunning(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).statistics;
}

EmulatedStream::State TesterEmulator::streamState(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).stream.state();
}

Bytes TesterEmulator::streamPacket(int portNo) const {
    std::lock_guard lock(m_mutex);
    const EmulatedStream& s = port(portNo).stream;
    // An empty result means the stream has no complete packet ready.
    return s.ready() ? s.packet() : Bytes{};
}

std::uint64_t TesterEmulator::streamPacketsPerRun(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).stream.packetsPerRun();
}

std::uint32_t TesterEmulator::streamGapWord(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).stream.gapWord();
}

bool TesterEmulator::capturing(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).capture.capturing();
}

bool TesterEmulator::udfRunning(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).capture.udfRunning();
}

std::uint64_t TesterEmulator::udfCount(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).capture.udfCount();
}

std::array<std::uint8_t, 4> TesterEmulator::udfSelectors(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).capture.selectors();
}

std::uint16_t TesterEmulator::captureControlWord(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).capture.controlWord();
}

std::array<std::uint16_t, 2> TesterEmulator::captureLimits(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).capture.limits();
}

Bytes TesterEmulator::captureFilterBlocks(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).capture.filterBlocks();
}

bool TesterEmulator::linkUp(int portNo) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).phy.linkUp();
}

Bytes TesterEmulator::setCable(int portNo, bool connected) {
    std::lock_guard lock(m_mutex);
    port(portNo).phy.setCable(connected);
    // The returned notice reflects the registers after the cable change.
    return phyNoticeLocked(portNo);
}

Bytes TesterEmulator::setPartnerAbilities(int portNo, std::uint16_t abilities) {
    std::lock_guard lock(m_mutex);
    port(portNo).phy.setPartnerAbilities(abilities);
    // The returned notice reflects the registers after the partner's abilities change.
    return phyNoticeLocked(portNo);
}

EmulatedFpga::State TesterEmulator::fpgaState() const {
    std::lock_guard lock(m_mutex);
    return m_fpga.state();
}

Bytes TesterEmulator::fpgaImage() const {
    std::lock_guard lock(m_mutex);
    return m_fpga.image();
}

int TesterEmulator::fpgaLoadsCompleted() const {
    std::lock_guard lock(m_mutex);
    return m_fpga.loadsCompleted();
}

void TesterEmulator::setBoardStatus(Bytes body) {
    std::lock_guard lock(m_mutex);
    m_boardStatus = std::move(body);
}

}  // namespace fxsim
