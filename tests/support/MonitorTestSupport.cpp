/*
 * Builds the monitor tests' context, adds map variables to a module and reads back the program
 * log. The constructor hands a fake clock, a scripted prompter and an event pump to the context
 * and keeps plain pointers to them, so a test can step and script them.
 */
#include "tests/support/MonitorTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace montest {

MonitorContext::MonitorContext(std::unique_ptr<qdesk::EventPump> givenPump, bool asCurrentFolder) {
    qdesk::AppServices services;
    auto c = std::make_unique<qdesk::test::FakeClock>(kStartTick);
    auto s = std::make_unique<qdesk::ScriptedPrompter>();
    // The pointers are taken before the unique_ptrs move into services, after which those would be
    // empty.
    clock = c.get();
    prompter = s.get();
    if (givenPump) {
        services.events = std::move(givenPump);
    } else {
        auto p = std::make_unique<qdesk::test::CountingPump>();
        pump = p.get();
        services.events = std::move(p);
    }
    services.clock = std::move(c);
    services.prompter = std::move(s);
    if (asCurrentFolder) {
        // Entered before ctx is built so that "." names the temporary folder; ctx is declared
        // after entered and folder, so it goes first, then the former folder comes back, then the
        // folder is removed.
        entered = std::make_unique<qdesk::test::CurrentFolder>(folder.path());
    }
    ctx = std::make_unique<qdesk::AppContext>(asCurrentFolder ? std::string(".") : folder.path(),
                                              std::move(services));
    qdesk::setStartValues(ctx->settings(), clock->tick);
}


qdesk::clsVar& addVar(qdesk::DeskModule& m, const std::string& name, const std::string& type,
                      const std::string& addr, int words) {
    qdesk::clsVar* v = m.Vars.vars.emplace(name, type, addr, words, "");
    if (v == nullptr) {
        throw std::runtime_error("variable exists: " + name);
    }
    return *v;
}

std::vector<std::string> programLogTexts(const std::string& folder) {
    const std::string bytes = readBytes(folder + "/QuelbrinUI.log");
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        const std::string line = bytes.substr(start, end - start);
        // "MM/dd hh:mm:ss-" then "000,001,234:" then the text.
        const std::size_t colon = line.find(':', 16);
        texts.push_back(colon == std::string::npos ? line : line.substr(colon + 1));
        // A trailing CRLF ends the loop with no empty text, and a last line without one is still
        // taken.
        start = end + 2;
    }
    return texts;
}

}  // namespace montest
