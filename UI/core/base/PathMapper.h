#pragma once
// Windows-style paths, as settings files and scripts hold them, to Linux
// paths: every backslash becomes a slash, and a drive letter with its colon
// ("C:", either case) becomes the root set for that drive, or the common
// root when none is. The common root is the user's home folder unless set,
// so a default log path such as c:\log\test lands in ~/log/test, where a
// normal user can create it; with DRIVEROOT=/ it is /log/test, with
// DRIVE_C=/srv/lab /srv/lab/log/test. A path without a drive letter only
// has its backslashes turned; a Linux path passes unchanged.
//
// Configured from the settings file (DRIVEROOT, DRIVE_<letter>). Used on the
// user-interface thread.

#include <map>
#include <string>
#include <string_view>

namespace qdesk {

class PathMapper {
public:
    // The user's home folder ($HOME, else the password database's), or "/"
    // when neither names one.
    static std::string homeFolder();

    // The common root of drives without a root of their own; "" restores
    // the home folder.
    void setDefaultRoot(std::string root);
    // The root of one drive (letter in either case); "" removes it. A
    // character that is not a letter is refused with false.
    bool setDriveRoot(char letter, std::string root);
    // Back to the home folder as the common root and no drive roots.
    void reset();

    std::string toLocal(std::string_view path) const;

    const std::string& defaultRoot() const { return m_defaultRoot; }
    std::string driveRoot(char letter) const;

private:
    std::string m_defaultRoot = homeFolder();
    std::map<char, std::string> m_driveRoots;  // by upper-case letter
};

}  // namespace qdesk
