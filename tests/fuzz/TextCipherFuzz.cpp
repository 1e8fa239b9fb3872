// The program's text cipher over outside text (enciphered maps, scripts and
// logs): any input deciphers and enciphers without fault, and a printable
// text with CR LF line ends comes back unchanged.
//
// Input: bytes 0-7 the key, the rest the text.

#include "UI/core/base/ProgramRandom.h"
#include "UI/core/base/TextCipher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t keyBytes = std::min<std::size_t>(size, 8);
    const std::string_view key(reinterpret_cast<const char*>(data), keyBytes);
    const std::string_view text(reinterpret_cast<const char*>(data + keyBytes), size - keyBytes);
    qdesk::ProgramRandom random;
    (void)qdesk::HashKey(key);
    (void)qdesk::DecryptText(random, key, text);
    const std::string cipher = qdesk::EncryptText(random, key, text);

    // The same text with only printable characters and CR LF line ends.
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c <= 126) {
            plain += static_cast<char>(c);
        } else if (c == '\n') {
            plain += "\r\n";
        }
    }
    if (qdesk::DecryptText(random, key, qdesk::EncryptText(random, key, plain)) != plain) {
        std::abort();
    }
    return 0;
}
