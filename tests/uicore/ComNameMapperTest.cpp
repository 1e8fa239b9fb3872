#include "platform/ComNameMapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct MapCase {
    const char* name;
    const char* input;
    const char* expected;
};

// Rejected names include port 0, leading zeros, signs, trailing text and numbers past 256.
TEST(ComNameMapper, MapsNamesWithoutSettingsToDefaults) {
    const MapCase cases[] = {
        {"first port", "COM1", "/dev/ttyS0"},
        {"lower case", "com3", "/dev/ttyS2"},
        {"mixed case and blanks", "  Com12 ", "/dev/ttyS11"},
        {"win32 device prefix", "\\\\.\\COM10", "/dev/ttyS9"},
        {"highest port", "COM256", "/dev/ttyS255"},
        {"device path passes", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"pty path passes", " /dev/pts/7", "/dev/pts/7"},
        {"port zero", "COM0", ""},
        {"leading zero", "COM01", ""},
        {"above the highest", "COM257", ""},
        {"no number", "COM", ""},
        {"sign", "COM-1", ""},
        {"trailing text", "COM1:", ""},
        {"bare number", "3", ""},
        {"other name", "ttyS0", ""},
        {"empty", "", ""},
    };
    qplat::ComNameMapper mapper;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mapper.devicePath(c.input), c.expected);
    }
}

TEST(ComNameMapper, SettingPerPortWinsAndCanBeRemoved) {
    qplat::ComNameMapper mapper;
    EXPECT_TRUE(mapper.setDevice(3, "/dev/ttyUSB1"));
    EXPECT_EQ(mapper.devicePath("COM3"), "/dev/ttyUSB1");
    EXPECT_EQ(mapper.devicePath(3), "/dev/ttyUSB1");
    EXPECT_EQ(mapper.devicePath("COM4"), "/dev/ttyS3");
    EXPECT_TRUE(mapper.setDevice(3, ""));
    EXPECT_EQ(mapper.devicePath("COM3"), "/dev/ttyS2");
    // Port numbers outside 1 to 256 are refused. Once port 3 is cleared, no per-port setting
    // remains.
    EXPECT_FALSE(mapper.setDevice(0, "/dev/null"));
    EXPECT_FALSE(mapper.setDevice(257, "/dev/null"));
    EXPECT_TRUE(mapper.devices().empty());
}

TEST(ComNameMapper, ProcessWideMapperReadsTheEnvironment) {
    ::setenv("QUELBRIN_COM7", "/dev/ttyACM0", 1);
    qplat::ComNameMapper local;
    // comNameMapper() reads the variable; a setDevice on it then wins over the environment.
    EXPECT_EQ(local.devicePath("COM7"), "/dev/ttyS6");  // look-up off by default
    EXPECT_EQ(qplat::comNameMapper().devicePath("COM7"), "/dev/ttyACM0");
    qplat::comNameMapper().setDevice(7, "/dev/ttyUSB7");
    EXPECT_EQ(qplat::comNameMapper().devicePath("COM7"), "/dev/ttyUSB7");
    // Clearing both the setting and the variable brings back the default, so the shared mapper
    // leaves no setting behind for other tests.
    qplat::comNameMapper().setDevice(7, "");
    ::unsetenv("QUELBRIN_COM7");
    EXPECT_EQ(qplat::comNameMapper().devicePath("COM7"), "/dev/ttyS6");
}

TEST(ComNameMapper, PortNumberOfNames) {
    EXPECT_EQ(qplat::ComNameMapper::portNumber("COM1"), 1);
    EXPECT_EQ(qplat::ComNameMapper::portNumber("cOm200"), 200);
    // portNumber gives 0 for a name that is not COMn, and defaultDevice(0) is empty.
    EXPECT_EQ(qplat::ComNameMapper::portNumber("/dev/ttyS0"), 0);
    EXPECT_EQ(qplat::ComNameMapper::defaultDevice(0), "");
}

}  // namespace
