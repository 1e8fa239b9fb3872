#pragma once
// Helpers the core's windows share when they build their controls and hand
// text to the logic classes: the desk keeps text as std::string in the local
// 8-bit encoding, Qt as QString. named() gives a new control its system name
// as objectName, which tests find it by; labelFor() makes the label that
// stands beside a control (its buddy, so the pair is known as one);
// fitCaptions() grows placed controls whose caption the font makes wider
// than the design left room for. Text helpers: any thread; the rest: the
// user-interface thread.

#include <QString>

#include <string>

class QLabel;
class QWidget;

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

// A label with that text whose buddy is the control; parent may be null
// when a layout takes the label.
QLabel* labelFor(const QString& text, QWidget* control, QWidget* parent = nullptr);

// Every button, check box, option button, label and frame under root that
// is placed by hand (no layout manages it) and is smaller than its caption
// needs is grown to that size, its top-left corner kept.
void fitCaptions(QWidget& root);

}  // namespace qdesk
