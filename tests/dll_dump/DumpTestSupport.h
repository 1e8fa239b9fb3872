#pragma once
// The dump exports, a current folder of the test's own, and file helpers.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dll/QuelbrinLink.h"

namespace dumptest {

// Makes a fresh folder the current folder for the object's life, since the
// link writes its logs into the current folder.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::string& name)
        : m_old(std::filesystem::current_path()),
          m_dir(std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
    }
    ~ScopedCurrentDir() {
        std::filesystem::current_path(m_old);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::filesystem::path& path() const { return m_dir; }

private:
    std::filesystem::path m_old;
    std::filesystem::path m_dir;
};

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A log of these words as the link writes it: "\r\n%06x" each, lower case.
inline std::string logOf(const std::vector<std::uint32_t>& words) {
    std::string text;
    char line[16];
    for (std::uint32_t w : words) {
        std::snprintf(line, sizeof line, "\r\n%06x", static_cast<unsigned>(w));
        text += line;
    }
    return text;
}

}  // namespace dumptest
