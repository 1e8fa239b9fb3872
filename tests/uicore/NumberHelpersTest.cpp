// Hex words and addresses, signed readings, the hex check and the base
// converters.

#include "UI/core/base/NumberHelpers.h"

#include "tests/support/DeskTestContext.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

// Empty text reads as zero, blanks around the digits are ignored, and eight digits read as a
// 32-bit two's-complement number: 80000000 gives -2147483648 and FFFFFFFF gives -1, while six
// digits such as FFFFFF stay positive.
TEST(NumberHelpers, HexToDecStrTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "0"},
        {"0", "0"},
        {"1A", "26"},
        {"ff", "255"},
        {"7FFFFFFF", "2147483647"},
        {"80000000", "-2147483648"},
        {"FFFFFFFF", "-1"},
        {"FFFFFF", "16777215"},
        {" 10 ", "16"},
    };
    for (const auto& [hex, dec] : cases) {
        SCOPED_TRACE(hex);
        EXPECT_EQ(HexToDecStr(hex), dec);
    }
    // A non-hex digit, and a ninth significant digit beyond 32 bits, each throw rather than give a
    // number.
    EXPECT_THROW(HexToDecStr("12G"), DeskError);
    EXPECT_THROW(HexToDecStr("100000000"), DeskError);
}

// Format 3 reads a 24-bit word as signed (800000 gives -8388608), format 1 as unsigned (FFFFFF
// gives 16777215), formats 0 and 7 also give signed readings, and format 2 only trims and
// upper-cases, so even xyz passes through as XYZ.
TEST(NumberHelpers, FormatWordTable) {
    struct Case {
        const char* word;
        int format;
        const char* expected;
    };
    const Case cases[] = {
        {"FFFFFF", 3, "-1"},       {"800000", 3, "-8388608"}, {"7FFFFF", 3, "8388607"},  {"000000", 3, "0"},
        {"7fffff", 2, "7FFFFF"},   {" abc123 ", 2, "ABC123"}, {"xyz", 2, "XYZ"},         {"000010", 1, "16"},
        {"FFFFFF", 1, "16777215"}, {"FFFFFF", 0, "-1"},       {"800001", 7, "-8388607"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " format " + std::to_string(c.format));
        EXPECT_EQ(FormatWord(c.word, c.format), c.expected);
    }
    // A bad digit in a numeric format must throw DeskError with number 13; the try block is used
    // instead of EXPECT_THROW to check that number.
    try {
        FormatWord("GGGGGG", 1);
        FAIL() << "no error";
    } catch (const DeskError& e) {
        EXPECT_EQ(e.number(), 13);
    }
}

// The digits are padded on the left to six after the colon and dollar sign; empty text gives six
// zeros and a longer address is kept whole, not cut.
TEST(NumberHelpers, FormatMemAddrPadsToSixDigits) {
    EXPECT_EQ(FormatMemAddr("12A", "X"), "X:$00012A");
    EXPECT_EQ(FormatMemAddr("7FFF00", "Y"), "Y:$7FFF00");
    EXPECT_EQ(FormatMemAddr("", "P"), "P:$000000");
    EXPECT_EQ(FormatMemAddr("1234567", "X"), "X:$1234567");
}

// In mode 1, 8001 gives -32767 while 8000 stays 32768 and FFFF gives -1; in mode 2, FFFF gives
// 1023 and 400 gives 0; mode 7 gives 0 whatever the text, and so does mode 0 for empty text.
TEST(NumberHelpers, HexToSignedTable) {
    struct Case {
        const char* hex;
        int mode;
        double expected;
    };
    const Case cases[] = {
        {"8001", 1, -32767.0}, {"8000", 1, 32768.0}, {"FFF", 1, 4095.0},   {"FFFF", 1, -1.0}, {"0", 1, 0.0},
        {"FFFF", 2, 1023.0},   {"400", 2, 0.0},      {"anything", 7, 0.0}, {"", 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hex) + " mode " + std::to_string(c.mode));
        EXPECT_EQ(HexToSigned(c.hex, c.mode), c.expected);
    }
    // Empty text in mode 1 and bad digits in mode 2 are errors, not zero.
    EXPECT_THROW(HexToSigned("", 1), DeskError);
    EXPECT_THROW(HexToSigned("xyz", 2), DeskError);
}

// Only mode 0 checks the text and speaks: in modes 1 and 3 the result is false with no message at
// all, while in mode 0 a bad digit and nine digits each show the same single message.
TEST(NumberHelpers, IsHexNumShowsItsOneMessage) {
    test::DeskTestContext t;
    EXPECT_TRUE(IsHexNum(*t.ctx, "12aF", 0));
    EXPECT_FALSE(IsHexNum(*t.ctx, "", 0));
    EXPECT_FALSE(IsHexNum(*t.ctx, "12", 1));
    EXPECT_FALSE(IsHexNum(*t.ctx, "zz", 3));
    EXPECT_TRUE(t.prompter->records().empty());
    EXPECT_FALSE(IsHexNum(*t.ctx, "12G", 0));
    EXPECT_FALSE(IsHexNum(*t.ctx, "123456789", 0));
    EXPECT_EQ(t.prompter->messages(),
              (std::vector<std::string>{"The value must be numeric", "The value must be numeric"}));
}

// Every converter gives an empty string for input it cannot take (a digit outside its base, a
// sign, a blank, more than 64 bits) and "0" for empty input; leading zeros are dropped, so
// HexToBin turns 0010 into 10000.
TEST(NumberHelpers, BaseConvertersTable) {
    struct Case {
        const char* name;
        std::string (*convert)(std::string_view);
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"BinToDec bad digit", BinToDec, "1012", ""},
        {"DecToBin", DecToBin, "5", "101"},
        {"BinToHex eight ones", BinToHex, "11111111", "FF"},
        {"HexToBin lower case", HexToBin, "a", "1010"},
        {"HexToBin zero", HexToBin, "0", "0"},
        {"HexToBin empty", HexToBin, "", "0"},
        {"HexToBin leading zeros", HexToBin, "0010", "10000"},
        {"HexToBin 24-bit word", HexToBin, "FFFFFF", "111111111111111111111111"},
        {"BinToDec", BinToDec, "1111111111111111111111111111111", "2147483647"},
        {"BinToDec empty", BinToDec, "", "0"},
        {"DecToBin empty", DecToBin, "", "0"},
        {"BinToHex empty", BinToHex, "", "0"},
        {"OctToBin", OctToBin, "17", "1111"},
        {"BinToOct", BinToOct, "1111", "17"},
        {"BinToOct empty", BinToOct, "", "0"},
        {"OctToBin bad digit", OctToBin, "8", ""},
        {"DecToBin sign", DecToBin, "-5", ""},
        {"DecToBin blank", DecToBin, " 5", ""},
        {"DecToBin hex digit", DecToBin, "A", ""},
        {"HexToBin bad digit", HexToBin, "G", ""},
        {"HexToBin 64 bits", HexToBin, "FFFFFFFFFFFFFFFF",
         "1111111111111111111111111111111111111111111111111111111111111111"},
        {"HexToBin beyond 64 bits", HexToBin, "10000000000000000", ""},
        {"DecToBin 2^31", DecToBin, "2147483648", "10000000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The function pointer lets one loop drive all six converters with a shared trace name.
        EXPECT_EQ(c.convert(c.input), c.expected);
    }
}

}  // namespace
}  // namespace qdesk
