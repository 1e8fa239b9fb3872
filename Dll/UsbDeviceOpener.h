#pragma once
// Opens channel A of the box's USB chip and sets its serial engine up.
//
// Runs on the caller's thread during connect. When the module has no serial
// number yet, it asks the backend for the list: none is a failure, one chip
// (one or two channels) lends device 0's serial number to the module for this
// and every later connect, three or more need the operator to choose one. Then
// it opens by serial number, resets, puts the engine in MPSSE mode, sets the
// latency timer and transfer size, and writes the set-up block. Each failing
// step shows its box with the library's caption, sets connected false and
// returns null. The settle waits come from the context's timing table.

#include <memory>
#include <string>

#include "platform/UsbDevice.h"

namespace qlink {

struct LinkContext;

struct UsbOpenResult {
    std::unique_ptr<qplat::UsbDevice> device;  // null when the open failed
    std::string serial;                         // the serial number used
};

UsbOpenResult openUsbDevice(const LinkContext& context, qplat::UsbBackend& backend);

}  // namespace qlink
