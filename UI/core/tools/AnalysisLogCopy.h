#pragma once
// Keeping a copy of the analysis dump "run.out" of the program folder under
// a name the engineer chooses. A bare name lands in the program folder;
// settings-style paths go through the path mapper. An existing target is
// replaced only after the engineer says Yes, and only once there is a dump
// to put in its place. Messages go through the prompter. User-interface
// thread only.

#include "UI/core/base/AppContext.h"

#include <string>

namespace qdesk {

// true when the copy was written.
bool SaveAnalysisLog(AppContext& ctx, const std::string& pathText);

}  // namespace qdesk
