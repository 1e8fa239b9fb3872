#pragma once
// A test context whose settings start from the program's start values, with
// the settings file's path and a load of given bytes through LoadIni.

#include "UI/core/base/SettingsFile.h"
#include "UI/core/base/SysSetting.h"

#include "tests/support/DeskTestContext.h"

#include <string>

namespace qdesk::test {

struct SettingsDesk : DeskTestContext {
    SettingsDesk() { setStartValues(ctx->settings(), clock->tick); }
    SysSetting& s() { return ctx->settings(); }
    std::string ini() const { return file(kSettingsFileName); }
    void load(const std::string& bytes) {
        writeBytes(ini(), bytes);
        LoadIni(*ctx);
    }
};

}  // namespace qdesk::test
