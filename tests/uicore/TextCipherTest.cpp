// The text cipher: round trips of the edge cases, both stored forms, and
// golden vectors that pin the generator and the constants for all time
// (enciphered files depend on them: a change here breaks every such file).

#include "UI/core/base/TextCipher.h"

#include "tests/support/DeskTestContext.h"
#include "UI/core/base/DeskLogs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::writeBytes;

// The one key behind every round trip and golden vector here, so the pinned cipher texts below
// hold only for this key.
constexpr const char* kKey = "quandrel";

// Accepts only CR (13) and codes 32 to 126, the set every cipher text and every wrong-key
// deciphering must stay within; the cast reads each byte as 0 to 255, so the range test sees its
// real value.
bool allPrintableOrCr(const std::string& s) {
    for (char c : s) {
        const int code = static_cast<unsigned char>(c);
        if (!(code == 13 || (code >= 32 && code <= 126))) {
            return false;
        }
    }
    return true;
}

// Builds the 95 characters 32 to 126 in order: a text that must come back from a round trip
// unchanged.
std::string everyPrintable() {
    std::string s;
    for (int c = 32; c <= 126; ++c) {
        s.push_back(static_cast<char>(c));
    }
    return s;
}

// ---- golden vectors ------------------------------------------------------

TEST(TextCipherGolden, HashKey) {
    EXPECT_EQ(HashKey(""), 0);
    EXPECT_EQ(HashKey("q"), 0);  // the first character cancels itself
    EXPECT_EQ(HashKey("quandrel"), 291509728);
    // Changing only the first character leaves the hash as it was, just as the single "q" above
    // hashes to 0.
    EXPECT_EQ(HashKey("xuandrel"), HashKey("quandrel"));
    EXPECT_EQ(HashKey("qwertyui"), 304188392);
    // Eight bytes of 0xFF pin how bytes above 127 enter the hash.
    EXPECT_EQ(HashKey("\xff\xff\xff\xff\xff\xff\xff\xff"), 736244216);
}

TEST(TextCipherGolden, Generator) {
    ProgramRandom r;
    // Compared with exact equality on purpose: the generator must give bit-identical values, or
    // old enciphered files no longer decipher.
    EXPECT_EQ(r.restart(-1), 0.84840680425986648);
    // Seeding with the key's hash and taking six raw draws pins the stream a cipher with this key
    // uses.
    r.seed(HashKey(kKey));
    std::vector<std::uint32_t> bits;
    for (int i = 0; i < 6; ++i) {
        bits.push_back(r.nextBits());
    }
    EXPECT_EQ(bits, (std::vector<std::uint32_t>{532996559u, 3950184717u, 2542637777u, 2927410831u,
                                                3883715086u, 1268214593u}));
}

TEST(TextCipherGolden, WholeTextForm) {
    ProgramRandom r;
    // Holds two CR LF pairs; the pinned cipher holds two CRs and no LF, so each CR stays in place
    // and each LF is dropped.
    const std::string plain = "COMMVER=10\r\nMAP1=C:\\labtools\\globalsg_ot.lst\r\n~ end ~";
    const std::string cipher = EncryptText(r, kKey, plain);
    EXPECT_EQ(cipher, "NG&.LaB%Hy\raxExVQ?EDMZ-n$lvx^Sj*f<-l>y,j$q-\r]Os&526");
    EXPECT_EQ(DecryptText(r, kKey, cipher), plain);
}

// The clock is pinned so the file bytes can be compared exactly; each append is expected to return
// an empty text, and each line lands in the file enciphered on its own and ended with CR LF.
TEST(TextCipherGolden, PerLineFormOfACipherLog) {
    DeskTestContext t;
    std::string path = t.file("CR.txt");
    t.clock->time = {2026, 3, 9, 14, 5, 7, 1};
    EXPECT_EQ(AppendcipherLog(*t.ctx, path, "----- Connection Report V1.0 -----", false), "");
    EXPECT_EQ(AppendcipherLog(*t.ctx, path, "DS rate=100000", false), "");
    EXPECT_EQ(test::readBytes(path),
              ";+gp/<!{QyIq%~F;2udxw[n#nh kPj6%\"~uN|,\\m/FnO;D]?D\r\n"
              ";+gp/<!{QyIq%~FRXhJMl}<E03L'v\r\n");
}

// ---- round trips ------------------------------------------------------------

TEST(TextCipher, EmptyTextStaysEmpty) {
    ProgramRandom r;
    EXPECT_EQ(EncryptText(r, kKey, ""), "");
    EXPECT_EQ(DecryptText(r, kKey, ""), "");
}

// The text is 25 characters: "first line" (10), CR LF, "second line" (11), CR LF. Dropping both
// LFs leaves a 23-character cipher, so every other character maps one to one.
TEST(TextCipher, TwoLinesKeepTheirCrAndLoseTheirLf) {
    ProgramRandom r;
    const std::string plain = "first line\r\nsecond line\r\n";
    const std::string cipher = EncryptText(r, kKey, plain);
    EXPECT_TRUE(allPrintableOrCr(cipher));
    EXPECT_EQ(std::count(cipher.begin(), cipher.end(), '\r'), 2);
    EXPECT_EQ(cipher.find('\n'), std::string::npos);
    EXPECT_EQ(cipher.size(), plain.size() - 2);
    EXPECT_EQ(DecryptText(r, kKey, cipher), plain);
}

