#pragma once
// Runs an outside program from an argument list (never a shell line) and
// returns its exit status, or -1 when it could not start or was killed.

#include <string>
#include <vector>

namespace qtest {

int runProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {});

}  // namespace qtest
