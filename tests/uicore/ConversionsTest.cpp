// Number conversions: rounding halves to even, "&H" hex, blanks and signs,
// out of range and not a number.

#include "UI/core/base/Conversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qdesk {
namespace {

// These are short names for the error each table row expects; None means the conversion succeeded.
constexpr ErrorNumber kOk = ErrorNumber::None;
constexpr ErrorNumber kMismatch = ErrorNumber::TypeMismatch;
constexpr ErrorNumber kOverflow = ErrorNumber::Overflow;

struct LongCase {
    const char* name;
    const char* text;
    std::int32_t value;
    ErrorNumber error;
};

// tryToLong returns a value and an error instead of throwing, and every error row expects the
// value 0. Halves round to even, so 2.5 gives 2 and 3.5 gives 4. The row with digits beyond double
// precision expects 3, where a double would hold 2.5 and round to 2. &H digits are read as 32 bits
// taken as signed, so &HFFFFFFFF is -1 and more than eight digits overflow. inf and nan are a type
// mismatch.
TEST(Conversions, ToLongTable) {
    const LongCase cases[] = {
        {"plain", "1234", 1234, kOk},
        {"negative", "-1234", -1234, kOk},
        {"plus sign", "+17", 17, kOk},
        {"blanks around", "  42  ", 42, kOk},
        {"tabs around", "\t42\t", 42, kOk},
        {"leading zeros", "000123", 123, kOk},
        {"half rounds to even down", "2.5", 2, kOk},
        {"half rounds to even up", "3.5", 4, kOk},
        {"half at zero", "0.5", 0, kOk},
        {"one and a half", "1.5", 2, kOk},
        {"negative half to even", "-2.5", -2, kOk},
        {"negative half up", "-3.5", -4, kOk},
        {"minus half is zero", "-0.5", 0, kOk},
        {"above half", "2.5000001", 3, kOk},
        {"below half", "2.4999999", 2, kOk},
        {"half beyond double precision", "2.50000000000000000001", 3, kOk},
        {"small fraction", "0.05", 0, kOk},
        {"point without fraction", "5.", 5, kOk},
        {"fraction without integer", ".6", 1, kOk},
        {"exponent", "1.5E3", 1500, kOk},
        {"negative exponent rounds", "25e-1", 2, kOk},
        {"zero with exponent", "0e999999999", 0, kOk},
        {"largest", "2147483647", 2147483647, kOk},
        {"smallest", "-2147483648", -2147483647 - 1, kOk},
        {"largest by rounding", "2147483647.4", 2147483647, kOk},
        {"hex", "&H1A", 26, kOk},
        {"hex lower case", "&hff", 255, kOk},
        {"hex 16 bits", "&HFFFF", 65535, kOk},
        {"hex two's complement", "&HFFFFFFFF", -1, kOk},
        {"hex sign bit", "&H80000000", -2147483647 - 1, kOk},
        {"hex leading zeros", "&H000000001", 1, kOk},
        {"hex with trailing blank", "&H10 ", 16, kOk},
        {"one above largest", "2147483648", 0, kOverflow},
        {"one below smallest", "-2147483649", 0, kOverflow},
        {"rounds past largest", "2147483647.5", 0, kOverflow},
        {"huge", "99999999999999999999999", 0, kOverflow},
        {"huge exponent", "1e999999999999", 0, kOverflow},
        {"hex nine digits", "&H100000000", 0, kOverflow},
        {"empty", "", 0, kMismatch},
        {"blanks only", "   ", 0, kMismatch},
        {"letters", "abc", 0, kMismatch},
        {"inner blank", "1 2", 0, kMismatch},
        {"blank after sign", "- 5", 0, kMismatch},
        {"thousands separator", "1,000", 0, kMismatch},
        {"two points", "1.2.3", 0, kMismatch},
        {"sign alone", "-", 0, kMismatch},
        {"point alone", ".", 0, kMismatch},
        {"exponent without digits", "1e", 0, kMismatch},
        {"trailing letter", "12a", 0, kMismatch},
        {"C hex prefix", "0x10", 0, kMismatch},
        {"hex prefix alone", "&H", 0, kMismatch},
        {"hex bad digit", "&H1G", 0, kMismatch},
        {"sign before hex", "-&H10", 0, kMismatch},
        {"blank inside hex", "&H 10", 0, kMismatch},
        {"infinity", "inf", 0, kMismatch},
        {"not a number", "nan", 0, kMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = tryToLong(c.text);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.value, c.value);
    }
}

struct IntCase {
    const char* name;
    const char* text;
    std::int16_t value;
    ErrorNumber error;
};

// The 16-bit form keeps the same rules within -32768 to 32767. &HFFFF is 65535 and overflows,
// while &HFFFFFFFF is first read as the 32-bit -1 and fits.
TEST(Conversions, ToIntTable) {
    const IntCase cases[] = {
        {"largest", "32767", 32767, kOk},
        {"smallest", "-32768", -32768, kOk},
        {"half to even", "32766.5", 32766, kOk},
        {"half rounds past largest", "32767.5", 0, kOverflow},
        {"one above", "32768", 0, kOverflow},
        {"one below", "-32769", 0, kOverflow},
        {"hex fits", "&H7FFF", 32767, kOk},
        {"hex 16 bits is 65535, too large", "&HFFFF", 0, kOverflow},
        {"hex all ones is -1", "&HFFFFFFFF", -1, kOk},
        {"not a number", "x", 0, kMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = tryToInt(c.text);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.value, c.value);
    }
}

// The double overloads also round halves to even: -2147483648.5 goes to the even -2147483648 and
// fits, while 2147483647.5 goes up to 2147483648 and overflows. NaN and infinity are reported here
// as overflow.
TEST(Conversions, FromDoubleRoundsHalvesToEven) {
    EXPECT_EQ(ToLong(0.5), 0);
    EXPECT_EQ(ToLong(1.5), 2);
    EXPECT_EQ(ToLong(2.5), 2);
    EXPECT_EQ(ToLong(-1.5), -2);
    EXPECT_EQ(ToLong(-2.5), -2);
    EXPECT_EQ(ToInt(3.49), 3);
    EXPECT_EQ(tryToLong(2147483647.5).error, kOverflow);
    EXPECT_EQ(tryToLong(-2147483648.5).value, -2147483647 - 1);
    EXPECT_EQ(tryToInt(40000.0).error, kOverflow);
    EXPECT_EQ(tryToLong(std::nan("")).error, kOverflow);
    EXPECT_EQ(tryToLong(HUGE_VAL).error, kOverflow);
}

// tryToFloat gives an &H number's signed 32-bit value as a double. A value too small to hold
// becomes 0 without error, and one too large is an overflow.
TEST(Conversions, ToFloatTable) {
    struct FloatCase {
        const char* name;
        const char* text;
        double value;
        ErrorNumber error;
    };
    const FloatCase cases[] = {
        {"decimal", "1.25", 1.25, kOk},
        {"signs and blanks", " -0.5 ", -0.5, kOk},
        {"plus", "+3", 3.0, kOk},
        {"exponent", "2.5e-3", 0.0025, kOk},
        {"hex", "&H10", 16.0, kOk},
        {"hex all ones", "&HFFFFFFFF", -1.0, kOk},
        {"underflow is zero", "1e-400", 0.0, kOk},
        {"overflow", "1e400", 0.0, kOverflow},
        {"empty", "", 0.0, kMismatch},
        {"infinity", "inf", 0.0, kMismatch},
        {"words", "twelve", 0.0, kMismatch},
        {"inner blank", "1. 5", 0.0, kMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = tryToFloat(c.text);
        EXPECT_EQ(r.error, c.error);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so 2.5e-3 need not match 0.0025
        // bit for bit.
        EXPECT_DOUBLE_EQ(r.value, c.value);
    }
}

// The throwing forms raise a DeskError carrying the same number and description as the try forms'
// error: 13 for a mismatch and 6 for an overflow.
TEST(Conversions, ThrowingFormsCarryNumberAndDescription) {
    try {
        ToLong("abc");
        // This line is reached only if ToLong returned instead of throwing.
        FAIL() << "no error";
    } catch (const DeskError& e) {
        EXPECT_EQ(e.number(), 13);
        EXPECT_EQ(e.description(), "Type mismatch");
    }
    try {
        ToInt("40000");
        FAIL() << "no error";
    } catch (const DeskError& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.description(), "Overflow");
    }
    EXPECT_THROW(ToFloat("1e999"), DeskError);
    // On success, the throwing form returns the value plainly.
    EXPECT_EQ(ToLong("&H7F"), 127);
}

}  // namespace
}  // namespace qdesk
