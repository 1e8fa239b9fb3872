/*
 * Turns the Test Condition frame's clicks into line simulator commands and noise script runs. Both
 * buttons check the channel through channel(). btnSetupNoise_Click disables the noise generator's
 * button first. Only the refusal path here or NoiseGenerator's end of run enables it again, and
 * that releases a runner waiting on the button.
 */
#include "UI/workbench/gear/LineSimFrame.h"

#include "UI/core/base/Conversions.h"
#include "UI/workbench/gear/LineSim.h"
#include "UI/workbench/gear/LineSimCommand.h"

namespace qdesk {

LineSimFrame::LineSimFrame(AppContext& ctx, LineSimPort& comm1, NoiseGenerator& noise, LabGearTiming timing)
    : m_ctx(ctx), m_comm1(comm1), m_noise(noise), m_timing(timing) {}

void LineSimFrame::load() {
    cmbSim.items = SimChannelItems();
    cmbSim.text = cmbSim.items.front();
    chkNoise_Click(chkNoise);
}

void LineSimFrame::chkNoise_Click(bool checked) {
    chkNoise = checked;
    // Refilling the list also resets the chosen distance to "TEST", so each switch of the noise
    // box discards the earlier choice.
    cmbDistance.items = DistanceItems(checked);
    cmbDistance.text = cmbDistance.items.front();
}

bool LineSimFrame::channel(std::int32_t& value) {
    const auto c = tryToLong(cmbSim.text);
    if (!c.ok() || c.value < 1 || c.value > 24) {
        m_ctx.prompter().message("LineSim Port must be a number from 1 to 24");
        return false;
    }
    value = c.value;
    return true;
}

void LineSimFrame::btnSetupLine_Click() {
    std::int32_t ch = 0;
    if (!channel(ch)) {
        return;
    }
    const auto length = tryToLong(cmbDistance.text);
    if (length.ok()) {
        SetupLineSim(m_ctx, m_comm1, 1, ch, length.value, m_timing);
        return;
    }
    for (const std::int32_t d : SweepLengths()) {
        SetupLineSim(m_ctx, m_comm1, 1, ch, d, m_timing);
        // Window messages are processed before shouldStop is asked, so a close request can arrive
        // in time; an empty shouldStop never ends the sweep.
        for (int i = 0; i < m_timing.lineSweepPauses; ++i) {
            m_ctx.events().processEvents();
            if (shouldStop && shouldStop()) {
                return;
            }
            m_ctx.clock().sleepMs(m_timing.lineSweepPauseMs);
        }
    }
}

void LineSimFrame::btnSetupNoise_Click() {
    m_noise.setSetupNoiseEnabled(false);
    std::int32_t ch = 0;
    if (!channel(ch)) {
        m_noise.setSetupNoiseEnabled(true);
        return;
    }
    btnSetupLine_Click();
    // A distance of "1000" plays 5500_1000.scr and "TEST" plays 5500_TEST.scr.
    m_noise.SetupNoiseGenerator(1, m_ctx.programFile("5500_" + cmbDistance.text + ".scr"));
}

}  // namespace qdesk
