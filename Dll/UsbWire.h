#pragma once
// The write and read steps of one USB exchange, shared by the worker, the
// open's set-up write and the test write.
//
// writeAll: one overlapped write; a pending write is waited for; on the
// host's transfer-quota error it pauses and writes again while keepGoing()
// holds (or once, when retries are off); any other error is traced and the
// caller goes on, as the read that follows tells what came of it.
//
// readExchange: reads exactly buffer.size() bytes. A read that is still short
// waits one read time of the device at a time; after kReadWaitLimit short
// waits it gives up (Short). keepGoing() false stops waiting (Stopped). A
// failed queue status or read ends it at once. `got` tells how many bytes
// came in every case. Callers hold the device for the whole exchange.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Tick.h"
#include "platform/TraceSink.h"
#include "platform/UsbDevice.h"

namespace qlink {

constexpr int kReadWaitLimit = 999;
constexpr int kQuotaPauseMs = 10;
constexpr int kWritePendingWaits = 100;

enum class ReadEnd { Complete, Short, Stopped, StatusFailed, ReadFailed };

struct ReadOutcome {
    ReadEnd end = ReadEnd::Complete;
    std::size_t got = 0;
};

inline void traceIo(const char* text) {
    qplat::trace(qplat::TraceLevel::Warn, text);
}

template <typename KeepGoing>
bool writeAll(qplat::UsbDevice& device, std::span<const std::uint8_t> data, int pendingPauseMs,
              KeepGoing keepGoing, bool retryQuota = false) {
    for (;;) {
        std::size_t written = 0;
        qplat::UsbIo r = device.write(data, written);
        if (r == qplat::UsbIo::Done) {
            return true;
        }
        if (r == qplat::UsbIo::Pending) {
            qplat::sleepMs(pendingPauseMs);
            for (int i = 0; i < kWritePendingWaits && r == qplat::UsbIo::Pending && keepGoing(); ++i) {
                r = device.waitWrite(written);
            }
            return r == qplat::UsbIo::Done;
        }
        if (r == qplat::UsbIo::QuotaExceeded) {
            qplat::sleepMs(kQuotaPauseMs);
            traceIo("\nWriteFile with ERROR_WORKING_SET_QUOTA");
            if (retryQuota && keepGoing()) {
                continue;
            }
            return false;
        }
        traceIo("\nNot Penging Error");
        return false;
    }
}

template <typename KeepGoing>
ReadOutcome readExchange(qplat::UsbDevice& device, std::span<std::uint8_t> buffer, KeepGoing keepGoing) {
    ReadOutcome out;
    for (;;) {
        qplat::UsbIo r = device.read(buffer, out.got);
        if (r == qplat::UsbIo::Done) {
            return out;
        }
        if (r == qplat::UsbIo::QuotaExceeded) {
            qplat::UsbQueueStatus status;
            qplat::sleepMs(kQuotaPauseMs);
            if (device.queueStatus(status) != qplat::UsbStatus::Ok) {
                out.end = ReadEnd::StatusFailed;
                return out;
            }
            if (!keepGoing()) {
                out.end = ReadEnd::Stopped;
                return out;
            }
            continue;
        }
        if (r == qplat::UsbIo::Failed) {
            out.end = ReadEnd::ReadFailed;
            return out;
        }
        // Pending: every wait takes the device's read time, so this never spins.
        for (int shortWaits = 0; out.got < buffer.size();) {
            if (!keepGoing()) {
                out.end = ReadEnd::Stopped;
                return out;
            }
            r = device.waitRead(buffer, out.got);
            if (r == qplat::UsbIo::Failed) {
                out.end = ReadEnd::ReadFailed;
                return out;
            }
            if (out.got < buffer.size() && ++shortWaits >= kReadWaitLimit) {
                out.end = ReadEnd::Short;
                return out;
            }
        }
        return out;
    }
}

}  // namespace qlink
