#pragma once
// What the line profile manager needs from elsewhere: the command runner's
// script groups and the analysis tools' configuration profile file.
// User-interface thread only.

#include <string>

namespace qdesk {

class ProfileServices {
public:
    virtual ~ProfileServices() = default;
    // Runs the script group of that name to its end (a missing group does nothing).
    virtual void RunGrp(const std::string& group) = 0;
    // The value of a key of the configuration profile file ("" when missing).
    virtual std::string GetConfProfValue(const std::string& key) = 0;
};

}  // namespace qdesk
