/*
 * Looks up one key in the host settings file in the installation folder by parsing each of its
 * lines; a missing or unreadable file yields no value.
 */
#include "UI/core/base/HostSettingsFile.h"

#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/IniLines.h"
#include "platform/TraceSink.h"

namespace qdesk {

std::optional<std::string> readHostSetting(AppContext& ctx, std::string_view key) {
    const std::string path = ctx.installFile(kHostSettingsFileName);
    if (!fileExists(path)) {
        return std::nullopt;
    }
    std::string bytes;
    // A truthy result from readFile marks a failed read.
    if (readFile(path, bytes)) {
        qplat::trace(qplat::TraceLevel::Warn, std::string(kHostSettingsFileName) + " could not be read");
        return std::nullopt;
    }
    std::optional<std::string> value;
    for (const std::string_view raw : splitIniLines(bytes)) {
        IniLine line = parseIniLine(raw);
        // There is no break, so a later equal key overwrites an earlier one.
        if (line.key == key) {
            value = std::move(line.value);
        }
    }
    return value;
}

}  // namespace qdesk
