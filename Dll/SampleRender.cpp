/*
 * Paints a SampleSnapshot into an RGB32 picture. Depending on the same-port run, the picture has
 * one panel or four, one panel per wire port. renderSamples fills it black and may copy the
 * previous picture's panel area. It then draws the green frame and the dots, either live from the
 * sample ring with a fading pen or recorded ones in full green. Last come the four lamps and the
 * serial text. All geometry helpers share offsetOf, so the four-panel layout shifts every position
 * by one panel width.
 */
#include "Dll/SampleRender.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace qlink {
namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kFullGreen = 0xFF00FF00;
constexpr QRgb kWhite = 0xFFFFFFFF;

constexpr std::array<QRgb, 4> kLampColours = {
    0xFFFF0000,  // red
    0xFF00FF00,  // green
    0xFF0000FF,  // blue
    0xFFFFFF00,  // yellow
};

int offsetOf(bool fourPanels) { return fourPanels ? kPanelPixels : 0; }

bool isLit(const QImage& img, QPoint p) {
    if (!img.rect().contains(p)) {
        return false;
    }
    // The alpha byte is masked off, so any non-zero colour counts as lit. Points off the image
    // never count.
    return (img.pixel(p) & 0x00FFFFFF) != 0;
}

void fillBlock(QImage& img, const QRect& r, QRgb colour) {
    const QRect clipped = r & img.rect();
    // QRect's right and bottom are inclusive, hence the +1. A rect wholly outside the image clips
    // to empty and fills nothing.
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        std::fill(line + clipped.left(), line + clipped.right() + 1, colour);
    }
}

void drawFrame(QImage& img, bool fourPanels) {
    // The border runs around the panel area only, and the lamp band below it stays unframed.
    const int right = kPanelPixels - 1 + offsetOf(fourPanels);
    const int bottom = kPanelPixels - 1 + offsetOf(fourPanels);
    fillBlock(img, QRect(QPoint(0, 0), QPoint(right, 0)), kFullGreen);
    fillBlock(img, QRect(QPoint(0, bottom), QPoint(right, bottom)), kFullGreen);
    fillBlock(img, QRect(QPoint(0, 0), QPoint(0, bottom)), kFullGreen);
    fillBlock(img, QRect(QPoint(right, 0), QPoint(right, bottom)), kFullGreen);
}

void drawDot(QImage& img, const SampleDot& d, int zoom, bool fourPanels, QRgb colour) {
    const QPoint pos = dotPosition(d.x, d.y, d.port, zoom, fourPanels);
    fillBlock(img, dotRect(pos, d.port, fourPanels), colour);
}

SampleDot ringSample(const SampleSnapshot& s, std::size_t offset) {
    return {s.ring[offset], s.ring[offset + 1], s.ring[offset + 2] & 3};
}

void drawLive(QImage& img, const SampleSnapshot& s, bool fourPanels) {
    const int zoom = std::max(s.zoom, 1);
    const int fadeStep = std::max(s.fadeStep, 1);
    const int fadeStart = std::clamp(s.fadeStart, 0, 255);
    // With fadeStart 55 and fadeStep 4, brighten is 50, so the pen goes 105, 155, 205, 255 and
    // then stays at 255.
    const int brighten = (255 - fadeStart) / fadeStep;
    int brightness = fadeStart;
    QRgb pen = kFullGreen;
    int counter = 0;
    for (std::size_t offset : liveSampleOffsets(s)) {
        const SampleDot d = ringSample(s, offset);
        // The newer a dot in the walk, the brighter its pen; a dot landing
        // on one already lit is drawn at full strength so it stays visible.
        if (!s.accumulate && counter % fadeStep < 2) {
            // The test looks at the dot's own position, which is the lower-right pixel of its 2 by
            // 2 block.
            if (isLit(img, dotPosition(d.x, d.y, d.port, zoom, fourPanels))) {
                pen = kFullGreen;
            } else {
                brightness = std::min(brightness + brighten, 255);
                pen = qRgb(0, brightness, 0);
            }
        }
        drawDot(img, d, zoom, fourPanels, pen);
        counter += 3;
    }
}

