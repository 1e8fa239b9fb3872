#pragma once
// The emulated USB box with its SPI clock not modelled (captures run many
// thousands of words) and a current folder of the test's own.

#include <optional>

#include "tests/dll_dump/DumpTestSupport.h"
#include "tests/support/UsbLinkFixture.h"

namespace dumptest {

class DumpUsb : public usbtest::UsbLink {
protected:
    void SetUp() override {
        UsbLink::SetUp();
        m_dir.emplace(::testing::UnitTest::GetInstance()->current_test_info()->name());
        auto knobs = backend->knobs();
        knobs.clockTime = false;
        backend->setKnobs(knobs);
    }
    void TearDown() override {
        UsbLink::TearDown();
        EXPECT_EQ(model.violations(), std::vector<std::string>{});
        m_dir.reset();
    }
    const std::filesystem::path& dir() const { return m_dir->path(); }

private:
    std::optional<ScopedCurrentDir> m_dir;
};

}  // namespace dumptest
