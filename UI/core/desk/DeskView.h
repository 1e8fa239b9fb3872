#pragma once
// What the main window's logic (connect, caption, shutdown) needs from the
// main window itself. The program's MDI window implements it; tests give a
// recording stand-in. User-interface thread only.

#include <cstdint>
#include <string>

namespace qdesk {

// A window rectangle in twips (1/1440 inch), as the settings keep it.
struct TwipsRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class DeskView {
public:
    virtual ~DeskView() = default;

    virtual void setCaption(const std::string& caption) = 0;
    // The Connect menu's caption: "&Connect" or "dis&Connect".
    virtual std::string connectCaption() const = 0;
    virtual void setConnectCaption(const std::string& caption) = 0;
    // Handed to the library when it creates its display window.
    virtual int windowHandle() = 0;
    // Stops the memory monitor's read and repeat timers, when it is open.
    virtual void stopMonitorTimers() = 0;
    // The main window's rectangle, rounded to whole twips.
    virtual TwipsRect windowRectTwips() const = 0;
};

}  // namespace qdesk
