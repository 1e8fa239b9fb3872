#pragma once
// The start of the operator program, before and while its main window opens.
//
// RunMain: refuses a program folder whose path holds a blank (a message and
// nothing else: no settings read, no file written); sets the settings' start
// values and reads the settings file; loads the variable map in use and
// "hw.lst"; applies the chip's group file and default group file; loads the
// script groups of "default.scr". An error none of them handles shows
// "Exception catch in main, error number:<n>):<description>" and the
// program ends without a window.
//
// LoadLinkSettings: the main window's load hands the display rectangle and
// the USB link timing to QuelbrinLink (codes 28 to 34) and writes the start
// banner. An error (the library cannot be loaded) gives the text
// "MDI_load error: num=<n>,desc=<description>" and no banner; the window
// opens all the same.
//
// User-interface thread only.

#include "UI/core/base/DeskFolder.h"  // kBlankFolderMessage
#include "UI/core/vars/DeskModule.h"

#include <string>

namespace qdesk {

enum class StartupOutcome { ShowWindow, Refused, Failed };

// 33 dashes, two blanks, the two words, two blanks, 33 dashes.
std::string StartBanner();

StartupOutcome RunMain(DeskModule& m);

// "" when done, else the load-error text to show.
std::string LoadLinkSettings(DeskModule& m);

// The program folder becomes the current folder (the library writes its
// capture logs there). false when it cannot.
bool EnterProgramFolder(AppContext& ctx);

}  // namespace qdesk
