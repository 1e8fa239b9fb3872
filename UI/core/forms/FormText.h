#pragma once
// Helpers the core's tool windows share when they build their controls and
// hand text to the logic classes: the desk keeps text as std::string in the
// local 8-bit encoding, Qt as QString. named() gives a new control its
// system name as objectName, which tests find it by. Header only; any thread
// for the text helpers, user-interface thread for named().

#include <QString>

#include <string>

namespace qdesk {

inline QString localQString(const std::string& s) {
    return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string localString(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

template <class T>
T* named(T* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

}  // namespace qdesk
