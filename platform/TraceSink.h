#pragma once
// Developer diagnostics ("debugger output").
//
// Silent unless the environment variable QUELBRIN_TRACE is set: a number 1-5
// selects the most verbose level shown (1 error ... 5 io), any other non-empty
// value shows everything up to debug. Output goes to standard error. Tests
// install a recorder that receives every trace regardless of the level.
// Thread-safe; traceEnabled() is a cheap check for hot paths.

#include <functional>
#include <string>

namespace qplat {

enum class TraceLevel { Error = 1, Warn = 2, Info = 3, Debug = 4, Io = 5 };

using TraceHandler = std::function<void(TraceLevel, const std::string&)>;

bool traceEnabled(TraceLevel level);
void trace(TraceLevel level, const std::string& text);

// Replaces the recorder; empty restores the environment-driven default.
TraceHandler setTraceHandler(TraceHandler handler);

}  // namespace qplat
