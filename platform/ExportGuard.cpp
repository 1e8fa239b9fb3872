/*
 * Builds the error-level trace text for an exception caught at an export, appending ": <what>", or
 * " failed" when no text came.
 */
#include "platform/ExportGuard.h"

#include "platform/TraceSink.h"

#include <string>

namespace qplat {

void traceEscapedException(const char* library, const char* exportName, const char* what) {
    std::string text = std::string(library) + ": " + exportName;
    text += what != nullptr ? std::string(": ") + what : std::string(" failed");
    trace(TraceLevel::Error, text);
}

}  // namespace qplat
