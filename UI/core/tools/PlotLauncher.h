#pragma once
// Drawing a gnuplot script: one way for every plot of the desk (the
// monitor's history, the workbench's per-tone plots and its "plot" command).
//
// With a display (DISPLAY set) gnuplot draws into a window of its X11
// terminal titled "Quelbrin plot: <script name>", kept open after gnuplot
// ends. With none, the plot goes to "<script name>.png" in the script's
// working folder, beside its data, and the outcome says where. gnuplot is
// waited for up to waitMs and reaped; a gnuplot that cannot start or ends
// with an error gives its first error line. One that is still busy at the
// deadline is left running (the launcher reaps it later). Stateless apart
// from the launcher; user-interface thread only.

#include <string>
#include <string_view>

#include "UI/core/base/ProgramLauncher.h"

namespace qdesk {

inline constexpr const char* kGnuplotProgram = "gnuplot";
inline constexpr const char* kPlotWindowTitle = "Quelbrin plot: ";
inline constexpr int kPlotWaitMs = 10000;

struct PlotOutcome {
    bool failed = false;
    std::string pngPath;  // the picture, when it was written to a file
    std::string message;  // for the operator: where the picture is, or why nothing was drawn; "" for a window
};

class PlotLauncher {
public:
    explicit PlotLauncher(ProgramLauncher& launcher, int waitMs = kPlotWaitMs)
        : m_launcher(launcher), m_waitMs(waitMs) {}

    // script: a path or a name in folder; folder: gnuplot's working folder,
    // where the script finds its data.
    PlotOutcome plot(const std::string& script, const std::string& folder);

    // Whether a plot window can be shown.
    static bool displayAvailable();
    // The line of gnuplot's error output that says what went wrong: the
    // first error report, else the first warning, else the first line.
    static std::string firstErrorLine(std::string_view errorText);

private:
    ProgramLauncher& m_launcher;
    int m_waitMs;
};

}  // namespace qdesk
