// The tester bridge's message boxes in a Qt program: libQuelbrinFx.so and
// libFerroxAPI.so carry no Qt, so the box they raise must reach the
// program's own Qt message box through the host services the program exports
// (this test program exports them as the operator program does).

#include "UI/core/binding/QuelbrinFxLibrary.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct SeenBox {
    std::string caption;
    std::string text;
    std::string name;
};

TEST(FxHostBox, TheBridgesBoxIsShownByTheProgramsQt) {
    const char* bin = std::getenv("QUELBRIN_BIN");
    ASSERT_NE(bin, nullptr);
    int argc = 1;
    char name[] = "fx_host_box";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    // The box is modal: a timer of its own event loop reads and closes it.
    SeenBox seen;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        seen = {box->windowTitle().toStdString(), box->text().toStdString(), box->objectName().toStdString()};
        box->accept();
    });
    closer.start();
    QTimer::singleShot(20000, [] {
        if (auto* box = QApplication::activeModalWidget()) {
            box->close();  // never hang the run when the box is not the one expected
        }
    });

    qdesk::QuelbrinFxLibrary fx(bin);
    const qdesk::LinkResult r = fx.FxSetup(1, 19, 0);  // an unknown setup identifier warns
    ASSERT_TRUE(r.reached()) << r.detail;
    EXPECT_EQ(r.value, 1);
    EXPECT_EQ(seen.caption, "FxSetup");
    EXPECT_EQ(seen.text, "FxSetup: Invalid SetupID\n");
    EXPECT_EQ(seen.name, "QuelbrinMessageBox");
}

}  // namespace
