#pragma once
// The test log directory of the command runner: each repeated, looped or
// line-length run gets a directory of its own, BasePath & SubPath & "\" &
// Counter (for example c:\log\test\OT\WithoutNoise\0). Paths stay in the
// Windows form the scripts and the Log Path box use; they are mapped to
// Linux paths (AppContext::localPath) only when a directory is made.
// User-interface thread only.

#include "UI/core/base/AppContext.h"

#include <cstdint>
#include <string>

namespace qdesk {

struct TestLogDir {
    std::int32_t Mode = 0;  // 1 after a loop or linesim form started, 2 after Repeat started
    std::string BasePath;   // the Log Path, or the program folder when it is empty
    std::string SubPath;    // "\OT" or "\RT", then "\WithNoise" or "\WithoutNoise"
    std::int32_t Counter = 0;

    // BasePath & SubPath & "\" & Counter.
    std::string currentDir() const;
};

// "\OT" or "\RT", then "\WithNoise" or "\WithoutNoise".
std::string testLogSubPath(bool ot, bool noise);

// Creates every missing level of a directory path, from the left. A level
// that exists as a directory or as a file counts as existing. A path with
// neither "\" nor "/" creates nothing. Throws DeskError when a level cannot
// be made.
void CreateDirTree(AppContext& ctx, const std::string& path);

}  // namespace qdesk