TEST(TextCipher, EdgeCasesRoundTrip) {
    struct Case {
        const char* name;
        std::string plain;
        std::string back;
    };
    // A lone CR comes back as CR LF, so deciphering turns every CR into CR LF, while any LF, TAB,
    // DEL, NUL or byte above 127 is dropped.
    const Case cases[] = {
        {"every printable character", everyPrintable(), everyPrintable()},
        {"lone CR comes back as CR LF", "a\rb", "a\r\nb"},
        {"lone LF is lost", "a\nb", "ab"},
        {"TAB is lost", "a\tb", "ab"},
        {"bytes above 127 are lost", "caf\xc3\xa9!", "caf!"},
        {"DEL and NUL are lost", std::string("x\x7f") + '\0' + "y", "xy"},
        {"blank lines survive", "\r\n\r\nz\r\n", "\r\n\r\nz\r\n"},
    };
    // One generator serves all cases; the next test shows earlier draws don't change a result.
    ProgramRandom r;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cipher = EncryptText(r, kKey, c.plain);
        EXPECT_TRUE(allPrintableOrCr(cipher));
        EXPECT_EQ(DecryptText(r, kKey, cipher), c.back);
    }
}

TEST(TextCipher, DroppedCharactersDrawNothing) {
    ProgramRandom r;
    // Dropped characters take no draw from the generator, so the kept ones encipher as if the
    // dropped ones were never there.
    EXPECT_EQ(EncryptText(r, kKey, "ab\tcd\nef\x80gh"), EncryptText(r, kKey, "abcdefgh"));
    // Cipher text with strays deciphers as without them.
    const std::string cipher = EncryptText(r, kKey, "abcdefgh");
    std::string strayed = cipher;
    // A TAB, an LF and byte 0xFE put in at position 3 are skipped in deciphering as well.
    strayed.insert(3, "\t\n\xfe");
    EXPECT_EQ(DecryptText(r, kKey, strayed), "abcdefgh");
}

// Enciphering starts the stream from the key each time, so 1000 draws and a seed in between leave
// the cipher the same.
TEST(TextCipher, SameKeyAndTextWhateverWasDrawnBetween) {
    ProgramRandom r;
    const std::string first = EncryptText(r, kKey, "same text");
    for (int i = 0; i < 1000; ++i) {
        r.next();
    }
    r.seed(12345);
    EXPECT_EQ(EncryptText(r, kKey, "same text"), first);
}

TEST(TextCipher, StoredFormsDecipherOnlyTheirOwnWay) {
    ProgramRandom r;
    const std::string perLine = EncryptText(r, kKey, "line one") + "\r" + EncryptText(r, kKey, "line two");
    const std::string whole = EncryptText(r, kKey, "line one\r\nline two");
    EXPECT_NE(perLine, whole);
    // Per-line form: right line by line, wrong as one text.
    EXPECT_EQ(DecryptText(r, kKey, perLine.substr(0, 8)), "line one");
    EXPECT_EQ(DecryptText(r, kKey, perLine.substr(9)), "line two");
    // Deciphered as one text, the second line takes later draws of the stream than it was
    // enciphered with.
    EXPECT_NE(DecryptText(r, kKey, perLine), "line one\r\nline two");
    // Whole-text form: right as one text, wrong line by line.
    EXPECT_EQ(DecryptText(r, kKey, whole), "line one\r\nline two");
    // Position 9 is again the start of the second line, but in this form it was enciphered
    // mid-stream, so deciphering it alone from the start goes wrong.
    EXPECT_NE(DecryptText(r, kKey, whole.substr(9)), "line two");
}

// A wrong key gives no error: it yields text of the right length that only differs, so the caller
// can't tell the key was wrong from the output.
TEST(TextCipher, WrongKeyGivesPrintableTextOfTheSameLength) {
    ProgramRandom r;
    const std::string plain = "xdslLineStatusAttainableRateDs=102400";
    const std::string wrong = DecryptText(r, "zzzzzzzz", EncryptText(r, kKey, plain));
    EXPECT_EQ(wrong.size(), plain.size());
    EXPECT_NE(wrong, plain);
    EXPECT_TRUE(allPrintableOrCr(wrong));
}

// One file has a bare CR after each line, the other CR LF; both decipher alike, and the final line
// end is gone from the result.
TEST(TextCipher, FilesDecipherAlikeWithCrOrCrLfLineEnds) {
    DeskTestContext t;
    ProgramRandom r;
    const std::string cipher = EncryptText(r, kKey, "var1 X 100\r\nvar2 Y 200\r\n");
    std::string crOnly = cipher;
    std::string crLf;
    for (char c : cipher) {
        crLf += c;
        if (c == '\r') {
            crLf += '\n';
        }
    }
    writeBytes(t.file("vars_ot.ic"), crOnly);
    writeBytes(t.file("vars_rt.ic"), crLf);
    EXPECT_EQ(DecryptFile(*t.ctx, t.file("vars_ot.ic")), "var1 X 100\r\nvar2 Y 200");
    EXPECT_EQ(DecryptFile(*t.ctx, t.file("vars_rt.ic")), "var1 X 100\r\nvar2 Y 200");
}

// EncryptFile takes its key from strCipherKey and enciphers the file's text without its last CR
// LF; a missing file gives an empty text and exactly one message.
TEST(TextCipher, EncryptFileUsesTheConfiguredKey) {
    DeskTestContext t;
    writeBytes(t.file("plain.txt"), "a=1\r\nb=2\r\n");
    t.ctx->settings().strCipherKey = "labsecrt";
    const std::string cipher = EncryptFile(*t.ctx, t.file("plain.txt"));
    ProgramRandom r;
    EXPECT_EQ(cipher, EncryptText(r, "labsecrt", "a=1\r\nb=2"));
    EXPECT_EQ(EncryptFile(*t.ctx, t.file("missing.txt")), "");
    EXPECT_EQ(t.prompter->messages().size(), 1u);
}

}  // namespace
}  // namespace qdesk
