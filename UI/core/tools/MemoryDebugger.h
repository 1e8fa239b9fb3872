#pragma once
// The memory debugger's logic: the analysis captures (the ten DumpLog files
// "<kind>.log" that QuelbrinLink writes into the program folder on QBAction
// code 5), their memo lines ("%QUELBR:" + text, put before the data lines),
// the named versions kept per line-simulator model and loop in the folder
// "<model>_<loop>" under the program folder (files
// "<kind>_<model>_<loop>_<version>.log"), and the plots through the numeric
// tool's analysis script ToneStudy2.
//
// Capture kind i + 1 of code 5 is the check box i; its file name is
// kCaptureNames[i]. Failures are messages through the prompter (texts in the
// .cpp). The dump loop lets window messages through between kinds, so a stop
// request (requestStop) made by a click is seen before the next kind.
// User-interface thread only.

#include "UI/core/base/Clock.h"
#include "UI/core/vars/DeskModule.h"
#include "UI/core/tools/NumericTool.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qdesk {

inline constexpr int kCaptureKinds = 10;
inline constexpr std::array<const char*, kCaptureKinds> kCaptureNames = {
    "NoiseFloor", "ChannelResp", "ReverbNoCpNoise", "ReverbCpNoise", "MedleyNoise",
    "FFTout",     "RxFiFo",      "Ftbuf",           "tbuf2",         "ChannelPhase"};
inline constexpr const char* kMemoPrefix = "%QUELBR:";
inline constexpr const char* kNoNumericToolMessage = "Please run MatLab First,Cmd is MatLab/automation";

using CaptureChoice = std::array<bool, kCaptureKinds>;

// "N400", "UserModel".
std::vector<std::string> lineSimModels();
// The loops of a model in their order; none for an unknown model.
std::vector<std::string> modelLoops(const std::string& model);

// The memo text when not empty, else MMDDmmDD of now (month, day, minute,
// day again, two digits each).
std::string versionLabel(const std::string& memo, const LocalTime& now);

// The memo lines of a detail text: pieces cut at CR LF, trimmed, each after
// the prefix; a text without CR LF is one line with its end blanks removed;
// an empty text gives none.
std::vector<std::string> SplitDetailMemo(const std::string& text);

// The version a backup file name gives: the text between the third "_" and
// the first "." after it; nullopt when the name has no such place.
std::optional<std::string> versionOfBackupName(const std::string& fileName);

class MemoryDebugger {
public:
    MemoryDebugger(DeskModule& module, NumericTool& numericTool);

    std::string backupFolder(const std::string& model, const std::string& loop) const;
    std::string backupFile(const std::string& kindName, const std::string& model, const std::string& loop,
                           const std::string& version) const;

    // Versions of model and loop, sorted; none when the folder is missing.
    std::vector<std::string> versions(const std::string& model, const std::string& loop) const;
    // The memo of a version, its lines without prefix joined by CR LF; ""
    // when its NoiseFloor backup is missing.
    std::string versionMemo(const std::string& model, const std::string& loop, const std::string& version);

    // Appends the memo lines (memo) or the other lines of the file to
    // lines; false when the file is missing or cannot be read (shown).
    bool ReadDumpLog(bool memo, const std::string& path, std::vector<std::string>& lines);

    // Stores the current captures as a version with the detail memo; the
    // number of kinds backed up (the backup stops at the first missing
    // capture). -1 when the label cannot name a file (shown).
    int BackupCurrent(const std::string& model, const std::string& loop, const std::string& memo,
                      const std::string& detail);
    // Copies a version's backups over the current captures; false when
    // its NoiseFloor backup is missing.
    bool RestoreVersion(const std::string& model, const std::string& loop, const std::string& version);

    // The analysis script over the chosen kinds (first: its start call too);
    // a failure shows failureText().
    void PlotWithMatlab(bool first, const CaptureChoice& chosen);
    // The same without the message; false when the tool failed.
    bool runToneStudy(bool first, const CaptureChoice& chosen);
    // What a failed tone study shows (numericToolFailureText): the busy
    // message, nothing after an interrupt, the tool's error line when the
    // command failed, else kNoNumericToolMessage.
    std::string failureText() const;

    // One capture of each chosen kind; the largest attempt count. Stops
    // taking kinds once a stop was requested, and clears the request.
    int DumpLogs(const CaptureChoice& chosen);
    // Asks a running dump to skip its remaining kinds; outside a dump it
    // does nothing, so a STOP while idle never empties the next dump.
    void requestStop() {
        if (m_dumping) {
            m_bStopDump = true;
        }
    }
    bool stopRequested() const { return m_bStopDump; }
    bool dumping() const { return m_dumping; }

private:
    DeskModule& m_module;
    NumericTool& m_numericTool;
    bool m_bStopDump = false;
    bool m_dumping = false;
};

}  // namespace qdesk
