#pragma once
// The host's own settings file "QuelbrinHost.ini" beside the program (the
// installation folder, which the person's desk folder may not be):
// settings of this computer that must not travel with the settings file
// operators pass around (the advanced mode's access code, the numeric tool
// to start). KEY=VALUE lines read as the settings file's (IniLines); the
// later of two equal keys wins. User-interface thread.

#include "UI/core/base/AppContext.h"

#include <optional>
#include <string>
#include <string_view>

namespace qdesk {

inline constexpr const char* kHostSettingsFileName = "QuelbrinHost.ini";

// The value of key (upper case), nullopt when the file or the key is
// absent. A file that cannot be read is traced and counts as absent.
std::optional<std::string> readHostSetting(AppContext& ctx, std::string_view key);

}  // namespace qdesk
