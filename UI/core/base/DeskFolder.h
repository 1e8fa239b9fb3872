#pragma once
// Where a person's desk files live. The program's own folder (the
// installation: the program, its libraries, QuelbrinHost.ini and the files
// it ships, such as the plot scripts in work/) is also the folder of the
// settings, logs, maps, scripts and plots when it is the running person's
// own folder that they may write: a build, the demo, a personal copy. An
// installed program's folder belongs to root and nobody writes it; each
// person then gets a desk folder of their own, $XDG_DATA_HOME/quelbrin
// (by default ~/.local/share/quelbrin), made at the first start with mode
// 0700 and given the installation's shipped files it lacks. A file the
// person already has is never replaced.

#include <string>

namespace qdesk {

struct DeskFolder {
    std::string folder;  // the desk folder; "" when error says why there is none
    std::string error;
};

// The desk folder for the program in installFolder, run by the process's
// effective user. xdgDataHome and home come from the environment (null:
// unset); a relative XDG_DATA_HOME is ignored, as the base-folder rules say.
DeskFolder chooseDeskFolder(const std::string& installFolder, const char* xdgDataHome, const char* home);

// Makes a desk folder other than the installation ready: the folder and
// its parents are made (mode 0700) when missing, an existing one must be a
// folder of the running user, and each regular file of the installation's
// work/ folder that the desk's work/ lacks is copied there. "" or what failed.
std::string prepareDeskFolder(const std::string& deskFolder, const std::string& installFolder);

}  // namespace qdesk
