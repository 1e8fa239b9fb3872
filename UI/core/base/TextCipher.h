#pragma once
// The program's own text cipher: a stream cipher over the 95 printable
// ASCII characters (codes 32 to 126), keyed by an eight-letter key.
//
// HashKey turns the key into a 32-bit seed; every EncryptText or DecryptText
// call restarts the program's generator with -1, seeds it with that seed and
// draws one value r per printable character; the offset is the integer part
// of 95 x r. Enciphering adds the offset within the printable range,
// deciphering subtracts it. A CR enciphers to CR and deciphers to CR LF;
// every other character (LF, TAB, other control codes, 127 and above) is
// dropped and draws nothing. So a printable text with CR LF line ends comes
// back unchanged, and the same key and text always encipher the same way.
//
// Two stored forms: the whole-text form (one call for a whole text, as
// enciphered variable maps and scripts are stored) and the per-line form
// (one call per line, as the cipher logs are stored), deciphered with
// DecryptText on the whole text or on each line.
//
// The hash's shift steps and moduli (7 mod 23, 11 mod 24), the offset
// multiplier (95) and the generator (ProgramRandom) are fixed for all time:
// enciphered files depend on them. User-interface thread.

#include "UI/core/base/AppContext.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qdesk {

std::int32_t HashKey(std::string_view key);

std::string EncryptText(ProgramRandom& random, std::string_view key, std::string_view plain);
std::string DecryptText(ProgramRandom& random, std::string_view key, std::string_view cipher);

// The file's text (GetTextFromFile) enciphered in the whole-text form under
// the configured key. Writes nothing. "" when the file cannot be read (the
// failure has been shown).
std::string EncryptFile(AppContext& ctx, std::string_view path);
// The file's text deciphered under the configured key.
std::string DecryptFile(AppContext& ctx, std::string_view path);

}  // namespace qdesk
