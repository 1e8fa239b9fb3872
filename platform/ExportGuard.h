#pragma once
// The one guard of every exported C function of the three libraries: no
// exception leaves an export. What one would have thrown is traced at the
// error level as "<library>: <export>: <what>" ("<library>: <export> failed"
// for an exception that is no std::exception), and the call returns 0, each
// export's failure result.
//
// Any thread; the traced text goes through the trace sink (TraceSink.h).

#include <exception>

namespace qplat {

// Traces an exception that reached an export; `what` is null when the
// exception gave no text.
void traceEscapedException(const char* library, const char* exportName, const char* what);

// Runs `body` and returns its result as R; returns R{0} if it throws.
template <typename R, typename F>
R exportGuard(const char* library, const char* exportName, F&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        traceEscapedException(library, exportName, e.what());
    } catch (...) {
        traceEscapedException(library, exportName, nullptr);
    }
    return R{0};
}

}  // namespace qplat
