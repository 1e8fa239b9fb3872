/*
 * Maps Windows-style paths to Linux ones through a common root and per-drive roots kept under
 * upper-case letters. The common root starts as the home folder, and an empty setting or reset
 * restores it.
 */
#include "UI/core/base/PathMapper.h"

#include "UI/core/base/AsciiText.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace qdesk {
namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string PathMapper::homeFolder() {
    // Not taken from the environment of a program started with raised rights.
    if (const char* home = ::secure_getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    // Either source counts only when it names an absolute folder; otherwise "/" is used.
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
        return pw->pw_dir;
    }
    return "/";
}

void PathMapper::setDefaultRoot(std::string root) {
    m_defaultRoot = root.empty() ? homeFolder() : std::move(root);
}

bool PathMapper::setDriveRoot(char letter, std::string root) {
    if (!isLetter(letter)) {
        return false;
    }
    if (root.empty()) {
        m_driveRoots.erase(toUpperAscii(letter));
    } else {
        m_driveRoots[toUpperAscii(letter)] = std::move(root);
    }
    return true;
}

void PathMapper::reset() {
    m_defaultRoot = homeFolder();
    m_driveRoots.clear();
}

std::string PathMapper::driveRoot(char letter) const {
    auto it = m_driveRoots.find(toUpperAscii(letter));
    return it != m_driveRoots.end() ? it->second : m_defaultRoot;
}

std::string PathMapper::toLocal(std::string_view path) const {
    std::string rest(path);
    for (char& c : rest) {
        if (c == '\\') {
            c = '/';
        }
    }
    // Without a letter and colon at the front, only the backslashes are turned: dir\a gives dir/a.
    if (rest.size() < 2 || rest[1] != ':' || !isLetter(rest[0])) {
        return rest;
    }
    std::string root = driveRoot(rest[0]);
    rest.erase(0, 2);
    // "C:dir" (relative to the drive's folder) lands under the root as well.
    const auto first = rest.find_first_not_of('/');
    // Every leading slash is dropped, so "C:\log" and "C:log" both leave "log".
    rest.erase(0, first == std::string::npos ? rest.size() : first);
    // Trailing slashes of the root are cut, but a lone "/" is kept.
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    if (rest.empty()) {
        return root;
    }
    // Example: root "/srv/lab/" and "C:\log\test" give "/srv/lab/log/test"; root "/" gives
    // "/log/test".
    return root == "/" ? root + rest : root + "/" + rest;
}

}  // namespace qdesk
