#pragma once
// Text between the monitor's logic classes and its window: rows, names and
// values are 8-bit std::string, shown as written (platform/qt/QtText.h).
// Header only; any thread.

#include "platform/qt/QtText.h"

#include <QString>

#include <string>

namespace qdesk {

inline QString latin1QString(const std::string& text) {
    return qplat::qtText(text);
}

inline std::string latin1String(const QString& text) {
    return qplat::textBytes(text);
}

}  // namespace qdesk
