// Text between the toolset's bytes and Qt: UTF-8 names read as written, any
// other bytes one character each, and what is shown comes back as it went
// in where it was UTF-8; a name shown in a combo, a list or an edit comes
// back as the bytes it came from, whatever their encoding.

#include "platform/qt/QtText.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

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
        {"code page 1252 letters", "\x8a\x80\x9f", QString::fromUtf8("\xc5\xa0\xe2\x82\xac\xc5\xb8"), false},
        {"a byte 1252 leaves unassigned", "a\x81", QString::fromUtf8("a\xc2\x81"), false},
        {"empty", "", QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qplat::qtText(c.bytes), c.shown);
        EXPECT_EQ(qplat::textBytes(qplat::qtText(c.bytes)) == c.bytes, c.comesBack);
    }
}

int s_argc = 1;
char s_name[] = "platform_qt_tests";
char* s_argv[] = {s_name, nullptr};
QApplication* s_app = nullptr;

// The application goes before the program ends, and with it what the font
// system holds.
class ApplicationEnvironment final : public ::testing::Environment {
public:
    void TearDown() override {
        delete s_app;
        s_app = nullptr;
    }
};
const ::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

void app() {
    if (s_app == nullptr) {
        s_app = new QApplication(s_argc, s_argv);
    }
}

// The names of a Windows tool's file and of a Linux one, which read alike.
const std::string kLatin1 = "lat\xe9n";
const std::string kUtf8 = "gr\xc3\xbcppe";

TEST(QtText, ANameShownInAWidgetComesBackAsItsBytes) {
    app();
    QComboBox combo;
    combo.setEditable(true);
    qplat::setNameItems(combo, {"rungrp default", "rungrp " + kLatin1, "rungrp " + kUtf8});
    QListWidget list;
    for (const std::string& name : {kLatin1, kUtf8}) {
        qplat::addNameItem(list, name);
    }
    struct Case {
        const char* why;
        QString typed;    // the combo's text, picked or typed
        std::string back;  // what the core gets
    };
    const Case cases[] = {
        {"Latin-1 item", QString::fromUtf8("rungrp lat\xc3\xa9n"), "rungrp " + kLatin1},
        {"UTF-8 item", QString::fromUtf8("rungrp gr\xc3\xbcppe"), "rungrp " + kUtf8},
        {"typed, no item reads so", QString::fromUtf8("rungrp LAT\xc3\x89N"), "rungrp LAT\xc3\x89N"},
        {"ASCII", QStringLiteral("rungrp default"), "rungrp default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        combo.setEditText(c.typed);
        EXPECT_EQ(qplat::nameText(combo), c.back);
    }
    combo.setCurrentIndex(1);
    EXPECT_EQ(combo.currentText(), QString::fromUtf8("rungrp lat\xc3\xa9n")) << "shown as it reads";
    EXPECT_EQ(qplat::nameText(combo), "rungrp " + kLatin1);
    EXPECT_EQ(qplat::nameItem(combo, 2), "rungrp " + kUtf8);
    EXPECT_EQ(qplat::nameItem(combo, 3), "") << "no such item";
    EXPECT_EQ(qplat::nameItem(*list.item(0)), kLatin1);
    EXPECT_EQ(qplat::nameItem(*list.item(1)), kUtf8);
    EXPECT_EQ(list.item(0)->text(), QString::fromUtf8("lat\xc3\xa9n"));

    QLineEdit edit;
    qplat::setNameText(edit, "/maps/" + kLatin1 + ".lst");
    EXPECT_EQ(qplat::nameText(edit), "/maps/" + kLatin1 + ".lst");
    edit.setText(edit.text() + QStringLiteral("x"));
    EXPECT_EQ(qplat::nameText(edit), "/maps/lat\xc3\xa9n.lstx") << "edited: as typed";
}

}  // namespace
