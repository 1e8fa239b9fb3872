#pragma once
// The box's memory spaces as the link's calls take them, for the tests that
// name an address's space. Test files bring them in with a using-declaration
// (`using qtest::kX;`), which, unlike a constant of their own, may stand in
// every file of a test program compiled as one.

namespace qtest {

inline constexpr int kX = 0x40;
inline constexpr int kY = 0x80;

}  // namespace qtest
