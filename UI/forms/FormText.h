#pragma once
// Helpers the core's windows share when they build their controls and hand
// text to the logic classes: the desk keeps text as 8-bit std::string, Qt as
// QString (platform/qt/QtText.h says how the two meet). named() gives a new control its system name
// as objectName, which tests find it by; labelFor() makes the label that
// stands beside a control (its buddy, so the pair is known as one);
// fitCaptions() grows placed controls whose caption the font makes wider
// than the design left room for (the rule every window shares). Text
// helpers: any thread; the rest: the user-interface thread.

#include "platform/qt/QtPlacement.h"
#include "platform/qt/QtText.h"

#include <QString>

#include <string>

class QLabel;
class QWidget;

namespace qdesk {

inline QString localQString(const std::string& s) {
    return qplat::qtText(s);
}

inline std::string localString(const QString& s) {
    return qplat::textBytes(s);
}

template <class T>
T* named(T* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

// A label with that text whose buddy is the control; parent may be null
// when a layout takes the label.
QLabel* labelFor(const QString& text, QWidget* control, QWidget* parent = nullptr);

// The windows' one fitting rule (platform/qt/QtPlacement.h): controls
// placed by hand grow to their captions, moving their row's neighbours.
using qplat::fitCaptions;

}  // namespace qdesk
