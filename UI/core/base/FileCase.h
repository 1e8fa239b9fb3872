#pragma once
// Files found whatever the case of their name, as the system the settings
// and scripts were written for finds them. The command runner lower-cases
// every line, so "plot LineConfProfilePSD.scr" asks for
// lineconfprofilepsd.scr; a Linux file system keeps the case of names.
//
// findFileAnyCase(path), on a Linux path:
//  - path itself when something of that name exists;
//  - else the one entry of its folder whose name reads as the last name of
//    path without regard to case (NameText.h: a Latin-1 name on the disk
//    is found by its UTF-8 spelling too);
//  - else (none, or several differing only in case) path unchanged, so the
//    caller's missing-file message names what was asked for.
// Only the last name is matched so; the folders are taken as named. Reads
// the folder on each call; any thread.

#include <string>

namespace qdesk {

std::string findFileAnyCase(const std::string& path);

}  // namespace qdesk
