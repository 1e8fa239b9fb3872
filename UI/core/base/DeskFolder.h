#pragma once
// Where a person's desk files live. The program's own folder (the
// installation: the program, its libraries, QuelbrinHost.ini and the files
// it ships, such as the plot scripts in work/ and an empty default.scr) is
// also the folder of the settings, logs, maps, scripts and plots when it is
// the running person's own folder that they may write: a build, the demo, a
// personal copy. An installed program's folder belongs to root and nobody
// writes it; each person then gets a desk folder of their own,
// $XDG_DATA_HOME/quelbrin (by default ~/.local/share/quelbrin), made at the
// first start with mode 0700 and given the installation's shipped files it
// lacks. A file the person already has is never replaced.
//
// The desk folder is the person's alone: theirs, writable by nobody else,
// and reached through a symbolic link only when the link is theirs (or
// root's). It is resolved and checked once, and opened: the program then
// works in that opened folder (its current folder), so a link switched or a
// folder renamed after the check changes nothing.

#include <string>

namespace qdesk {

// The program's words for a folder whose path holds a blank.
constexpr const char* kBlankFolderMessage =
    "Current directory have space,please run linewatch in normal directory, for example 'My Documents' is not "
    "allowed";

struct DeskFolder {
    std::string folder;  // the desk folder; "" when error says why there is none
    std::string error;
};

// The desk folder for the program in installFolder, run by the process's
// effective user. xdgDataHome and home come from the environment (null:
// unset); a relative XDG_DATA_HOME is ignored, as the base-folder rules say.
DeskFolder chooseDeskFolder(const std::string& installFolder, const char* xdgDataHome, const char* home);

struct OpenedDeskFolder {
    int fd = -1;  // the opened desk folder (the caller's to keep or close); -1 when error says why
    std::string error;
};

// Makes the desk folder ready and opens it. A path holding a blank is
// refused before anything is made (kBlankFolderMessage). The folder and
// its missing parents are made (mode 0700); the folder must be the running
// user's and writable by nobody else (the message says how to fix it); a
// symbolic link on the way is followed only when it is the user's or
// root's, as the link itself was opened: each name is opened without
// following it and checked as opened, so a name swapped meanwhile is
// refused, never followed. Unless the desk is the installation itself, each
// regular file of the installation's work/ folder and each shipped desk
// file (default.scr) that the desk lacks is copied there, read through
// installHeld (the installation as held open since start,
// qplat::ProgramFolder::held; "" reads installFolder itself).
OpenedDeskFolder openDeskFolder(const std::string& deskFolder, const std::string& installFolder,
                                const std::string& installHeld = {});

// The desk folder, once opened, is entered (made the current folder) and
// named in full to people and other programs; paths naming it are opened
// through the current folder again, never by walking the name anew, so the
// folder checked at start is the folder used. holdCurrentFolderAs() says
// the current folder is the one so named ("" forgets it); every file
// operation of the desk passes its path through throughHeldFolder(), which
// turns name and name/rest into "." and "rest" and leaves any other path
// as it is.
void holdCurrentFolderAs(const std::string& name);
std::string throughHeldFolder(const std::string& path);

// openDeskFolder(), the folder closed again: "" or what failed.
std::string prepareDeskFolder(const std::string& deskFolder, const std::string& installFolder,
                              const std::string& installHeld = {});

}  // namespace qdesk
