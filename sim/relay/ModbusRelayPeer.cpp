/*
 * Runs a Modbus RTU server on end B of a pseudo-terminal cable, for tests to drive from end A. The
 * constructor starts serve() on a jthread and waits on m_changed until serve() sets m_ready or
 * m_startError. serve() then answers each request and checks it against the one power-coil write
 * it expects. Under m_mutex it copies the coils, appends the frame and signals m_changed. The
 * query methods read that state under the same mutex, and waitForFrames() sleeps on m_changed.
 */
#include "sim/relay/ModbusRelayPeer.h"

#include <errno.h>
#include <modbus/modbus.h>

#include <memory>
#include <stdexcept>

namespace qsim {

namespace {

constexpr int kCoilCount = 256;
constexpr std::chrono::seconds kStartDeadline{10};

struct ModbusDeleter {
    void operator()(modbus_t* ctx) const {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
struct MappingDeleter {
    void operator()(modbus_mapping_t* m) const { modbus_mapping_free(m); }
};

}  // namespace

ModbusRelayPeer::ModbusRelayPeer(int baud) : m_coils(kCoilCount, false) {
    m_thread = std::jthread([this, baud](std::stop_token st) { serve(st, baud); });
    std::unique_lock lock(m_mutex);
    // Wakes when serve() reports either outcome, or after ten seconds if it has reported neither.
    const bool done = m_changed.wait_for(lock, kStartDeadline, [this] { return m_ready || !m_startError.empty(); });
    if (!done || !m_startError.empty()) {
        const std::string why = done ? m_startError : "server did not start";
        // Unlocked before joining, because serve() takes m_mutex to report and would otherwise
        // block against this thread.
        lock.unlock();
        m_thread.request_stop();
        m_thread.join();
        throw std::runtime_error("relay peer: " + why);
    }
}

ModbusRelayPeer::~ModbusRelayPeer() {
    m_thread.request_stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void ModbusRelayPeer::violation(std::string text) {
    std::lock_guard lock(m_mutex);
    m_violations.push_back(std::move(text));
}

void ModbusRelayPeer::serve(std::stop_token stop, int baud) {
    std::unique_ptr<modbus_t, ModbusDeleter> ctx(modbus_new_rtu(m_cable.endB().c_str(), baud, 'N', 8, 1));
    std::unique_ptr<modbus_mapping_t, MappingDeleter> map(modbus_mapping_new(kCoilCount, 0, 0, 0));
    const auto fail = [this](const std::string& why) {
        std::lock_guard lock(m_mutex);
        m_startError = why;
        m_changed.notify_all();
    };
    if (!ctx || !map) {
        fail("libmodbus context or mapping failed");
        return;
    }
    modbus_set_slave(ctx.get(), kSlave);
    // Bounds each modbus_receive() wait at 50 000 microseconds (kStopCheckMs times 1000), so the
    // loop sees a stop request within about 50 ms even on an idle line.
    modbus_set_indication_timeout(ctx.get(), 0, kStopCheckMs * 1000);
    if (modbus_connect(ctx.get()) != 0) {
        fail(std::string("modbus_connect: ") + modbus_strerror(errno));
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_ready = true;
        m_changed.notify_all();
    }
    std::vector<std::uint8_t> query(MODBUS_RTU_MAX_ADU_LENGTH);
    while (!stop.stop_requested()) {
        const int n = modbus_receive(ctx.get(), query.data());
        if (n == 0) {
            continue;  // a request for another slave, already ignored by libmodbus
        }
        if (n < 0) {
            if (errno != ETIMEDOUT) {
                violation(std::string("receive: ") + modbus_strerror(errno));
                // Discards bytes left over from the failed frame before the next receive.
                modbus_flush(ctx.get());
            }
            continue;
        }
        std::vector<std::uint8_t> frame(query.begin(), query.begin() + n);
        // In RTU a write-single-coil request is exactly 8 bytes: slave, function, two address
        // bytes, two value bytes and the CRC. A frame of any other shape is logged, but it is
        // still answered and recorded below.
        if (frame.size() != 8 || frame[0] != kSlave || frame[1] != MODBUS_FC_WRITE_SINGLE_COIL ||
            ((frame[2] << 8) | frame[3]) != kPowerCoil) {
            violation("unexpected request of " + std::to_string(frame.size()) + " bytes");
        }
        // The reply updates map's coils first, so the copy below sees the written value.
        modbus_reply(ctx.get(), query.data(), n, map.get());
        std::lock_guard lock(m_mutex);
        for (int i = 0; i < kCoilCount; ++i) {
            m_coils[static_cast<std::size_t>(i)] = map->tab_bits[i] != 0;
        }
        m_frames.push_back(std::move(frame));
        m_changed.notify_all();
    }
}

bool ModbusRelayPeer::waitForFrames(std::size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // Counts every frame since construction, not only those that arrive after this call.
    return m_changed.wait_for(lock, timeout, [&] { return m_frames.size() >= n; });
}

std::vector<std::vector<std::uint8_t>> ModbusRelayPeer::frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}

std::optional<bool> ModbusRelayPeer::coil(std::uint16_t address) const {
    std::lock_guard lock(m_mutex);
    if (address >= m_coils.size()) {
        return std::nullopt;
    }
    return m_coils[address];
}

std::vector<std::string> ModbusRelayPeer::violations() const {
    std::lock_guard lock(m_mutex);
    return m_violations;
}

}  // namespace qsim
