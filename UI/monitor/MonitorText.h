#pragma once
// Text between the monitor's logic classes and its window: rows, names and
// values are 8-bit std::string with one character per byte, so the window
// converts them as Latin-1 both ways and a byte comes back as it went in.
// Header only; any thread.

#include <QString>

#include <string>

namespace qdesk {

inline QString latin1QString(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string latin1String(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace qdesk
