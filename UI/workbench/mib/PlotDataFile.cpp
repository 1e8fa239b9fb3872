/*
 * Writes the x-y lines of one plot data file. Numbers are formatted to fifteen significant digits
 * in fixed form. Each point goes straight to the open stdio file with a CR LF end, and a pending
 * gap puts one empty line in front of the next point. close flushes and closes once, and turns a
 * failed flush or close into a DeskError carrying the errno of the first failure.
 */
#include "UI/workbench/mib/PlotDataFile.h"
#include "UI/core/base/DeskFolder.h"

#include "UI/core/base/DeskError.h"

#include <cerrno>
#include <charconv>

namespace qdesk {

std::string plainNumber(double value) {
    // +0 and -0 both compare equal to 0.0, so assigning the literal makes -0 print as "0".
    if (value == 0.0) {
        value = 0.0;  // never "-0"
    }
    char buf[64];
    // Fifteen significant digits hide the binary noise of a sum such as
    // 6 - 0.3; the fixed form keeps tiny linear values out of exponents.
    int n = std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string text(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    // %g switches to an exponent for very small or very large magnitudes, such as 1e-20. to_chars
    // in fixed form without a precision then writes the shortest fixed decimal that reads back as
    // the same double.
    if (text.find_first_of("eE") != std::string::npos) {
        char fixed[400];
        const auto r = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed);
        text.assign(fixed, r.ptr);
    }
    return text;
}

std::string signedNumber(double value) {
    std::string text = plainNumber(value);
    return text.front() == '-' ? text : " " + text;
}

PlotDataFile::PlotDataFile(const std::string& path) : m_file(std::fopen(throughHeldFolder(path).c_str(), "wb")) {
    if (!m_file) {
        throw fileError(errno, errno == ENOENT);
    }
}

void PlotDataFile::add(double x, double y) {
    line(signedNumber(x) + " " + signedNumber(y));
}

void PlotDataFile::addPlain(double x, double y) {
    line(signedNumber(x) + " " + plainNumber(y));
}

void PlotDataFile::line(const std::string& text) {
    if (!m_file) {
        return;
    }
    // The empty line for a gap is written only together with the next point, so a gap after the
    // last point leaves nothing in the file.
    const std::string bytes = (m_gap ? "\r\n" : "") + text + "\r\n";
    m_gap = false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) != bytes.size()) {
        throw fileError(errno);
    }
    ++m_points;
}

void PlotDataFile::close() {
    if (!m_file) {
        return;
    }
    // The pointer is released first so the unique_ptr's closer never closes f a second time, even
    // when this throws. errno is saved after fflush because fclose may overwrite it.
    std::FILE* f = m_file.release();
    const bool flushed = std::fflush(f) == 0;
    const int saved = errno;
    const bool closed = std::fclose(f) == 0;
    if (!flushed || !closed) {
        throw fileError(flushed ? errno : saved);
    }
}

}  // namespace qdesk
