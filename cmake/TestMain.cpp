// The main of every test program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QUELBRIN_BIN", QUELBRIN_BIN_DIR, 0);
    setenv("QUELBRIN_TEST_OUTPUT", QUELBRIN_TEST_OUTPUT_DIR, 0);
    std::error_code ec;
    std::filesystem::create_directories(QUELBRIN_TEST_OUTPUT_DIR, ec);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
