#pragma once
// The libftdi1 backend of the USB device layer: FTDI chips on the bus, one
// entry per channel, as the vendor library lists them.
//
// A multi-channel chip (FT2232: two, FT4232: four) shows one entry per
// channel, its serial number followed by the channel letter ("FT1234A",
// "FT1234B"); a single-channel chip shows its serial number alone. Opening an
// entry claims that channel's interface. Every call makes its own libftdi
// context, so the backend holds no state and may be used from any thread.
// Errors of libftdi map to the statuses the link checks and are traced at the
// warn level.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/UsbDevice.h"

namespace qplat {

// Channels of an FTDI chip by USB product id (1 for unknown ones).
int ftdiChannelCount(std::uint16_t productId);
// The list entries of one chip: serial + letter per channel, or the serial alone.
std::vector<std::string> ftdiChannelSerials(const std::string& chipSerial, std::uint16_t productId);

class FtdiUsbBackend final : public UsbBackend {
public:
    UsbStatus deviceCount(int& count) override;
    UsbStatus serialNumber(int index, std::string& serial) override;
    std::unique_ptr<UsbDevice> openBySerial(const std::string& serial) override;
};

}  // namespace qplat
