/*
 * Lists and opens the channels of FTDI chips through libftdi and libusb. Each backend call creates
 * its own ftdi context and runs enumerate, which expands every chip on the bus into one Channel
 * per channel. The context and device list are freed when the call returns. The exception is
 * openBySerial, which hands its opened context to an FtdiUsbDevice. The device forwards each
 * operation to that context and maps negative libftdi results through check and statusOf, tracing
 * them at warn level. After close the context is gone, and every later call except close returns
 * InvalidHandle or Failed.
 */
#include "platform/FtdiUsbBackend.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <memory>

#include "platform/TraceSink.h"

namespace qplat {
namespace {

// Upper bound of one bulk read; with the latency timer the chip answers much
// sooner, with data or with an empty status packet.
constexpr int kReadTimeoutMs = 100;
// Both timeouts are stored on the context in openBySerial, after ftdi_usb_open_dev has succeeded.
constexpr int kWriteTimeoutMs = 1000;
// Capacity of the zero-filled buffer handed to ftdi_usb_get_strings for one chip's serial number.
constexpr std::size_t kSerialChars = 64;

// Frees the context on every early return of the backend calls, and on destruction of an
// FtdiUsbDevice.
struct ContextDeleter {
    void operator()(ftdi_context* ctx) const { ftdi_free(ctx); }
};
using ContextPtr = std::unique_ptr<ftdi_context, ContextDeleter>;

// The Channel.device pointers from enumerate belong to this list, so each caller keeps the list
// alive until it has finished with them, including through ftdi_usb_open_dev.
struct ListDeleter {
    void operator()(ftdi_device_list* list) const { ftdi_list_free(&list); }
};
using ListPtr = std::unique_ptr<ftdi_device_list, ListDeleter>;

// One list entry. The device pointer is not owned, and interfaceIndex is the channel letter's
// offset from 'A'.
struct Channel {
    libusb_device* device = nullptr;
    std::string serial;
    int interfaceIndex = 0;  // 0 for channel A
};

// Reads libftdi's last error text from ctx, so it must be called right after the failing call on
// that same context.
void traceFtdi(ftdi_context* ctx, const char* what) {
    trace(TraceLevel::Warn, std::string("ftdi: ") + what + ": " + ftdi_get_error_string(ctx));
}

// Lists every channel of every FTDI chip. `list` keeps the devices referenced.
UsbStatus enumerate(ftdi_context* ctx, ListPtr& list, std::vector<Channel>& channels) {
    ftdi_device_list* raw = nullptr;
    const int found = ftdi_usb_find_all(ctx, &raw, 0, 0);
    // Ownership is taken before the result is checked, so whatever libftdi returned is freed on
    // the error path too.
    list.reset(raw);
    if (found < 0) {
        traceFtdi(ctx, "find devices");
        return UsbStatus::IoError;
    }
    for (ftdi_device_list* node = raw; node != nullptr; node = node->next) {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(node->dev, &desc) != 0) {
            return UsbStatus::IoError;
        }
        // Zero-filled, so a chip with no serial number yields "", and a two-channel chip then
        // lists as "A" and "B".
        char serial[kSerialChars] = {};
        // A chip with no serial number has no string to ask for.
        if (desc.iSerialNumber != 0 &&
            ftdi_usb_get_strings(ctx, node->dev, nullptr, 0, nullptr, 0, serial, sizeof serial) < 0) {
            traceFtdi(ctx, "read serial number");
            return UsbStatus::IoError;
        }
        // For example, serial "XY12" with product id 0x6011 gives "XY12A" to "XY12D", recorded
        // below with interface indexes 0 to 3.
        const auto names = ftdiChannelSerials(serial, desc.idProduct);
        for (std::size_t i = 0; i < names.size(); ++i) {
            channels.push_back({node->dev, names[i], static_cast<int>(i)});
        }
    }
    return UsbStatus::Ok;
}

UsbStatus statusOf(int rc) {
    if (rc >= 0) {
        return UsbStatus::Ok;
    }
    // libftdi's "USB device unavailable" is -2 or -3 depending on the call,
    // but its handle is cleared in both cases.
    return UsbStatus::IoError;
}

class FtdiUsbDevice final : public UsbDevice {
public:
    explicit FtdiUsbDevice(ContextPtr ctx) : m_ctx(std::move(ctx)) {}
    ~FtdiUsbDevice() override { close(); }

