#pragma once
// Controls placed by hand at their designed places and sizes in twips, and
// grown where a Linux font makes their caption wider than the design left
// room for. Every window places and fits its controls through these, so
// one conversion and one fitting rule hold for all of them.
// User-interface thread only.

#include "platform/Twips.h"

class QWidget;

namespace qplat {

// The widget's screen resolution; 96 where its screen names none.
double widgetDpi(const QWidget& w);
// Twips to pixels and back at the widget's resolution.
int toPixels(const QWidget& w, int twips);
int toTwips(const QWidget& w, int pixels);

// The width at which a control shows its whole caption (a button, check box,
// option button, label) or a list its whole chosen item; 0 for a control
// with nothing to show, a list that can be typed into, or a hidden list.
int captionWidth(const QWidget& w);

// The fitting rule. Among container's direct children placed by hand (no
// layout manages them), each that is narrower than captionWidth asks, or
// lower than its caption's line, grows, its top-left corner kept, and the
// children to its right on its row move over by what it would overlap; a
// label drawn into the control to its right first ends where that control
// begins. Frames (group boxes) are fitted inside first and widen for what
// they hold or their title, moving their row's neighbours as a wider
// caption does; leaveAlone (the monitor's rows, placed by rows of their
// own) is moved but never fitted inside. A frame that grows beyond the
// container is the caller's to make room for. Running it again changes
// only what needs more room since.
void fitCaptions(QWidget& container, const QWidget* leaveAlone = nullptr);

}  // namespace qplat
