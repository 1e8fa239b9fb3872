#pragma once
// One data file of a per-tone plot: x-y pairs, one a line, CR LF ends,
// written into the work folder for gnuplot.
//
// Numbers use the program's signed number form: a non-negative number gets
// one leading blank, a negative one its minus sign, so x 8 and y 45 read
// " 8  45". The logarithmic plot's y is the exception (addPlain): plain
// decimal without the blank. Fractions are written as plain decimals of at
// most 15 significant digits, never with an exponent.
//
// A tone without a value (gap()) breaks the curve: the next point after it
// starts a new run behind one empty line, which gnuplot draws as a break in
// the line instead of joining the points around the gap across tones that
// carry nothing. A gap before the first point or after the last writes
// nothing, so a file without gaps inside is one x-y pair a line.
//
// The file is created (or emptied) when opened and every point goes out as
// it is added, so a plot that fails half-way leaves the points it wrote.
// User-interface thread; one owner.

#include <cstdio>
#include <memory>
#include <string>

namespace qdesk {

// x or y in the signed number form (" 45", "-23.5").
std::string signedNumber(double value);
// A decimal without the leading blank ("5.9", "-0.1").
std::string plainNumber(double value);

class PlotDataFile {
public:
    // Creates or empties the file; throws DeskError (fileError) when it
    // cannot be opened.
    explicit PlotDataFile(const std::string& path);

    void add(double x, double y);       // " x" " y"
    void addPlain(double x, double y);  // " x" "y" without the blank
    // A point left out here: the points before and after it are not joined.
    void gap() { m_gap = m_points > 0; }
    // Flushes and closes; throws DeskError when the data did not reach the
    // file. Closing twice does nothing.
    void close();
    int points() const { return m_points; }

private:
    void line(const std::string& text);

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_file;
    int m_points = 0;
    bool m_gap = false;  // a point was left out since the last one written
};

}  // namespace qdesk
