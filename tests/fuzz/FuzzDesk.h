#pragma once
// What the harnesses of the operator program's parsers share: one desk
// context for the whole run (temporary program folder, stepped clock,
// recording prompter, so no dialog ever waits for a person) and a way to put
// an input where a reader expects its file.

#include "tests/support/DeskTestContext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qdesk::fuzz {

inline test::DeskTestContext& desk() {
    // Every input is written to a file and read back: a folder in memory
    // keeps that from being the whole cost of a run.
    static const bool inMemory = [] {
        std::error_code ec;
        return std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ec) &&
               ::setenv("TMPDIR", "/dev/shm", 0) == 0;
    }();
    (void)inMemory;
    static test::DeskTestContext context;
    return context;
}

// Writes the input as the program folder's file `name` and returns its path.
inline std::string putFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = desk().file(name);
    test::writeBytes(path, std::string(reinterpret_cast<const char*>(data), size));
    return path;
}

}  // namespace qdesk::fuzz
