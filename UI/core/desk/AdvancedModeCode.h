#pragma once
// The access code of the settings window's advanced mode: eleven letters
// and digits, compared exactly. It is a setting of the host, kept out of
// the settings file that operators pass around: the line ADVCODE=<code> of
// "QuelbrinHost.ini" in the program folder, else the default. A code in
// that file that is not eleven letters and digits is traced (without the
// code) and the default stays. The code is never logged or shown.
// User-interface thread only.

#include "UI/core/base/AppContext.h"
#include "UI/core/base/HostSettingsFile.h"

#include <string>

namespace qdesk {

constexpr const char* kDefaultAdvancedModeCode = "Gl4ssT0wer9";

std::string LoadAdvancedModeCode(AppContext& ctx);

// True when the entered text is the code; the comparison takes as long
// whatever the text, so its time says nothing about the code.
bool IsAdvancedModeCode(const std::string& entered, const std::string& code);

}  // namespace qdesk
