#pragma once
// The lines of a text file's bytes, whatever wrote it: a line ends at CR LF,
// LF or a lone CR, and nothing follows a final line end (so "a\n" and
// "a\r\n" are one line, "" none). Pure.

#include <string>
#include <vector>

namespace qdesk {

std::vector<std::string> fileLines(const std::string& bytes);

}  // namespace qdesk
