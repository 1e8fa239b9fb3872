#pragma once
// The settings file "QuelbrinUI.ini" in the program folder: KEY=VALUE lines
// ended by CR LF, no sections. Keys compare without case and surrounding
// blanks; values are taken without surrounding blanks and TABs; a line's
// value ends at a second "="; the later of two equal keys wins.
//
// LoadIni fills SysSetting from the file. A missing file leaves the start
// values alone; an existing one first gets the reader's defaults. Unknown
// keys, blank lines and lines without "=" are skipped. A value that is not a
// number where a number belongs, a number outside 32 bits, or PORTS above 24
// throws DeskError (the program's start-up shows it and ends); the lines
// before it stay applied. A few values that no later use could work with
// (a TCP port outside 0..65535, SOCSIZE below 1, a negative USB_CLOCK or
// PORTS, LINESIMPORT outside 0..256, a CIPHERKEY that is not eight lower-case
// letters) keep the value they had and are traced. An unreadable file throws
// its file error.
//
// Besides SysSetting the file holds the host's own settings, which LoadIni
// hands to the context: COM<n>=<device> (ComNameMapper), DRIVEROOT=<folder>
// and DRIVE_<letter>=<folder> (PathMapper), CIPHERKEY. A NUMERICTOOL line is
// only noted (SysSetting.strIgnoredNumericTool): the numeric tool is named in
// the host's own file, QuelbrinHost.ini (numericToolProgram).
//
// SaveIni writes the keys it owns in its fixed order, then every other line
// of the existing file as it was (read-only keys such as TOOLS, the host's
// settings, unknown keys), through writeFileAtomically(). The transport keys
// are the writer's own: USB only with COMMVER 10, IP and PORT only with 30.
// A failure is traced and returned, and the old file stays whole; an
// existing file that cannot be read is not overwritten, so no key is lost.
// User-interface thread.

#include "UI/core/base/AppContext.h"
#include "UI/core/base/DeskFiles.h"

#include <string>

namespace qdesk {

constexpr const char* kSettingsFileName = "QuelbrinUI.ini";

void LoadIni(AppContext& ctx);

// hooks: the atomic writer's test seam. The failure, if any.
FileError SaveIni(AppContext& ctx, const AtomicWriteHooks* hooks = nullptr);

// The text SaveIni writes for these settings over an existing file's text.
std::string SettingsText(const SysSetting& s, const std::string& existingText);

}  // namespace qdesk
