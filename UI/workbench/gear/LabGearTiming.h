#pragma once
// The fixed waits of the workbench's lab gear, in one table. The program uses
// the defaults; tests shorten them. Values are milliseconds.

namespace qdesk {

struct LabGearTiming {
    int lineSimSettleMs = 500;      // after each line-length command
    int lineSweepPauseMs = 500;     // one pause of the length sweep
    int lineSweepPauses = 61;       // pauses after each sweep step (about 30.5 s)
    int serialWriteMs = 2000;       // the whole command must leave within this
    int noiseConnectMs = 10000;     // the generator must accept within this
    int noiseReplyMs = 60000;       // each script line must be answered within this
};

}  // namespace qdesk
