#pragma once
// The offscreen application of the window tests, and pictures of windows.

#include <QApplication>

#include <functional>
#include <string>

namespace settingtest {

QApplication& application();
// Saves the window's picture into the test output folder; the path.
std::string savePicture(QWidget& window, const std::string& name);
// Lets events run until pred holds or the deadline passes.
bool waitFor(const std::function<bool()>& pred, int timeoutMs);

}  // namespace settingtest
