#pragma once
// The "Test Condition" frame of the workbench: the line simulator channel
// and length, the noise switch and the two set-up buttons, as state and
// actions a window mirrors (cmbSim, cmbDistance, chkNoise, btnSetupLine,
// btnSetupNoise).
//
// btnSetupLine_Click: a numeric distance sets that length on the channel;
// any other distance ("TEST") sweeps 0 to 1750 in steps of 250, pausing
// 61 x 500 ms (letting window messages through) after each step; the sweep
// ends early when shouldStop says so (the window closing). A channel that
// is not a whole number from 1 to 24 shows "LineSim Port must be a number
// from 1 to 24" and sends nothing. btnSetupNoise_Click disables the noise
// button, sets up the line, then plays <program folder>/5500_<distance>.scr
// (a refused channel ends there and enables the button again).
// User-interface thread only.

#include "UI/core/base/AppContext.h"
#include "UI/core/base/ControlState.h"
#include "UI/workbench/gear/LabGearTiming.h"
#include "UI/workbench/gear/LineSimPort.h"
#include "UI/workbench/gear/NoiseGenerator.h"

#include <functional>
#include <string>
#include <vector>

namespace qdesk {

class LineSimFrame {
public:
    LineSimFrame(AppContext& ctx, LineSimPort& comm1, NoiseGenerator& noise, LabGearTiming timing = {});

    // The window's load: channels "1" to "24" with "1" selected, then the
    // chkNoise click.
    void load();

    void chkNoise_Click(bool checked);
    void btnSetupLine_Click();
    void btnSetupNoise_Click();

    ComboState cmbSim;
    ComboState cmbDistance;
    bool chkNoise = false;
    std::function<bool()> shouldStop;

private:
    bool channel(std::int32_t& value);

    AppContext& m_ctx;
    LineSimPort& m_comm1;
    NoiseGenerator& m_noise;
    LabGearTiming m_timing;
};

}  // namespace qdesk
