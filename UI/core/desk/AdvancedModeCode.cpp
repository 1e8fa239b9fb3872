/*
 * Loads the access code of the advanced mode from the host setting ADVCODE. The default is kept
 * when the setting is absent or not exactly eleven letters and digits. An entered text is compared
 * against the code over a fixed number of steps.
 */
#include "UI/core/desk/AdvancedModeCode.h"

#include "platform/TraceSink.h"

#include <cctype>

namespace qdesk {
namespace {

constexpr std::size_t kCodeLength = 11;

bool validCode(const std::string& code) {
    if (code.size() != kCodeLength) {
        return false;
    }
    for (const char c : code) {
        // isalnum is given the character as unsigned char, since a negative char value would be
        // outside the range it accepts.
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string LoadAdvancedModeCode(AppContext& ctx) {
    const auto value = readHostSetting(ctx, "ADVCODE");
    if (!value) {
        return kDefaultAdvancedModeCode;
    }
    if (!validCode(*value)) {
        qplat::trace(qplat::TraceLevel::Warn, "ADVCODE is not eleven letters and digits; the default access code stays");
        return kDefaultAdvancedModeCode;
    }
    return *value;
}

bool IsAdvancedModeCode(const std::string& entered, const std::string& code) {
    // A length mismatch sets diff at once. The loop runs over the code's length alone, and
    // positions past the entered text compare a zero byte. A three-character entry against an
    // eleven-character code still takes eleven steps and fails.
    unsigned diff = entered.size() == code.size() ? 0U : 1U;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char e = i < entered.size() ? entered[i] : '\0';
        diff |= static_cast<unsigned>(static_cast<unsigned char>(e ^ code[i]));
    }
    return diff == 0;
}

}  // namespace qdesk