    // Passing -1 without a context makes check return InvalidHandle without tracing.
    UsbStatus reset() override { return check(m_ctx ? ftdi_usb_reset(m_ctx.get()) : -1, "reset"); }
    UsbStatus setBitMode(std::uint8_t mask, std::uint8_t mode) override {
        return check(m_ctx ? ftdi_set_bitmode(m_ctx.get(), mask, mode) : -1, "set bit mode");
    }
    UsbStatus setLatencyTimer(std::uint8_t ms) override {
        return check(m_ctx ? ftdi_set_latency_timer(m_ctx.get(), ms) : -1, "set latency timer");
    }
    UsbStatus setUsbParameters(std::uint32_t in, std::uint32_t out) override {
        if (!m_ctx) {
            return UsbStatus::InvalidHandle;
        }
        // A size of 0 leaves that direction unchanged. The read size is set first, so a failure
        // there skips the write size.
        if (in != 0 && ftdi_read_data_set_chunksize(m_ctx.get(), in) < 0) {
            return check(-1, "set read chunk size");
        }
        if (out != 0 && ftdi_write_data_set_chunksize(m_ctx.get(), out) < 0) {
            return check(-1, "set write chunk size");
        }
        return UsbStatus::Ok;
    }
    UsbStatus queueStatus(UsbQueueStatus& status) override {
        if (!m_ctx) {
            return UsbStatus::InvalidHandle;
        }
        // The modem status round trip proves the device is still there.
        unsigned short modem = 0;
        if (ftdi_poll_modem_status(m_ctx.get(), &modem) < 0) {
            return check(-1, "poll status");
        }
        // Only bytes libftdi has already buffered count as received; txBytes is reported as 0,
        // matching waitWrite.
        status.rxBytes = m_ctx->readbuffer_remaining;
        status.txBytes = 0;
        return UsbStatus::Ok;
    }
    UsbIo write(std::span<const std::uint8_t> data, std::size_t& written) override {
        written = 0;
        // Sends at most 1 << 20 bytes per call; 2,500,000 bytes go out as 1,048,576 + 1,048,576 +
        // 402,848 when each call takes its whole chunk. A short write continues from where it
        // stopped, and a return of 0 ends the loop as a failure.
        while (m_ctx && written < data.size()) {
            const int chunk = static_cast<int>(std::min<std::size_t>(data.size() - written, 1 << 20));
            const int rc = ftdi_write_data(m_ctx.get(), data.data() + written, chunk);
            if (rc <= 0) {
                traceFtdi(m_ctx.get(), "write");
                return rc == LIBUSB_ERROR_NO_MEM ? UsbIo::QuotaExceeded : UsbIo::Failed;
            }
            written += static_cast<std::size_t>(rc);
        }
        // A closed device reports Failed even for empty data.
        return m_ctx ? UsbIo::Done : UsbIo::Failed;
    }
    // write has already returned only after handing over every byte, so there is nothing left to
    // wait for.
    UsbIo waitWrite(std::size_t&) override { return m_ctx ? UsbIo::Done : UsbIo::Failed; }
    UsbIo read(std::span<std::uint8_t> buffer, std::size_t& got) override { return readSome(buffer, got); }
    UsbIo waitRead(std::span<std::uint8_t> buffer, std::size_t& got) override { return readSome(buffer, got); }
    // Can be called twice; the destructor calls it again after an explicit close.
    void close() override {
        if (m_ctx) {
            ftdi_usb_close(m_ctx.get());
            m_ctx.reset();
        }
    }

private:
    // One bulk transfer: returns as soon as the chip sends a packet, which the
    // latency timer bounds even when no data came.
    UsbIo readSome(std::span<std::uint8_t> buffer, std::size_t& got) {
        // got carries the bytes already in buffer from earlier calls with the same buffer; a value
        // past the end is rejected.
        if (!m_ctx || got > buffer.size()) {
            return UsbIo::Failed;
        }
        // A full buffer ends without any USB transfer.
        if (got == buffer.size()) {
            return UsbIo::Done;
        }
        // Fills only the rest of the buffer: with 64 bytes and got 20, up to 44 bytes land at
        // offset 20.
        const int rc = ftdi_read_data(m_ctx.get(), buffer.data() + got, static_cast<int>(buffer.size() - got));
        if (rc < 0) {
            traceFtdi(m_ctx.get(), "read");
            return UsbIo::Failed;
        }
        got += static_cast<std::size_t>(rc);
        // A short transfer, including one of 0 bytes when the chip had no data, yields Pending so
        // the caller calls again.
        return got == buffer.size() ? UsbIo::Done : UsbIo::Pending;
    }
    // Traces only while a context exists to read the error from.
    UsbStatus check(int rc, const char* what) {
        if (rc < 0 && m_ctx) {
            traceFtdi(m_ctx.get(), what);
        }
        return m_ctx ? statusOf(rc) : UsbStatus::InvalidHandle;
    }

