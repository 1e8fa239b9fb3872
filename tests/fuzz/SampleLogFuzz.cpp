// The sample log as QBAction code 22 loads it: the samples of any bytes,
// and the file written for them loads back to the same samples.

#include "Dll/SampleLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto samples = qlink::parseSampleLog(bytes);
    for (const qlink::LinkRecord& s : samples) {
        if (s.port < 0 || s.port > 3 || s.x < 0 || s.x > 255 || s.y < 0 || s.y > 255) {
            std::abort();
        }
    }
    const auto again = qlink::parseSampleLog(qlink::formatSampleLog(samples));
    if (again.size() != samples.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (again[i].x != samples[i].x || again[i].y != samples[i].y || again[i].port != samples[i].port) {
            std::abort();
        }
    }
    return 0;
}
