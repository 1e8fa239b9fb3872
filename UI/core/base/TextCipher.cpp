/*
 * Implements the printable-ASCII stream cipher. HashKey folds the key into a seed. Each
 * EncryptText or DecryptText call restarts and reseeds the shared generator, so both sides draw
 * the same offsets. The file variants read the text through GetTextFromFile before ciphering it.
 */
#include "UI/core/base/TextCipher.h"

#include "UI/core/base/TextHelpers.h"

namespace qdesk {
namespace {

constexpr int kFirstShiftStep = 7;
constexpr int kFirstShiftModulus = 23;
constexpr int kSecondShiftStep = 11;
constexpr int kSecondShiftModulus = 24;
constexpr std::int32_t kRestartArgument = -1;
constexpr std::uint64_t kOffsetMultiplier = 95;
constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;
constexpr int kPrintableCount = 95;

// Restarts and seeds the generator for one call.
void startKeyStream(ProgramRandom& random, std::string_view key) {
    // Restart comes before seed, so earlier draws from the shared generator have no effect on this
    // call's stream.
    random.restart(kRestartArgument);
    random.seed(HashKey(key));
}

// The integer part of 95 x r, with r = bits / 2^32, computed exactly.
int nextOffset(ProgramRandom& random) {
    // nextBits is below 2^32, so times 95 shifted right by 32 gives 0 to 94; for example, bits
    // 2^31 gives 47.
    return static_cast<int>((static_cast<std::uint64_t>(random.nextBits()) * kOffsetMultiplier) >> 32) %
           kPrintableCount;
}

}  // namespace

std::int32_t HashKey(std::string_view key) {
    std::uint32_t seed = 0;
    int a = 0;
    int b = 0;
    for (char ch : key) {
        const std::uint32_t c = static_cast<unsigned char>(ch);
        // With a == b the two terms cancel: so the first character never
        // counts (both shifts start at 0). Kept: enciphered files depend on it.
        seed ^= (c << b) ^ (c << a);
        // a cycles 0, 7, 14, 21, 5, ... and b cycles 0, 11, 22, 9, ..., so no shift reaches 32.
        a = (a + kFirstShiftStep) % kFirstShiftModulus;
        b = (b + kSecondShiftStep) % kSecondShiftModulus;
    }
    return static_cast<std::int32_t>(seed);
}

std::string EncryptText(ProgramRandom& random, std::string_view key, std::string_view plain) {
    startKeyStream(random, key);
    std::string out;
    out.reserve(plain.size());
    for (char ch : plain) {
        const int c = static_cast<unsigned char>(ch);
        if (c >= kFirstPrintable && c <= kLastPrintable) {
            const int k = nextOffset(random);
            // Example: 'A' (65) with offset 47 gives (33 + 47) % 95 + 32 = 112, which is 'p'.
            out.push_back(static_cast<char>((c - kFirstPrintable + k) % kPrintableCount + kFirstPrintable));
        } else if (c == '\r') {
            out.push_back('\r');
        }
    }
    return out;
}

std::string DecryptText(ProgramRandom& random, std::string_view key, std::string_view cipher) {
    startKeyStream(random, key);
    std::string out;
    // The extra room covers each CR growing to CR LF.
    out.reserve(cipher.size() + cipher.size() / 32);
    for (char ch : cipher) {
        const int c = static_cast<unsigned char>(ch);
        if (c >= kFirstPrintable && c <= kLastPrintable) {
            const int k = nextOffset(random);
            // p can fall below zero: '!' (33) with offset 5 gives -4, plus 95 is 91, so '{';
            // enciphering '{' with offset 5 gives back '!'.
            int p = (c - kFirstPrintable - k) % kPrintableCount;
            if (p < 0) {
                p += kPrintableCount;
            }
            out.push_back(static_cast<char>(p + kFirstPrintable));
        } else if (c == '\r') {
            out += "\r\n";
        }
    }
    return out;
}

std::string EncryptFile(AppContext& ctx, std::string_view path) {
    const std::string text = GetTextFromFile(ctx, path);
    return EncryptText(ctx.random(), ctx.settings().strCipherKey, text);
}

std::string DecryptFile(AppContext& ctx, std::string_view path) {
    const std::string text = GetTextFromFile(ctx, path);
    return DecryptText(ctx.random(), ctx.settings().strCipherKey, text);
}

}  // namespace qdesk
