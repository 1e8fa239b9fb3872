#include "UI/core/tools/SampleRecorder.h"

#include "UI/core/base/Conversions.h"

#include <algorithm>

namespace qdesk {

int SampleRecorder::action(int code, int value) {
    return requireLinkValue(m_module.link.QBAction(code, value));
}

void SampleRecorder::setMode(RecorderMode mode) {
    SysSetting& s = m_module.ctx.settings();
    // Playback stops in every mode, so the main window is never kept from
    // closing by a playback that no longer runs.
    m_playing = false;
    s.bPlaying = false;
    if (mode == RecorderMode::Play) {
        action(ACTION_PLAYSTOP);
    }
    if (mode == RecorderMode::Rec) {
        m_recordStartMs = m_module.ctx.clock().tickMs();
    }
    m_mode = mode;
    action(ACTION_RECMODE, static_cast<int>(mode));
    m_iPlayTotal = action(ACTION_GETTOTAL);
}

std::string SampleRecorder::startPlay(const std::string& moveStepText) {
    const Converted<std::int32_t> moveStep = tryToLong(moveStepText);
    if (!moveStep.ok()) {
        return "MoveStep need to numeric!";
    }
    if (moveStep.value >= kMoveStepLimit) {
        return "MoveStep need to <360";
    }
    action(ACTION_MOVESTEP, moveStep.value);
    action(ACTION_PLAY);
    m_playing = true;
    m_module.ctx.settings().bPlaying = true;
    return {};
}

void SampleRecorder::stopPlay() {
    m_playing = false;
    // The flag follows the click even when the library cannot be reached, so
    // the main window never stays locked open by a playback that is not running.
    m_module.ctx.settings().bPlaying = false;
    action(ACTION_PLAYSTOP);
}

std::string SampleRecorder::seek(int scrollValue) {
    action(ACTION_SEEK, ToLong(scrollValue / 100.0 * m_iPlayTotal));
    return showTick();
}

std::string SampleRecorder::step(int direction) {
    action(ACTION_STEP, direction);
    return showTick();
}

void SampleRecorder::reset() {
    action(ACTION_SEEK, 0);
}

void SampleRecorder::dump() {
    action(ACTION_DUMPREC);
}

std::int32_t SampleRecorder::load() {
    action(ACTION_LOADREC);
    m_iPlayTotal = action(ACTION_GETTOTAL);
    return m_iPlayTotal;
}

std::string SampleRecorder::showTick() {
    const std::int32_t tick = action(ACTION_GETTICK);
    if (showTickHook && m_module.ctx.settings().bFormOpen[3]) {
        showTickHook(tick);
    }
    return "Tick:" + std::to_string(tick);
}

SampleRecorder::TimerView SampleRecorder::timerTick() {
    TimerView view;
    if (m_mode == RecorderMode::Rec) {
        const std::uint64_t now = m_module.ctx.clock().tickMs();
        const std::uint64_t secs = now > m_recordStartMs ? (now - m_recordStartMs) / 1000 : 0;
        view.label = "Recorded: " + std::to_string(secs / 60) + " m : " + std::to_string(secs % 60) + " s";
    } else if (m_mode == RecorderMode::Play && m_playing) {
        const std::int32_t pos = action(ACTION_GETPOS);
        int value = 100;
        if (m_iPlayTotal >= 1) {
            // Clamped before rounding, so a cursor far past the total cannot overflow.
            value = ToLong(std::clamp(pos / (m_iPlayTotal / 100.0), 1.0, 100.0));
        }
        view.label = showTick();
        view.scrollValue = value;
    }
    return view;
}

}  // namespace qdesk
