#include "UI/core/base/PathMapper.h"

#include "UI/core/base/AsciiText.h"

namespace qdesk {
namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

void PathMapper::setDefaultRoot(std::string root) {
    m_defaultRoot = root.empty() ? std::string(kDefaultRoot) : std::move(root);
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
    m_defaultRoot = std::string(kDefaultRoot);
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
    if (rest.size() < 2 || rest[1] != ':' || !isLetter(rest[0])) {
        return rest;
    }
    std::string root = driveRoot(rest[0]);
    rest.erase(0, 2);
    // "C:dir" (relative to the drive's folder) lands under the root as well.
    const auto first = rest.find_first_not_of('/');
    rest.erase(0, first == std::string::npos ? rest.size() : first);
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    if (rest.empty()) {
        return root;
    }
    return root == "/" ? root + rest : root + "/" + rest;
}

}  // namespace qdesk