    ContextPtr m_ctx;
};

}  // namespace

int ftdiChannelCount(std::uint16_t productId) {
    switch (productId) {
        case 0x6010:  // FT2232C/D/H
            return 2;
        case 0x6011:  // FT4232H
        case 0x6048:  // FT4232HA
            return 4;
        default:
            // Unknown product ids count as one channel, so their entry is the bare serial number.
            return 1;
    }
}

std::vector<std::string> ftdiChannelSerials(const std::string& chipSerial, std::uint16_t productId) {
    const int channels = ftdiChannelCount(productId);
    if (channels == 1) {
        return {chipSerial};
    }
    std::vector<std::string> out;
    for (int i = 0; i < channels; ++i) {
        // Letters run from 'A' by index, matching interfaceIndex in enumerate and the INTERFACE_A
        // offset in openBySerial.
        out.push_back(chipSerial + static_cast<char>('A' + i));
    }
    return out;
}

UsbStatus FtdiUsbBackend::deviceCount(int& count) {
    count = 0;
    ContextPtr ctx(ftdi_new());
    if (!ctx) {
        return UsbStatus::InsufficientResources;
    }
    ListPtr list;
    std::vector<Channel> channels;
    const UsbStatus status = enumerate(ctx.get(), list, channels);
    // Counts whatever enumerate collected before a failure, even when the status returned is not
    // Ok.
    count = static_cast<int>(channels.size());
    return status;
}

// Each call enumerates again, so an index refers to the bus as it stands at that call.
UsbStatus FtdiUsbBackend::serialNumber(int index, std::string& serial) {
    ContextPtr ctx(ftdi_new());
    if (!ctx) {
        return UsbStatus::InsufficientResources;
    }
    ListPtr list;
    std::vector<Channel> channels;
    const UsbStatus status = enumerate(ctx.get(), list, channels);
    if (status != UsbStatus::Ok) {
        return status;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= channels.size()) {
        return UsbStatus::DeviceNotFound;
    }
    serial = channels[static_cast<std::size_t>(index)].serial;
    return UsbStatus::Ok;
}

std::unique_ptr<UsbDevice> FtdiUsbBackend::openBySerial(const std::string& serial) {
    ContextPtr ctx(ftdi_new());
    if (!ctx) {
        return nullptr;
    }
    ListPtr list;
    std::vector<Channel> channels;
    if (enumerate(ctx.get(), list, channels) != UsbStatus::Ok) {
        return nullptr;
    }
    // With duplicate serials, the first channel in enumeration order is opened.
    const auto it = std::find_if(channels.begin(), channels.end(),
                                 [&](const Channel& c) { return c.serial == serial; });
    if (it == channels.end()) {
        trace(TraceLevel::Warn, "ftdi: no channel with serial number " + serial);
        return nullptr;
    }
    // "XY12C" has index 2 and so opens INTERFACE_C. The interface is set before opening because
    // the open claims the interface chosen.
    const auto iface = static_cast<ftdi_interface>(INTERFACE_A + it->interfaceIndex);
    if (ftdi_set_interface(ctx.get(), iface) < 0 || ftdi_usb_open_dev(ctx.get(), it->device) < 0) {
        traceFtdi(ctx.get(), "open");
        return nullptr;
    }
    // These timeouts govern every later transfer of the returned device.
    ctx->usb_read_timeout = kReadTimeoutMs;
    ctx->usb_write_timeout = kWriteTimeoutMs;
    return std::make_unique<FtdiUsbDevice>(std::move(ctx));
}

}  // namespace qplat
