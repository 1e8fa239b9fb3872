#pragma once
// The lines of a text file's bytes as the tools' output files are read: a
// line ends at LF, a CR just before the LF is dropped, a CR elsewhere stays,
// and nothing follows a final LF (so "a\n" is one line, "" none). Pure.

#include <string>
#include <vector>

namespace qdesk {

std::vector<std::string> fileLines(const std::string& bytes);

}  // namespace qdesk
