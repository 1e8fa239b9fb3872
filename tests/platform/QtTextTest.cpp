// Text between the toolset's bytes and Qt: UTF-8 names read as written, any
// other bytes one character each, and what is shown comes back as it went
// in where it was UTF-8.

#include "platform/qt/QtText.h"

#include <gtest/gtest.h>

namespace {

TEST(QtText, ShowsUtf8AsWrittenAndOtherBytesOneCharacterEach) {
    const struct {
        const char* name;
        std::string bytes;
        QString shown;
        bool comesBack;  // textBytes gives the same bytes again
    } cases[] = {
        {"ascii", "Save group information to file FAIL!", QStringLiteral("Save group information to file FAIL!"), true},
        {"UTF-8 name", "fehlt_\xc3\xa4.txt", QString::fromUtf8("fehlt_\xc3\xa4.txt"), true},
        {"UTF-8 beyond Latin-1", "\xe2\x82\xac 5", QString::fromUtf8("\xe2\x82\xac 5"), true},
        {"a byte order mark is kept", "\xef\xbb\xbfx", QString(QChar(0xFEFF)) + QLatin1Char('x'), true},
        {"Latin-1 byte", "fehlt_\xe4.txt", QString::fromUtf8("fehlt_\xc3\xa4.txt"), false},
        {"cut UTF-8 sequence", "ab\xc3", QString::fromUtf8("ab\xc3\x83"), false},
        {"empty", "", QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qplat::qtText(c.bytes), c.shown);
        EXPECT_EQ(qplat::textBytes(qplat::qtText(c.bytes)) == c.bytes, c.comesBack);
    }
}

}  // namespace
