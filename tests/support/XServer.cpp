/*
 * Starts Xvfb, learns the display number it chose, and then drives that display by running
 * xdotool, xwininfo, xprop and import as child processes. Those tools go through Run, which gives
 * each an environment built by Environment and a time limit. FDisplay is the state they share: the
 * constructor sets it last, and it stays empty when the start fails, so a caller checks Ready
 * before anything else. Queries read the tool's text output and give nothing when it fails, while
 * input methods report only whether xdotool succeeded. Window ids from FindWindow or
 * WindowsOfProcess are what the other window methods take.
 */
#include "support/XServer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <utility>

namespace corvane_test {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The start limit covers the whole wait for the display number; the poll step is the pause between
// two window searches in WaitForWindow.
constexpr auto kServerStartLimit = 20s;
constexpr auto kPollStep = 50ms;
// Xvfb writes its display number on this descriptor once it accepts clients.
constexpr int kDisplayFd = 3;
// A toolkit starts a drag only after the pointer has moved a few pixels with
// the button down, and reads the motion as separate events.
constexpr int kDragSteps = 8;

// Reads the display number that Xvfb reports, or nothing when it ends first.
std::optional<std::string> ReadDisplayNumber(int fd) {
    std::string text;
    const auto deadline = Clock::now() + kServerStartLimit;
    // Each poll waits at most 100 ms, so the deadline is checked about ten times a second even
    // when the server stays silent. A timeout and an interrupted poll both just start another
    // round.
    while (Clock::now() < deadline) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0)
            continue;
        char c = 0;
        const ssize_t count = ::read(fd, &c, 1);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 is end of file: no process holds the write end any more, so the number can
        // no longer arrive.
        if (count <= 0)
            return std::nullopt;
        // The newline marks the number as complete: "99\n" gives "99", while a bare newline counts
        // as no number.
        if (c == '\n')
            return text.empty() ? std::nullopt : std::optional(text);
        text += c;
    }
    return std::nullopt;
}

std::string Number(int value) {
    return std::to_string(value);
}

// libxkbcommon-x11, which every Qt program on X loads, hands strndup buffers
// that are not NUL-terminated; strndup reads no further than its bound, but the
// sanitizer's strict string checks read the whole string and stop the program.
std::string SanitizerOptionsForXClients() {
    // Changes only the first strict_string_checks=1 it finds and keeps the other options, so
    // "detect_leaks=1:strict_string_checks=1" becomes "detect_leaks=1:strict_string_checks=0".
    // Without that text the options pass through as they are, and an unset variable gives an empty
    // string.
    const char* current = std::getenv("ASAN_OPTIONS");
    std::string options = current ? current : "";
    const std::string strict = "strict_string_checks=1";
    if (const size_t at = options.find(strict); at != std::string::npos)
        options.replace(at, strict.size(), "strict_string_checks=0");
    return options;
}

} // namespace

XServer::XServer(const std::string& logPath, int width, int height) {
    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of programs started later. A stray copy of the write end would
    // hold the pipe open and hide the server's death from ReadDisplayNumber.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        FError = "no pipe for the X server's display number";
        return;
    }
    ChildProcess::Options options;
    options.environment = EnvironmentWith({{"DISPLAY", ""}});
    options.logPath = logPath;
    options.passFd = pipeFds[1];
    options.passFdAs = kDisplayFd;
    // The last part is the colour depth: the default size gives "1280x1024x24".
    const std::string screen = Number(width) + "x" + Number(height) + "x24";
    // -noreset: the server outlives each start of the program under test.
    FServer = ChildProcess(
        {"Xvfb", "-displayfd", Number(kDisplayFd), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
        options);
    ::close(pipeFds[1]);
    // This process must have closed its own write end by now. Otherwise an Xvfb that dies early
    // would never show as end of file, and the read would run to its full time limit.
    const auto number = FServer.Started() ? ReadDisplayNumber(pipeFds[0]) : std::nullopt;
    ::close(pipeFds[0]);
    if (!number) {
        FError = "Xvfb did not start (see " + logPath + ")";
        FServer.Stop();
        return;
    }
    // From here on Ready is true; ":" and the number 99 make ":99".
    FDisplay = ":" + *number;
}

XServer::~XServer() {
    // Also runs after a constructor that gave up, so Stop must accept a process that never started
    // or is already stopped.
    FServer.Stop();
}

