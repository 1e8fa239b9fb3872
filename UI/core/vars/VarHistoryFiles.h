#pragma once
// The history plot files of a variable: the log written by clsVar::DumpHis
// (VarHistoryFiles.cpp holds it) and the gnuplot script written here.
// User-interface thread.

#include <string>
#include <string_view>

namespace qdesk {

inline constexpr const char* kVarHistoryLog = "work/varhis.log";
inline constexpr const char* kHistoryPlotScript = "work/varhis_gnu.scr";

// Seconds of a millisecond tick in their shortest form: 12345 gives
// "12.345", 7000 gives "7".
std::string tickSeconds(long long tickMs);

// A text put between double quotes in a gnuplot script, without the
// characters gnuplot would act on there (quotes, backquotes, backslashes)
// and without control characters.
std::string cleanPlotText(std::string_view text);

// Writes the five-line plot script for id "1"/"2" (time) or "3"/"4"
// (count); any other id gives an empty file. Ends silently on a file error.
void GenHisPlotScript(const std::string& id, const std::string& path, const std::string& title);

}  // namespace qdesk
