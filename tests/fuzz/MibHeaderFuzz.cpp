// The MIB header file read into the workbench's catalogue of MIB nodes,
// through the file as the pickers read it.

#include "FuzzDesk.h"
#include "UI/core/base/DeskError.h"
#include "UI/workbench/mib/MibHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = qdesk::fuzz::putFile(qdesk::kMibHeaderFile, data, size);
    try {
        const auto nodes = qdesk::Getnode(path);
        for (const qdesk::MibNode& n : nodes) {
            if (n.Level < 0 || n.Level > 3) {
                std::abort();
            }
        }
        if (nodes != qdesk::parseMibHeader(std::string_view(reinterpret_cast<const char*>(data), size))) {
            std::abort();
        }
    } catch (const qdesk::DeskError&) {
        // A marker without its number: the picker shows the error.
    }
    return 0;
}
