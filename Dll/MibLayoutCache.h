#pragma once
// The group bases the box reported, kept once its layout checked out.
//
// Reset at every connect (another box may carry other firmware); a load that
// failed is never kept, so the next MIB call reads the layout again.
// Caller's thread only, like every MIB call.

#include <array>
#include <cstdint>

#include "Dll/MibLayout.h"

namespace qlink {

struct MibLayoutCache {
    bool loaded = false;
    // The words at kMibBase + 1 to + 8; group g's base is the word at kMibBase + 2 + g.
    std::array<std::uint32_t, kMibGroupTableWords> words{};

    std::uint32_t groupBase(int group) const { return words[static_cast<std::size_t>(group + 1)]; }
};

}  // namespace qlink
