/*
 * Finds a file whose last name matches regardless of case. The path is first tried as given with
 * lstat, so even a dangling link counts as present. Only when that fails is the folder listed for
 * a single case-insensitive match. Both the check and the listing go through throughHeldFolder, so
 * paths inside the held desk folder are read through the current folder.
 */
#include "UI/core/base/FileCase.h"

#include "UI/core/base/DeskFolder.h"
#include "UI/core/base/NameText.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace qdesk {
namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

std::string findFileAnyCase(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(throughHeldFolder(path).c_str(), &st) == 0) {
        return path;
    }
    const std::size_t slash = path.find_last_of('/');
    // "a/b" gives folder "a" and name "b"; "/x" gives "/"; a bare "x" gives ".".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return path;
    }
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(throughHeldFolder(folder).c_str()));
    if (!dir) {
        return path;
    }
    std::string found;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!sameNameNoCase(name, entry->d_name)) {
            continue;
        }
        if (!found.empty()) {
            return path;  // several: none of them is the one meant
        }
        found = entry->d_name;
    }
    if (found.empty()) {
        return path;
    }
    // The folder part is kept exactly as the caller spelled it, and only the last name takes the
    // disk's spelling.
    return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}

}  // namespace qdesk
