#pragma once
// Recording and playback of the box's sample stream, as the settings window
// drives them through QuelbrinLink's record store: the recorder mode (live,
// record, playback), start and stop of playback with its move step, seek,
// single steps, the dump and load of the sample log, and the once-a-second
// view of the record time and the play position.
//
// The window feeds it its controls' values and shows what it returns. The
// tick at the cursor goes to showTick (the monitor's change log) when set.
// A library that cannot be reached throws DeskError to the caller.
// User-interface thread only.

#include "UI/core/vars/DeskModule.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qdesk {

enum class RecorderMode { Normal = 0, Rec = 1, Play = 2 };

class SampleRecorder {
public:
    static constexpr int kMoveStepLimit = 360;

    explicit SampleRecorder(DeskModule& module) : m_module(module) {}

    RecorderMode mode() const { return m_mode; }
    bool playing() const { return m_playing; }
    std::int32_t playTotal() const { return m_iPlayTotal; }

    // Switches the recorder; leaving Play stops playback (SysSetting.bPlaying).
    void setMode(RecorderMode mode);
    // Starts playback; "" when started, else the message to show.
    std::string startPlay(const std::string& moveStepText);
    void stopPlay();
    // The scroll bar moved to value (1..100): seeks there; the tick text.
    std::string seek(int scrollValue);
    // One sample on (+1) or back (-1); the tick text.
    std::string step(int direction);
    void reset();
    void dump();
    // Loads the sample log; the play total after it.
    std::int32_t load();
    // "Tick:<t>" for the sample at the cursor, passed on to showTick.
    std::string showTick();

    // The once-a-second view: the label text ("" leaves it), and the scroll
    // value to show (0 leaves it) while playback runs.
    struct TimerView {
        std::string label;
        int scrollValue = 0;
    };
    TimerView timerTick();

    std::function<void(std::int32_t)> showTickHook;

private:
    int action(int code, int value = 0);

    DeskModule& m_module;
    RecorderMode m_mode = RecorderMode::Normal;
    bool m_playing = false;
    std::uint64_t m_recordStartMs = 0;
    std::int32_t m_iPlayTotal = 0;
};

}  // namespace qdesk
