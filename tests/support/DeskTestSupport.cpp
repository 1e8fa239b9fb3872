/*
 * Sets up the test context on fakes that start at kStartTick, finds the deliverables through
 * QUELBRIN_BIN, and reads the program log's texts without their stamps.
 */
#include "tests/support/DeskTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace desktest {

TestContext::TestContext(bool blankFolder) : folder(blankFolder) {
    qdesk::test::FakeDeskServices fakes(kStartTick);
    clock = fakes.clock;
    pump = fakes.pump;
    prompter = fakes.prompter;
    exit = fakes.exit;
    ctx = std::make_unique<qdesk::AppContext>(folder.path(), std::move(fakes.services));
}

std::string binFolder() {
    const char* bin = std::getenv("QUELBRIN_BIN");
    return bin != nullptr ? bin : "";
}

std::vector<std::string> programLogTexts(const std::string& folder) {
    std::vector<std::string> texts;
    std::istringstream in(readBytes(folder + "/QuelbrinUI.log"));
    std::string line;
    while (std::getline(in, line)) {
        // Drops the CR that a CRLF line ending leaves after getline.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // "MM/dd hh:mm:ss-000,000,000:text"
        const std::size_t colon = line.find(':', 15);
        texts.push_back(colon == std::string::npos ? line : line.substr(colon + 1));
    }
    return texts;
}

}  // namespace desktest
