#pragma once
// WorkbenchOptions: the pieces and timings the workbench (Workbench) is made
// with. What the program gives by default and tests replace.

#include "UI/core/binding/FxApi.h"
#include "UI/core/tools/AnalysisTools.h"
#include "UI/core/tools/LabSerialPort.h"
#include "UI/core/tools/NumericTool.h"
#include "UI/workbench/gear/LabGearTiming.h"
#include "UI/workbench/gear/LineSimPort.h"
#include "UI/workbench/runner/RunnerServices.h"

namespace qdesk {

class NoiseGenSocket;

// What the program gives by default and tests replace: null pieces are the
// real ones (the tester bridge from the program folder, termios serial
// ports, a Qt socket, no numeric tool).
struct WorkbenchOptions {
    RunnerTiming runnerTiming;
    LabGearTiming gearTiming;
    AnalysisTiming analysisTiming;
    FxApi* fx = nullptr;
    LineSimPort* comm1 = nullptr;
    LabSerialPort* comm2 = nullptr;
    NoiseGenSocket* winsock = nullptr;
    NumericTool* numericTool = nullptr;
};

}  // namespace qdesk
