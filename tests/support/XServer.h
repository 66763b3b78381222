#pragma once

// A private X server (Xvfb) for tests that drive the program as a user does:
// through X input only (xdotool), reading back screenshots and window titles.
// There is no window manager unless a test starts one (StartWindowManager):
// without one a window gets the focus from windowfocus, never from
// windowactivate, and keeps the place and size its program gives it.

#include "support/ChildProcess.h"

#include <QImage>
#include <QRgb>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane_test {

using XWindowId = unsigned long;

// A point in a window's own pixels, from its top left corner.
struct WindowPoint {
    int x = 0;
    int y = 0;
};

struct WindowGeometry {
    int x = 0; // on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};

// What a window manager's frame adds on each side of a window.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0; // the title bar
    int bottom = 0;
};

class XServer {
public:
    // Starts Xvfb on a free display (it picks one and reports it through
    // -displayfd); its own output is appended to logPath.
    explicit XServer(const std::string& logPath, int width = 1280, int height = 1024);
    ~XServer(); // stops the server on every way out of the test
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Ready() const { return !FDisplay.empty(); }
    const std::string& Error() const { return FError; }
    const std::string& Display() const { return FDisplay; } // ":N"
    // This process's environment pointed at the server, with changes applied
    // (an empty value removes a variable).
    std::vector<std::string> Environment(const std::map<std::string, std::string>& changes = {}) const;

    // A visible window whose whole title matches the regular expression.
    std::optional<XWindowId> FindWindow(const std::string& titlePattern) const;
    // Waits up to timeout for such a window to appear.
    std::optional<XWindowId> WaitForWindow(const std::string& titlePattern,
                                           std::chrono::milliseconds timeout) const;
    // The visible windows of one process, as its toolkit labels them.
    std::vector<XWindowId> WindowsOfProcess(int pid) const;
    std::optional<std::string> WindowTitle(XWindowId window) const;
    std::optional<WindowGeometry> Geometry(XWindowId window) const;
    // The frame of a managed window (_NET_FRAME_EXTENTS); nothing without a window manager.
    std::optional<FrameExtents> Frame(XWindowId window) const;

    // Starts openbox on this server (it lives until the returned process
    // ends); output to logPath. Without the program, Started() is false.
    ChildProcess StartWindowManager(const std::string& logPath) const;
    // Brings a window to the front through the window manager, from minimised too.
    bool Activate(XWindowId window) const;
    // Clicks a point of the screen: a window manager's title bar lies outside every program's window.
    bool ClickOnScreen(int x, int y, int count = 1) const;

    // Input goes to the focused window, as a user's would.
    bool Focus(XWindowId window) const;
    bool Click(XWindowId window, WindowPoint at, int count = 1, int button = 1) const;
    bool MoveMouse(XWindowId window, WindowPoint to) const;
    // Presses the left button at a point and keeps it down for a while, as a
    // user holds a slider's track until its thumb reaches the pointer.
    bool Hold(XWindowId window, WindowPoint at, std::chrono::milliseconds duration) const;
    // Presses at from, moves there in steps a toolkit sees as a drag, releases at to.
    bool Drag(XWindowId window, WindowPoint from, WindowPoint to) const;
    // Key names as xdotool spells them, one chord a word ("ctrl+o", "Return").
    bool Keys(const std::vector<std::string>& chords) const;
    bool Type(const std::string& text) const;

    // The whole screen; a null image when it cannot be read.
    QImage Screenshot() const;

    // Runs an X client on this display to its end (bounded).
    CommandResult Run(const std::vector<std::string>& argv,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    bool Xdotool(std::vector<std::string> args) const;

    ChildProcess FServer;
    std::string FDisplay;
    std::string FError;
};

// The colour of a window's pixel in a screenshot of the whole screen
// (transparent black when the point lies outside the screenshot).
QRgb PixelAt(const QImage& screen, const WindowGeometry& window, WindowPoint at);
// Whether two colours differ by at most tolerance in each of red, green and blue.
bool ColoursClose(QRgb a, QRgb b, int tolerance = 8);

} // namespace corvane_test
