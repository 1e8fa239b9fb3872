#pragma once
// A fresh temporary folder for a test, removed with everything in it at the
// end (even where the test took its rights away).

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qdesk::test {

class TempFolder {
public:
    // prefix: the start of the folder's name; withBlank: a blank in it.
    explicit TempFolder(const std::string& prefix = "uicore", bool withBlank = false) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + (withBlank ? " test-XXXXXX" : "-XXXXXX"))).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    // Names of the files in the folder.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_path)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

private:
    std::string m_path;
};

}  // namespace qdesk::test