void drawLampsAndText(QImage& img, const SampleSnapshot& s, bool fourPanels) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 4; ++i) {
        const QColor colour = QColor::fromRgb(kLampColours[static_cast<std::size_t>(i)]);
        p.setPen(colour);
        p.setBrush(s.lampsOn[static_cast<std::size_t>(i)] ? colour : QColor(Qt::black));
        // The box is shrunk by one pixel because an outlined ellipse covers one pixel more than
        // its width and height.
        p.drawEllipse(lampRect(i, fourPanels).adjusted(0, 0, -1, -1));
    }
    // Fonts need a running Qt GUI application. Without one, or without text, only the lamps are
    // drawn.
    if (s.serialText.empty() || QGuiApplication::instance() == nullptr) {
        return;
    }
    QFont font = p.font();
    font.setPixelSize(13);
    p.setFont(font);
    const int dy = offsetOf(fourPanels);
    const QRect area(130, kPanelPixels + 2 + dy, img.width() - 130, kLampBandPixels - 2);
    const QString text = QString::fromLatin1(s.serialText.c_str());
    const QRect used = p.boundingRect(area, Qt::AlignLeft | Qt::AlignTop, text);
    // The text's bounding box is blacked out first, so the text always sits on black.
    p.fillRect(used, Qt::black);
    p.setPen(QColor::fromRgb(kWhite));
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

QSize pictureSize(bool fourPanels) {
    const int d = offsetOf(fourPanels);
    return {kPanelPixels + d, kPanelPixels + kLampBandPixels + d};
}

QRect panelRect(int port, bool fourPanels) {
    const int d = offsetOf(fourPanels);
    // With four panels, port 1 is at the top left, port 0 at the top right, port 2 at the bottom
    // left and port 3 at the bottom right. With one panel every port maps to 0,0.
    const int dx = (port == 0 || port == 3) ? d : 0;
    const int dy = (port == 2 || port == 3) ? d : 0;
    return {dx, dy, kPanelPixels, kPanelPixels};
}

QPoint dotPosition(int x, int y, int port, int zoom, bool fourPanels) {
    zoom = std::max(zoom, 1);
    // Zoom magnifies around 128. At zoom 2, half is 64, so x 128 maps to 128, x 64 to 0 and x 192
    // to 256.
    const int half = 128 / zoom;
    const QRect panel = panelRect(port & 3, fourPanels);
    return {(x - 128 + half) * zoom + panel.left(), (y - 128 + half) * zoom + panel.top()};
}

QRect dotRect(QPoint position, int port, bool fourPanels) {
    // A dot is the 2 by 2 block ending at its position. It stays inside its
    // own panel: a zoomed dot past the edge must not show up in the panel of
    // another port.
    const QRect block(position.x() - 1, position.y() - 1, 2, 2);
    return block & panelRect(port & 3, fourPanels);
}

std::vector<std::size_t> liveSampleOffsets(const SampleSnapshot& s) {
    const std::size_t index = std::min(s.ringIndex, kRingBytes);
    // After a wrap, the walk starts at the write index, which is the oldest byte. Example: before
    // any wrap, with index 12 and displayMax 300, the offsets are 0, 3, 6 and 9.
    const std::size_t start = (s.ringWraps >= 1 && index < kRingBytes) ? index : 0;
    std::size_t limit = static_cast<std::size_t>(std::clamp(s.displayMax, 0, static_cast<int>(kRingBytes)));
    if (s.ringWraps == 0) {
        // Before the first wrap the bytes past the write index were never
        // written; painting them would show dots the box never sent.
        limit = std::min(limit, index);
    }
    std::vector<std::size_t> offsets;
    offsets.reserve(limit / 3 + 1);
    for (std::size_t counter = 0; counter < limit; counter += 3) {
        offsets.push_back((start + counter) % kRingBytes);
    }
    return offsets;
}

QRect lampRect(int lamp, bool fourPanels) {
    // Lamp 0 sits at x 77 and each following lamp 24 pixels further left, down to 5 for lamp 3.
    // All lamps sit in the band below the panels.
    return {77 - 24 * lamp, 263 + offsetOf(fourPanels), 10, 10};
}

QRgb lampColour(int lamp) { return kLampColours[static_cast<std::size_t>(lamp & 3)]; }

QImage renderSamples(const SampleSnapshot& s, const QImage& previous) {
    const bool four = usesFourPanels(s.samePortRun);
    const QSize size = pictureSize(four);
    QImage img(size, QImage::Format_RGB32);
    img.fill(kBlack);
    // Accumulating keeps the earlier panel pixels but not the lamp band, which is always painted
    // fresh.
    if (s.accumulate && !previous.isNull()) {
        const int d = offsetOf(four);
        const QRect keep = QRect(0, 0, kPanelPixels + d, kPanelPixels + d) & previous.rect();
        QPainter p(&img);
        p.drawImage(QPoint(0, 0), previous, keep);
    }
    drawFrame(img, four);
    // Mode 0 paints the live ring. Any other mode paints the recorded dots in full green at the
    // same zoom.
    if (s.mode == 0) {
        drawLive(img, s, four);
    } else {
        const int zoom = std::max(s.zoom, 1);
        for (const SampleDot& d : s.recorded) {
            drawDot(img, d, zoom, four, kFullGreen);
        }
    }
    drawLampsAndText(img, s, four);
    return img;
}

}  // namespace qlink
