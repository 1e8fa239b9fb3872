#pragma once
// The per-tone plots of the MIB table window: sub-carrier status (linear and
// logarithmic channel, quiet line noise, signal-to-noise ratio, bits and
// gains per tone) and the PSD breakpoints of the line profile.
//
// Each plot reads its data as hex text (GetMIBValue, mode 1, port 1, group
// 0, interval 0; local index 1, remote index 129), writes PlotDataFiles into
// the program folder's "work" folder and starts gnuplot there on one of the
// plot scripts the installation ships in that folder, through PlotLauncher
// (a window, or a picture beside the data without a display).
//
// The two click handlers show their own messages and never throw. Bits and
// gains block the caller for their waits (8 x 100 ms or 8 x 1000 ms on the
// context's clock). User-interface thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/vars/FwInfo.h"
#include "UI/core/base/ProgramLauncher.h"

#include <functional>
#include <string>

namespace qdesk {

inline constexpr const char* kWorkFolderName = "work";
inline constexpr const char* kPlotLengthMessage =
    "Get MIB data length is not correct, maybe MIB change or quelbrin read have problem";
inline constexpr const char* kQlnMissingMessage = "Qln not available only after handshake, please connect the line";
inline constexpr const char* kBitsGainQuestion = "It need about 1 min to generate plot, processing?";
inline constexpr int kBitsWaitMs = 100;
inline constexpr int kGainsWaitMs = 1000;
inline constexpr int kLocalIndex = 1;
inline constexpr int kRemoteIndex = 129;

// Reads one data text: (table, index, parameter) -> hex text.
using MibTextReader = std::function<std::string(int table, int index, int param)>;

class PerTonePlots {
public:
    PerTonePlots(DeskModule& module, const FwInfo& fwInfo, ProgramLauncher& launcher);

    // Replaces GetMIBValue as the source of the data texts.
    void setReader(MibTextReader reader) { m_reader = std::move(reader); }

    // The plot of a cmbSCStatusSegmentT choice ("5-..."); choices other than
    // 1 and 3 to 7 do nothing.
    void btnPlot_Click(const std::string& choiceText);
    // The plot of a cmbLineConf choice; only "1-PSD setting" does anything.
    void btnLineConf_Click(const std::string& choiceText);

    std::string workFolder() const;

private:
    void plotLinear();
    void plotByGroup(int choice);
    void plotSegments(bool gains);
    void plotPsd();
    void startPlot(const std::string& script);
    std::string read(int table, int index, int param);
    std::string dataPath(const std::string& name) const;

    DeskModule& m_module;
    const FwInfo& m_fwInfo;
    ProgramLauncher& m_launcher;
    MibTextReader m_reader;
};

}  // namespace qdesk
