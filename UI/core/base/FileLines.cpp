/*
 * Splits bytes into lines at CR, LF or CR LF, dropping the separators and keeping empty lines. For
 * example, "a\r\n\nb" gives "a", "", "b". A trailing separator adds no empty last line, and empty
 * input gives no lines.
 */
#include "UI/core/base/FileLines.h"

namespace qdesk {

std::vector<std::string> fileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(pos));
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 1;
        if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') {
            ++pos;
        }
    }
    return lines;
}

}  // namespace qdesk