// The changes are laid over the defaults by name, so a caller can replace even DISPLAY.
// WAYLAND_DISPLAY is emptied because a toolkit that finds it may open its windows on the desktop
// session instead of this server.
std::vector<std::string> XServer::Environment(const std::map<std::string, std::string>& changes) const {
    std::map<std::string, std::string> all{{"DISPLAY", FDisplay},
                                           {"XAUTHORITY", ""},
                                           {"WAYLAND_DISPLAY", ""},
                                           {"ASAN_OPTIONS", SanitizerOptionsForXClients()}};
    for (const auto& [name, value] : changes)
        all[name] = value;
    return EnvironmentWith(all);
}

CommandResult XServer::Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) const {
    return RunCommand(argv, timeout, Environment());
}

bool XServer::Xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), "xdotool");
    return Run(args).Succeeded();
}

// The group makes both anchors hold for every alternative: "Open|Save" becomes "^(Open|Save)$",
// where without it "^Open|Save$" would also match "Open file". When several windows match, the
// first id printed is taken.
std::optional<XWindowId> XServer::FindWindow(const std::string& titlePattern) const {
    const CommandResult found =
        Run({"xdotool", "search", "--onlyvisible", "--name", "^(" + titlePattern + ")$"});
    std::istringstream ids(found.output);
    XWindowId id = 0;
    if (found.Succeeded() && ids >> id)
        return id;
    return std::nullopt;
}

std::optional<XWindowId> XServer::WaitForWindow(const std::string& titlePattern,
                                                std::chrono::milliseconds timeout) const {
    // The search comes before the deadline check, so a zero timeout still looks once. A search
    // begun just before the deadline may end after it.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (auto window = FindWindow(titlePattern))
            return window;
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(kPollStep);
    }
}

std::vector<XWindowId> XServer::WindowsOfProcess(int pid) const {
    const CommandResult found = Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
    std::vector<XWindowId> windows;
    std::istringstream ids(found.output);
    // Reading stops at the first text that is not a number, so output without ids gives an empty
    // list; a failed search is not told apart from a process with no windows.
    for (XWindowId id = 0; ids >> id;)
        windows.push_back(id);
    return windows;
}

std::optional<std::string> XServer::WindowTitle(XWindowId window) const {
    const CommandResult result = Run({"xdotool", "getwindowname", std::to_string(window)});
    if (!result.Succeeded())
        return std::nullopt;
    // One newline at most is removed, the one the tool adds. An empty title comes back as an empty
    // string, which differs from the nothing returned for a failed call.
    std::string title = result.output;
    if (!title.empty() && title.back() == '\n')
        title.pop_back();
    return title;
}

// From xwininfo's absolute corner: xdotool's getwindowgeometry adds a
// reparenting window manager's frame offset twice (it translates the
// window's position in its frame as if it were a point inside the window),
// which put every point reckoned from it a title bar's height too low.
std::optional<WindowGeometry> XServer::Geometry(XWindowId window) const {
    const CommandResult result = Run({"xwininfo", "-id", std::to_string(window)});
    if (!result.Succeeded())
        return std::nullopt;
    // Pairs each label with the member it fills, so one loop serves all four. The labels must
    // match xwininfo's wording exactly.
    const std::pair<const char*, int WindowGeometry::*> fields[] = {
        {"Absolute upper-left X:", &WindowGeometry::x},
        {"Absolute upper-left Y:", &WindowGeometry::y},
        {"Width:", &WindowGeometry::width},
        {"Height:", &WindowGeometry::height},
    };
    WindowGeometry geometry;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        // Labels are indented, so the comparison starts at the first character that is not a
        // space. "  Width: 640" matches "Width:", and atoi skips the blank before 640. A field
        // whose label never turns up keeps its 0.
        const size_t start = line.find_first_not_of(' ');
        for (const auto& [label, field] : fields)
            if (start != std::string::npos && line.compare(start, std::strlen(label), label) == 0)
                geometry.*field = std::atoi(line.c_str() + start + std::strlen(label));
    }
    return geometry;
}

std::optional<FrameExtents> XServer::Frame(XWindowId window) const {
    // Prints "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 4", or "not found".
    const CommandResult result = Run({"xprop", "-id", std::to_string(window), "_NET_FRAME_EXTENTS"});
    const size_t equals = result.output.find(" = ");
    if (!result.Succeeded() || equals == std::string::npos)
        return std::nullopt;
    // Skips the three characters of " = ", leaving "1, 1, 22, 4". The order is left, right, top,
    // bottom; the char takes each comma and the stream skips the blanks. Fewer than four numbers
    // give nothing.
    std::istringstream values(result.output.substr(equals + 3));
    FrameExtents frame;
    char comma = 0;
    if (values >> frame.left >> comma >> frame.right >> comma >> frame.top >> comma >> frame.bottom)
        return frame;
    return std::nullopt;
}

