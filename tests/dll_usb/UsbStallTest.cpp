// Over USB too, a box that stopped answering costs one wait: a read that
// waited out its time with no word from the box makes every later read and
// write fail at once, sending nothing, and the link hears the box again by
// itself.

#include <chrono>

#include "tests/dll_usb/UsbLinkFixture.h"

namespace usbtest {
namespace {

TEST_F(UsbLink, AReadThatWaitedOutMakesTheNextOnesFailAtOnceUntilTheBoxIsHeardAgain) {
    connectAndStart();
    model.write(1, 0x40, 0x20, 0x202020);
    ASSERT_EQ(read(1, "20", 0x40), "202020");
    constexpr int kWaitMs = 300;
    module().timing().requestWaitMs = kWaitMs;

    // The box takes a second to answer anything a read is in: the read waits
    // out its time with not one word back.
    auto knobs = backend->knobs();
    knobs.readLateBy = std::chrono::seconds(1);
    backend->setKnobs(knobs);
    const auto waited = std::chrono::steady_clock::now();
    EXPECT_EQ(read(1, "20", 0x40), "");
    EXPECT_GE(std::chrono::steady_clock::now() - waited, std::chrono::milliseconds(kWaitMs));
    ASSERT_TRUE(module().stall().stalled());

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(read(1, "20", 0x40), "");
        EXPECT_EQ(WriteMemory(1, "21", "1", 0x40), 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kWaitMs));
    EXPECT_EQ(model.read(1, 0x40, 0x21), 0u);  // no write went out

    knobs.readLateBy = {};
    backend->setKnobs(knobs);
    ASSERT_TRUE(boxHeardAgain());
    EXPECT_EQ(read(1, "20", 0x40), "202020");
    EXPECT_TRUE(recorder.boxes().empty());
}

}  // namespace
}  // namespace usbtest
