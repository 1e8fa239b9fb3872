#include "UI/core/desk/AdvancedModeCode.h"

#include "UI/core/base/DeskFiles.h"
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
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool sameKey(const std::string& key, const char* wanted) {
    const std::string k = trimBlanks(key);
    std::string w = wanted;
    if (k.size() != w.size()) {
        return false;
    }
    for (std::size_t i = 0; i < k.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(k[i])) != w[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string LoadAdvancedModeCode(AppContext& ctx) {
    const std::string path = ctx.programFile(kHostSettingsFileName);
    std::string code = kDefaultAdvancedModeCode;
    if (!fileExists(path)) {
        return code;
    }
    std::string bytes;
    if (readFile(path, bytes)) {
        qplat::trace(qplat::TraceLevel::Warn, std::string(kHostSettingsFileName) + " could not be read");
        return code;
    }
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const auto eq = line.find('=');
        if (eq != std::string::npos && sameKey(line.substr(0, eq), "ADVCODE")) {
            const std::string value = trimBlanks(line.substr(eq + 1));
            if (validCode(value)) {
                code = value;
            } else {
                qplat::trace(qplat::TraceLevel::Warn,
                             "ADVCODE is not eleven letters and digits; the default access code stays");
            }
        }
        start = end + 1;
    }
    return code;
}

bool IsAdvancedModeCode(const std::string& entered, const std::string& code) {
    unsigned diff = entered.size() == code.size() ? 0U : 1U;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char e = i < entered.size() ? entered[i] : '\0';
        diff |= static_cast<unsigned>(static_cast<unsigned char>(e ^ code[i]));
    }
    return diff == 0;
}

}  // namespace qdesk