// Does not wait for openbox to take over the display, so a test that needs frames has to wait for
// them itself.
ChildProcess XServer::StartWindowManager(const std::string& logPath) const {
    ChildProcess::Options options;
    options.environment = Environment();
    options.logPath = logPath;
    return ChildProcess({"openbox", "--sm-disable"}, options);
}

bool XServer::Activate(XWindowId window) const {
    // The --sync option waits until the window is active; Run's default limit of ten seconds ends
    // that wait if it never is.
    return Xdotool({"windowactivate", "--sync", std::to_string(window)});
}

bool XServer::ClickOnScreen(int x, int y, int count) const {
    // Without --window the coordinates are the screen's own. A count of 2 sends two clicks 60 ms
    // apart, close enough for a double click.
    return Xdotool(
        {"mousemove", Number(x), Number(y), "click", "--repeat", Number(count), "--delay", "60", "1"});
}

bool XServer::Focus(XWindowId window) const {
    return Xdotool({"windowfocus", "--sync", std::to_string(window)});
}

// No --sync on pointer moves: xdotool then waits for a motion that never
// comes when the pointer already rests on the point. The server handles the
// move before the click that follows it on the same connection.
bool XServer::MoveMouse(XWindowId window, WindowPoint to) const {
    return Xdotool({"mousemove", "--window", std::to_string(window), Number(to.x), Number(to.y)});
}

bool XServer::Click(XWindowId window, WindowPoint at, int count, int button) const {
    return Xdotool({"mousemove", "--window", std::to_string(window), Number(at.x), Number(at.y), "click",
                    "--repeat", Number(count), "--delay", "60", Number(button)});
}

bool XServer::Hold(XWindowId window, WindowPoint at, std::chrono::milliseconds duration) const {
    // The pause runs inside the same xdotool call, in seconds: 1500 ms becomes "1.500000". The
    // duration has to stay below Run's ten second default, or the call is cut off before the
    // button is released.
    return Xdotool({"mousemove", "--window", std::to_string(window), Number(at.x), Number(at.y), "mousedown",
                    "1", "sleep", std::to_string(double(duration.count()) / 1000.0), "mouseup", "1"});
}

bool XServer::Drag(XWindowId window, WindowPoint from, WindowPoint to) const {
    const std::string id = std::to_string(window);
    std::vector<std::string> args{"mousemove",    "--window",  id, Number(from.x),
                                  Number(from.y), "mousedown", "1"};
    for (int step = 1; step <= kDragSteps; ++step) {
        // Multiplying before dividing keeps the rounding error from growing: from 10 to 30 the
        // first step gives 10 + 20 * 1 / 8 = 12 and the last exactly 30. Dividing first would end
        // at 26.
        const int x = from.x + (to.x - from.x) * step / kDragSteps;
        const int y = from.y + (to.y - from.y) * step / kDragSteps;
        args.insert(args.end(), {"sleep", "0.03", "mousemove", "--window", id, Number(x), Number(y)});
    }
    // The short pause gives the program time to handle the last motion before the button goes up.
    args.insert(args.end(), {"sleep", "0.05", "mouseup", "1"});
    return Xdotool(args);
}

bool XServer::Keys(const std::vector<std::string>& chords) const {
    std::vector<std::string> args{"key", "--clearmodifiers", "--delay", "40"};
    args.insert(args.end(), chords.begin(), chords.end());
    return Xdotool(args);
}

bool XServer::Type(const std::string& text) const {
    // The "--" ends the options, so a text such as "-5" is typed and not read as a flag. At 20 ms
    // a key, about 500 characters use up Run's ten seconds.
    return Xdotool({"type", "--clearmodifiers", "--delay", "20", "--", text});
}

QImage XServer::Screenshot() const {
    const CommandResult shot = Run({"import", "-silent", "-display", FDisplay, "-window", "root", "png:-"});
    if (!shot.Succeeded())
        return {};
    // The PNG arrives on standard output and contains zero bytes, so its length is passed along.
    // Data that does not decode gives a null image.
    return QImage::fromData(reinterpret_cast<const uchar*>(shot.output.data()),
                            static_cast<int>(shot.output.size()), "PNG");
}

QRgb PixelAt(const QImage& screen, const WindowGeometry& window, WindowPoint at) {
    // The geometry must be the one the window had when the screenshot was taken: for a window at
    // 100,50 the point 5,5 is read at 105,55.
    const int x = window.x + at.x;
    const int y = window.y + at.y;
    if (!screen.valid(x, y))
        return 0;
    return screen.pixel(x, y);
}

bool ColoursClose(QRgb a, QRgb b, int tolerance) {
    // The bound is inclusive and alpha is ignored: with tolerance 8, reds of 100 and 108 are
    // close, 100 and 109 are not.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace corvane_test
