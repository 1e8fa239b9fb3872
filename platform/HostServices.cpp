#include "platform/HostServices.h"

#include <dlfcn.h>

#include <atomic>

namespace qplat {
namespace {

std::atomic<const QuelbrinHostServices*>& registered() {
    static std::atomic<const QuelbrinHostServices*> table{nullptr};
    return table;
}

}  // namespace

const QuelbrinHostServices* hostServices() {
    if (const QuelbrinHostServices* own = registered().load()) {
        return own;
    }
    // Looked up at every call: a host may register its user interface after
    // a library was loaded, and boxes and waits are not hot paths.
    void* symbol = ::dlsym(RTLD_DEFAULT, kHostServicesSymbol);
    if (symbol == nullptr) {
        return nullptr;
    }
    const auto table = reinterpret_cast<QuelbrinHostServicesTableFn>(symbol)();
    return table != nullptr && table->version == kQuelbrinHostServicesVersion ? table : nullptr;
}

void setHostServices(const QuelbrinHostServices* services) {
    registered().store(services);
}

}  // namespace qplat
