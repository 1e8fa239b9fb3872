#pragma once
// What the desk's offscreen window tests share: the one QApplication of a
// test program, waits that run the event loop until a condition holds or a
// deadline passes, and pictures of windows in the test output folder
// ($QUELBRIN_TEST_OUTPUT).
//
// Thread: the GUI thread only. The application lives until the last test of
// the program has run.

#include <QApplication>

#include <functional>
#include <string>

class QWidget;

namespace deskwin {

// Made at the first call; every window test calls it before any widget.
QApplication& application();
// Lets events run until pred holds (true) or timeoutMs pass (false).
bool waitFor(const std::function<bool()>& pred, int timeoutMs);
// Where a file of that name goes in the test output folder ("." when unset).
std::string outputPath(const std::string& name);
// Saves what the window draws into the test output folder; the path.
std::string savePicture(QWidget& window, const std::string& name);
// The same with the window's caption drawn in a strip above it, since
// offscreen windows have no frame; the path.
std::string saveCaptionedPicture(QWidget& window, const std::string& name);

}  // namespace deskwin
