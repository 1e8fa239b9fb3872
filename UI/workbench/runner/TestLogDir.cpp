/*
 * Builds test log directory names and makes their missing levels. CreateDirTree maps the path to
 * the local form first, then calls makeLevel on each prefix ending before a '/', and last on the
 * whole path without trailing slashes. makeLevel skips a level that exists as anything. currentDir
 * and testLogSubPath only join text.
 */
#include "UI/workbench/runner/TestLogDir.h"
#include "UI/core/base/DeskFolder.h"

#include "UI/core/base/DeskError.h"

#include <cerrno>
#include <sys/stat.h>

namespace qdesk {
namespace {

bool somethingExists(const std::string& path) {
    struct stat st {};
    return ::stat(throughHeldFolder(path).c_str(), &st) == 0;
}

void makeLevel(const std::string& level) {
    if (level.empty() || somethingExists(level)) {
        return;
    }
    // EEXIST counts as made, so a level created between the stat and the mkdir is no error.
    if (::mkdir(throughHeldFolder(level).c_str(), 0777) != 0 && errno != EEXIST) {
        throw fileError(errno, errno == ENOENT);
    }
}

}  // namespace

std::string TestLogDir::currentDir() const {
    return BasePath + SubPath + "\\" + std::to_string(Counter);
}

std::string testLogSubPath(bool ot, bool noise) {
    return std::string(ot ? "\\OT" : "\\RT") + (noise ? "\\WithNoise" : "\\WithoutNoise");
}

void CreateDirTree(AppContext& ctx, const std::string& path) {
    if (path.find_first_of("\\/") == std::string::npos) {
        return;
    }
    // Levels are cut after mapping, so a base folder given the Linux way
    // ("/srv/logs") gets its missing parents made too.
    const std::string local = ctx.localPath(path);
    for (std::size_t i = 0; i < local.size(); ++i) {
        // i > 0 skips the root slash: "/srv/logs" makes "/srv" here and "/srv/logs" below.
        if (local[i] == '/' && i > 0) {
            makeLevel(local.substr(0, i));
        }
    }
    std::string whole = local;
    // size > 1 keeps a lone "/" whole; "/srv/logs/" becomes "/srv/logs".
    while (whole.size() > 1 && whole.back() == '/') {
        whole.pop_back();
    }
    makeLevel(whole);
}

}  // namespace qdesk
