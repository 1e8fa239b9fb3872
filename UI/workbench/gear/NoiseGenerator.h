#pragma once
// The noise generator's script player: connects to SysSetting.strNGIP and
// SysSetting.iNGPort and plays a script in lock step, one line per reply.
// Only lines that contain "!STX" (case-sensitive) are sent, verbatim and
// without a line end; other lines are skipped.
//
// The run: SetupNoiseGenerator connects; the connect event sends the first
// "!STX" line; every reply is shown in the caption (with logging) and logged,
// and the next line goes out; after the last line the connection closes,
// the caption shows "Script run complete" and btnSetupNoise is enabled again.
// btnSetupNoise stays disabled from its click until the run ends, the
// connection closes or an error is reported; the command runner waits on
// setupNoiseEnabled().
//
// Every way out of a run closes the script and the connection, so a run can
// never hold the runner's wait: a missing script, a script without any
// "!STX" line, a socket error and the socket's connect and reply deadlines
// all end it. The first socket error of the object's life shows
// "Winsock error:" and its description; later ones show nothing.
//
// Owns the script while it plays; the socket and context are borrowed.
// User-interface thread only.

#include "UI/core/base/AppContext.h"
#include "UI/core/base/ControlState.h"
#include "UI/workbench/gear/LabGearTiming.h"
#include "UI/workbench/gear/NoiseGenSocket.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qdesk {

class NoiseGenerator {
public:
    // ShowCaption(text, bLog) of the main window.
    using CaptionFn = std::function<void(const std::string& text, bool bLog)>;

    NoiseGenerator(AppContext& ctx, NoiseGenSocket& socket, CaptionFn caption, LabGearTiming timing = {});
    NoiseGenerator(const NoiseGenerator&) = delete;
    NoiseGenerator& operator=(const NoiseGenerator&) = delete;
    ~NoiseGenerator();

    // lineType other than 1 does nothing. Returns 0.
    std::int32_t SetupNoiseGenerator(std::int32_t lineType, const std::string& scriptPath);

    // Ends the run playing, if any, as its end does (the connection closes,
    // btnSetupNoise is enabled again): the runner's Stop.
    void stopPlaying() { endRun(true); }

    // The enabled state of btnSetupNoise.
    const ButtonState& btnSetupNoise() const { return m_btnSetupNoise; }
    bool setupNoiseEnabled() const { return m_btnSetupNoise.enabled; }
    void setSetupNoiseEnabled(bool enabled) { m_btnSetupNoise.enabled = enabled; }

    const std::string& strNoiseScript() const { return m_strNoiseScript; }
    bool bWinsockErrShown() const { return m_bWinsockErrShown; }
    bool playing() const { return m_scriptOpen; }
    // Lines sent in the current or last run.
    std::size_t linesSent() const { return m_linesSent; }

private:
    void Winsock1_Connect();
    void Winsock1_DataArrival(const std::string& data);
    void Winsock1_Close();
    void Winsock1_Error(const std::string& description);

    // The next "!STX" line of the open script; false at its end.
    bool nextScriptLine(std::string& line);
    void endRun(bool closeSocket);
    void sendLine(const std::string& line);
    void log(const std::string& text);

    AppContext& m_ctx;
    NoiseGenSocket& m_socket;
    CaptionFn m_caption;
    LabGearTiming m_timing;

    std::string m_strNoiseScript;
    bool m_bWinsockErrShown = false;
    ButtonState m_btnSetupNoise;  // the window's caption
    bool m_scriptOpen = false;
    std::vector<std::string> m_lines;  // the open script's lines
    std::size_t m_nextLine = 0;
    std::size_t m_linesSent = 0;
};

}  // namespace qdesk
