#pragma once
// Lines of the settings file, as the reader and the writer both see them:
// a line ends at CR LF, CR or LF (a UTF-8 byte-order mark at the start is
// skipped); its key is the text before the first "=", without surrounding
// blanks and TABs, in upper case; its value is the text between the first
// and a second "=", without surrounding blanks and TABs ("" without "=").

#include <string>
#include <string_view>
#include <vector>

namespace qdesk {

struct IniLine {
    std::string key;
    std::string value;
};

IniLine parseIniLine(std::string_view line);

std::vector<std::string> splitIniLines(std::string_view text);

// The text without blanks and TABs at either end.
std::string trimIniBlanks(std::string_view s);

}  // namespace qdesk
