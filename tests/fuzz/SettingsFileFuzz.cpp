// The settings file as the program reads it at start-up (LoadIni, through the
// file in the program folder), then the text SaveIni would write over it,
// which must read back to the same settings.

#include "FuzzDesk.h"
#include "UI/core/base/DeskError.h"
#include "UI/core/base/IniLines.h"
#include "UI/core/base/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string_view line : qdesk::splitIniLines(text)) {
        const qdesk::IniLine l = qdesk::parseIniLine(line);
        if (l.key.size() > line.size() || l.value.size() > line.size()) {
            std::abort();
        }
    }

    auto& t = qdesk::fuzz::desk();
    t.ctx->settings() = qdesk::SysSetting{};
    qdesk::fuzz::putFile(qdesk::kSettingsFileName, data, size);
    try {
        qdesk::LoadIni(*t.ctx);
    } catch (const qdesk::DeskError&) {
        t.prompter->clear();
        return 0;  // the program shows it and ends
    }
    // What the writer makes of these settings over this file must load to
    // the same settings, or a save would change what the operator set.
    const std::string saved = qdesk::SettingsText(t.ctx->settings(), std::string(text));
    const std::string again = qdesk::SettingsText(t.ctx->settings(), saved);
    if (saved != again) {
        std::abort();
    }
    t.prompter->clear();
    return 0;
}
