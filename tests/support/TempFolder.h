#pragma once
// A fresh temporary folder for a test, removed with everything in it at the
// end (even where the test took its rights away).

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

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

// The process's current folder is folder while this lives (as the
// installed desk enters its desk folder), and the former one again after.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder) : m_former(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        if (m_former < 0 || ::chdir(folder.c_str()) != 0) {
            throw std::runtime_error("cannot enter " + folder);
        }
    }
    ~CurrentFolder() {
        const int rc = ::fchdir(m_former);
        (void)rc;
        ::close(m_former);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    int m_former;
};

}  // namespace qdesk::test
