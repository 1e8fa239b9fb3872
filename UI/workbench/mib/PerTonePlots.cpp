/*
 * Draws the per-tone and PSD plots. Each Plot or Line Config choice reads MIB texts through read,
 * writes data files into the work folder with the PerToneData writers, closes them, and then
 * launches the matching script through startPlot. Any failure on the way ends in the click
 * handler's catch. There a Type mismatch, which is what a short or damaged text raises, shows the
 * length message instead of the error number.
 */
#include "UI/workbench/mib/PerTonePlots.h"

#include "UI/core/tools/PlotLauncher.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/vars/MibRead.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/mib/MibTableTexts.h"
#include "UI/workbench/mib/PerToneData.h"

namespace qdesk {
namespace {

constexpr int kScStatusTable = 4;
constexpr int kScSegmentTable = 6;
constexpr int kLinScaleParam = 2;
constexpr int kRealParam = 2;
constexpr int kImagParam = 3;
constexpr int kSegmentSelectParam = 1;
constexpr int kSegmentDataParam = 7;
constexpr int kPsdParam = 8;
constexpr int kPsdRParam = 7;
constexpr std::size_t kQlnMinLength = 10;  // shorter: no handshake yet

// The data file, plain script and standard-mode script of choices 3 to 5.
struct GroupPlot {
    // Parameter of the segment table read for this choice.
    int param;
    // Stem of the .txt, R.txt, .scr and Std.scr names.
    const char* base;
};

// Choice 3 gives log, 4 quiet line noise, and any other value signal-to-noise. Callers pass only 3
// to 5.
GroupPlot groupPlot(int choice) {
    switch (choice) {
    case 3:
        return {4, "SCStatusSegmentLog"};
    case 4:
        return {5, "SCStatusSegmentQln"};
    default:
        return {6, "SCStatusSegmentSnr"};
    }
}

void writeGroupPoints(int choice, PlotDataFile& file, const std::string& text) {
    if (choice == 3) {
        writeLogPoints(file, text);
    } else if (choice == 4) {
        writeQlnPoints(file, text);
    } else {
        writeSnrPoints(file, text);
    }
}

// The number before the first "-", e.g. "4-..." gives 4. A non-numeric text gives -1, which no
// handler acts on.
int choiceOf(const std::string& text) {
    const auto v = tryToLong(GetField(text, "-", 1));
    return v.ok() ? v.value : -1;
}

}  // namespace

PerTonePlots::PerTonePlots(DeskModule& module, const FwInfo& fwInfo, ProgramLauncher& launcher)
    : m_module(module), m_fwInfo(fwInfo), m_launcher(launcher) {}

std::string PerTonePlots::workFolder() const {
    return m_module.ctx.programFile(kWorkFolderName);
}

std::string PerTonePlots::dataPath(const std::string& name) const {
    return workFolder() + "/" + name;
}

// m_reader replaces the box read when it is set. Otherwise port 1, group 0 and interval 0 are
// fixed, so these plots read only line port 1.
std::string PerTonePlots::read(int table, int index, int param) {
    if (m_reader) {
        return m_reader(table, index, param);
    }
    return GetMIBValue(m_module, 1, 0, table, index, param, 0, 1);
}

// A failed launch becomes FileNotFound for the click handler. A launch that succeeds can still
// carry a message, and that is shown.
void PerTonePlots::startPlot(const std::string& script) {
    const PlotOutcome drawn = PlotLauncher(m_launcher).plot(script, workFolder());
    if (drawn.failed) {
        throw DeskError(ErrorNumber::FileNotFound, drawn.message);
    }
    if (!drawn.message.empty()) {
        m_module.ctx.prompter().message(drawn.message);
    }
}

// Choice 2 and any unknown choice do nothing.
void PerTonePlots::btnPlot_Click(const std::string& choiceText) {
    try {
        const int choice = choiceOf(choiceText);
        if (choice == 1) {
            plotLinear();
        } else if (choice >= 3 && choice <= 5) {
            plotByGroup(choice);
        } else if (choice == 6 || choice == 7) {
            plotSegments(choice == 7);
        }
    } catch (const std::exception& ex) {
        const DeskError e = toDeskError(ex);
        if (e.errorNumber() == ErrorNumber::TypeMismatch) {
            m_module.ctx.prompter().message(kPlotLengthMessage);
        } else {
            m_module.ctx.prompter().message("Plot have problem,error number = " + std::to_string(e.number()) +
                                            ", Desc=" + e.description());
        }
    }
}

void PerTonePlots::btnLineConf_Click(const std::string& choiceText) {
    try {
        if (choiceOf(choiceText) == 1) {
            plotPsd();
        }
    } catch (const std::exception& ex) {
        const DeskError e = toDeskError(ex);
        m_module.ctx.prompter().message("Plot have problem,Desc=" + e.description());
    }
}

// In standard mode only the local index is read. Otherwise local is read first, then remote, whose
// file and script names carry an "R" suffix. Each side's scale is read before its real and
// imaginary texts.
void PerTonePlots::plotLinear() {
    const bool bothSides = !m_module.ctx.settings().bStandard;
    for (const int index : {kLocalIndex, kRemoteIndex}) {
        if (index == kRemoteIndex && !bothSides) {
            break;
        }
        const std::string suffix = index == kRemoteIndex ? "R" : "";
        const double scale = static_cast<double>(hexWhole(read(kScStatusTable, index, kLinScaleParam)));
        for (const auto& [param, name] : {std::pair{kRealParam, "SCStatusSegmentLinReal"},
                                          std::pair{kImagParam, "SCStatusSegmentLinImg"}}) {
            const std::string parts = read(kScSegmentTable, index, param);
            PlotDataFile file(dataPath(std::string(name) + suffix + ".txt"));
            writeLinearPoints(file, parts, scale);
            file.close();
            startPlot(std::string(name) + suffix + ".scr");
        }
    }
}

void PerTonePlots::plotByGroup(int choice) {
    const GroupPlot plot = groupPlot(choice);
    const std::string local = read(kScSegmentTable, kLocalIndex, plot.param);
    // Only the quiet line noise choice checks the length. When it is too short, nothing is written
    // or plotted.
    if (choice == 4 && local.size() < kQlnMinLength) {
        m_module.ctx.prompter().message(kQlnMissingMessage);
        return;
    }
    const bool standard = m_module.ctx.settings().bStandard;
    // Outside standard mode the plain file always holds the office-side
    // modem's data and the R file the remote-terminal modem's.
    const std::string plainFile = std::string(plot.base) + ".txt";
    const std::string rFile = std::string(plot.base) + "R.txt";
    // E.g. with bRT set outside standard mode, the local read goes to the R file and the remote
    // read to the plain file.
    const bool localIsR = !standard && m_fwInfo.bRT;
    {
        PlotDataFile file(dataPath(localIsR ? rFile : plainFile));
        writeGroupPoints(choice, file, local);
        file.close();
    }
    if (!standard) {
        const std::string remote = read(kScSegmentTable, kRemoteIndex, plot.param);
        PlotDataFile file(dataPath(localIsR ? plainFile : rFile));
        writeGroupPoints(choice, file, remote);
        file.close();
    }
    startPlot(std::string(plot.base) + (standard ? "Std.scr" : ".scr"));
}

// Asks first, because it runs eight selection writes, each followed by a wait. All eight segments
// go into one file, with x running from 1 to 4096.
void PerTonePlots::plotSegments(bool gains) {
    AppContext& ctx = m_module.ctx;
    if (ctx.prompter().message(kBitsGainQuestion, {}, PromptButtons::YesNo, PromptIcon::Question) !=
        PromptAnswer::Yes) {
        return;
    }
    const std::string base = gains ? "SCStatusSegmentBitsGainAlloc-Gain" : "SCStatusSegmentBitsGainAlloc-Bits";
    PlotDataFile file(dataPath(base + ".txt"));
    for (int s = 1; s <= kToneSegments; ++s) {
        // The result is not checked: a refused selection shows in the data.
        requireLinkValue(m_module.link.WriteMIB(1, 0, kScSegmentTable, kLocalIndex, kSegmentSelectParam,
                                                " " + std::to_string(s)));
        // Waits after each segment selection before reading its data. The gains and bits waits are
        // separate constants.
        ctx.clock().sleepMs(gains ? kGainsWaitMs : kBitsWaitMs);
        writeSegmentPoints(file, read(kScSegmentTable, kLocalIndex, kSegmentDataParam), s, gains);
    }
    file.close();
    startPlot(base + ".scr");
}

// Both PSD texts are read from the local index. The R file comes from parameter 7 rather than the
// remote index, and one script draws both files.
void PerTonePlots::plotPsd() {
    const int table = ToLong(GetMIBTableNo("KV_MIB_Xdsl2LineConfProfModeSpecTable"));
    for (const auto& [param, name] :
         {std::pair{kPsdParam, "LineConfProfilePSD.txt"}, std::pair{kPsdRParam, "LineConfProfilePSDR.txt"}}) {
        const std::string words = read(table, kLocalIndex, param);
        PlotDataFile file(dataPath(name));
        writePsdPoints(file, words);
        file.close();
    }
    startPlot("LineConfProfilePSD.scr");
}

}  // namespace qdesk
