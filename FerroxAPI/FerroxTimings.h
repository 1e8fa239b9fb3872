#pragma once
// Every fixed wait of the tester API. The exported functions use the defaults;
// tests shorten them through the C++ interface. All waits are measured on the
// steady clock from the moment they start.

namespace ferrox {

struct FerroxTimings {
    int replyWaitMs = 1000;         // a command's wait for its acknowledgement or reply
    int pollIntervalMs = 5000;      // the capture poll timer started by detect
    int terminateWaitMs = 2000;     // terminate's wait for the receive thread to end
    int readTimeoutMs = 150;        // the adapter's read time-out
    int readErrorPauseMs = 150;     // pause after a failed read before the next one
    int phyReplyWaitMs = 1000;      // flow control and link status wait for PHY replies
    int boardStatusWaitMs = 1500;   // board status wait after its frame
    int fpgaSettleMs = 8000;        // FPGA download settle wait
};

}  // namespace ferrox
