/*
 * Builds the line simulator's command text and the item lists of the Test Condition combo boxes;
 * each call computes its result afresh and keeps no state.
 */
#include "UI/workbench/gear/LineSimCommand.h"

namespace qdesk {

std::string LineSimCommand(std::int32_t channel, std::int32_t length) {
    return ":SET:CHANNEL:LINE " + std::to_string(channel) + "," + std::to_string(length) + "\n";
}

std::vector<std::string> DistanceItems(bool bNoise) {
    std::vector<std::string> items{"TEST"};
    if (bNoise) {
        for (const char* d : {"1000", "1300", "1600", "2200", "2500", "2800", "3000", "3300"}) {
            items.emplace_back(d);
        }
        return items;
    }
    // Without noise this gives 16 lengths, 0 to 3750 by 250, then the next loop adds 9 more, 4000
    // to 8000 by 500, so 26 items counting "TEST".
    for (int d = 0; d <= 3750; d += 250) {
        items.push_back(std::to_string(d));
    }
    for (int d = 4000; d <= 8000; d += 500) {
        items.push_back(std::to_string(d));
    }
    return items;
}

std::vector<std::int32_t> SweepLengths() {
    std::vector<std::int32_t> lengths;
    for (std::int32_t d = 0; d <= 1750; d += 250) {
        lengths.push_back(d);
    }
    return lengths;
}

std::vector<std::string> SimChannelItems() {
    std::vector<std::string> items;
    for (int c = 1; c <= 24; ++c) {
        items.push_back(std::to_string(c));
    }
    return items;
}

}  // namespace qdesk
