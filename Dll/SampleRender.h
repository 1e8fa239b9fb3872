#pragma once
// Drawing of the sample display: a pure function from one snapshot of the
// link to one picture.
//
// No clock, no lock, no window: the caller copies everything the picture
// needs into a SampleSnapshot (under the link's lock) and draws outside it.
// Callable from any thread; the serial-number text is drawn only while a
// QGuiApplication exists (fonts need one), everything else needs nothing.
//
// Geometry in picture pixels. One panel: samples in 0-255 by 0-255, lamps and
// serial number below, 256 by 280 in all. Four panels (while samples come
// from changing ports): 512 by 536, wire port 1 top left, 0 top right, 2
// bottom left, 3 bottom right.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Dll/SampleRing.h"

namespace qlink {

constexpr int kPanelPixels = 256;
constexpr int kLampBandPixels = 24;
constexpr int kRecordedPerPaint = 360;  // samples a record or playback paint shows
constexpr int kFourPanelRunBelow = 100;  // same-port run under which four panels show

struct SampleDot {
    int x = 0;  // sample coordinates 0-255, origin at 128
    int y = 0;
    int port = 0;  // wire port 0-3
};

struct SampleSnapshot {
    int samePortRun = 100;
    int mode = 0;  // 0 live (ring), 1 record, 2 playback (recorded samples)
    bool accumulate = false;
    int zoom = 1;       // at least 1
    int fadeStep = 24;  // at least 1
    int fadeStart = 200;
    int displayMax = 400;  // ring bytes painted in live mode, at most 960

    // Live mode: a copy of the ring as the parser left it.
    std::array<std::uint8_t, kRingBytes> ring{};
    std::size_t ringIndex = 0;
    std::uint32_t ringWraps = 0;

    // Record and playback modes: the samples collected for this paint.
    std::vector<SampleDot> recorded;

    std::array<bool, 4> lampsOn{};
    std::string serialText;  // shown as given (the caller drops the channel letter)
};

inline bool usesFourPanels(int samePortRun) { return samePortRun < kFourPanelRunBelow; }

QSize pictureSize(bool fourPanels);
// The panel of a wire port inside the picture.
QRect panelRect(int port, bool fourPanels);
// Where a sample lands inside the picture for a zoom (before clipping to its panel).
QPoint dotPosition(int x, int y, int port, int zoom, bool fourPanels);
// The pixels a dot covers, already clipped to its panel (may be empty).
QRect dotRect(QPoint position, int port, bool fourPanels);
// The ring byte offsets a live paint draws, oldest first.
std::vector<std::size_t> liveSampleOffsets(const SampleSnapshot& s);
// The rectangle of lamp i (0-3).
QRect lampRect(int lamp, bool fourPanels);
QRgb lampColour(int lamp);

// Draws one paint. `previous` is what the window shows now; with the
// accumulate flag on its sample area is kept, so earlier dots stay.
QImage renderSamples(const SampleSnapshot& s, const QImage& previous);

}  // namespace qlink
