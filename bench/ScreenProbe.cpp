// Times how a window on an X server answers a real input event, as a user
// sees it: sends one click or key through XTest and watches a region of the
// screen through XDamage, grabbing its pixels at each damage report, until
// the region has been still for a while.
//
//   corvane-screen-probe [options] click X Y [BUTTON]
//   corvane-screen-probe [options] key KEYSYM[+KEYSYM...]      (ctrl+a, Down, Return)
//   corvane-screen-probe [options] usable X Y                  (click until answered)
//
// Options: --region X,Y,W,H (default the whole screen), --still MS (quiet
// time that ends a repaint, default 300), --timeout MS (default 10000),
// --expect X,Y,RRGGBB (answered only once that pixel shows that colour),
// --since EPOCH_MS (usable: the time base, the program's start).
//
// Prints "FIRST SETTLE" in milliseconds from the event (usable: from --since
// to the answer, twice): the first change of the region's pixels and the last
// change before it was still; "none none" when nothing changed in time.
// Without a window manager the program's windows lie on the root window,
// whose damage includes theirs, so root coordinates name what is watched.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TRegion {
    int X = 0, Y = 0, W = 0, H = 0;
    bool Meets(const XRectangle& r) const {
        return r.x < X + W && X < r.x + r.width && r.y < Y + H && Y < r.y + r.height;
    }
};

struct TExpect {
    int X = 0, Y = 0;
    uint32_t Colour = 0;
};

struct TOptions {
    TRegion Region;
    int StillMs = 300;
    int TimeoutMs = 10000;
    std::optional<TExpect> Expect;
    long long SinceEpochMs = 0;
    std::vector<std::string> Action;
};

[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: corvane-screen-probe [--region X,Y,W,H] [--still MS] [--timeout MS] "
                 "[--expect X,Y,RRGGBB] [--since EPOCH_MS] click X Y [BUTTON] | key KEYS | usable X Y\n");
    std::exit(2);
}

std::vector<long> Numbers(const std::string& text) {
    std::vector<long> numbers;
    std::stringstream fields(text);
    for (std::string field; std::getline(fields, field, ',');)
        numbers.push_back(std::strtol(field.c_str(), nullptr, 10));
    return numbers;
}

TOptions ParseOptions(int argc, char** argv) {
    TOptions options;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--region") {
            const std::vector<long> n = Numbers(value);
            if (n.size() != 4)
                Usage();
            options.Region = {int(n[0]), int(n[1]), int(n[2]), int(n[3])};
        } else if (name == "--expect") {
            const std::vector<long> n = Numbers(value);
            const size_t comma = value.rfind(',');
            if (n.size() != 3 || comma == std::string::npos)
                Usage();
            options.Expect =
                TExpect{int(n[0]), int(n[1]), uint32_t(std::strtoul(value.c_str() + comma + 1, nullptr, 16))};
        } else if (name == "--still") {
            options.StillMs = std::atoi(value.c_str());
        } else if (name == "--timeout") {
            options.TimeoutMs = std::atoi(value.c_str());
        } else if (name == "--since") {
            options.SinceEpochMs = std::atoll(value.c_str());
        } else {
            Usage();
        }
    }
    options.Action.assign(argv + i, argv + argc);
    if (options.Action.empty())
        Usage();
    return options;
}

// The region's pixels, grabbed from the root window.
class TWatcher {
public:
    TWatcher(Display* display, const TRegion& region) : FDisplay(display), FRegion(region) {
        int errorBase = 0;
        if (!XDamageQueryExtension(display, &FDamageEvent, &errorBase) || !XShmQueryExtension(display)) {
            std::fprintf(stderr,
                         "corvane-screen-probe: the X server lacks the DAMAGE or MIT-SHM extension\n");
            std::exit(1);
        }
        FDamage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
        AttachSharedImage();
        FLast = Grab();
    }
    ~TWatcher() {
        XDamageDestroy(FDisplay, FDamage);
        XShmDetach(FDisplay, &FShared);
        XDestroyImage(FImage);
        shmdt(FShared.shmaddr);
    }
    TWatcher(const TWatcher&) = delete;
    TWatcher& operator=(const TWatcher&) = delete;

    // Waits up to until for damage in the region after which its pixels
    // differ from the last grab; gives the time the damage was reported.
    std::optional<Clock::time_point> WaitForChange(Clock::time_point until) {
        while (Clock::now() < until) {
            if (!DamageInRegion(until))
                return std::nullopt;
            const Clock::time_point seen = Clock::now();
            std::vector<uint32_t> now = Grab();
            if (now != FLast) {
                FLast = std::move(now);
                return seen;
            }
        }
        return std::nullopt;
    }

    uint32_t PixelAt(int x, int y) const {
        const size_t at = size_t(y - FRegion.Y) * size_t(FRegion.W) + size_t(x - FRegion.X);
        return at < FLast.size() ? FLast[at] & 0xFFFFFFU : 0;
    }
    void Rebase() { FLast = Grab(); }

private:
    bool DamageInRegion(Clock::time_point until) {
        const int fd = ConnectionNumber(FDisplay);
        while (true) {
            bool seen = false;
            while (XPending(FDisplay) > 0) {
                XEvent event;
                XNextEvent(FDisplay, &event);
                if (event.type != FDamageEvent + XDamageNotify)
                    continue;
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                seen = seen || FRegion.Meets(damage.area);
            }
            if (seen)
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd wait = {fd, POLLIN, 0};
            poll(&wait, 1, int(left.count()));
        }
    }

    // Grabs go through shared memory: a grab that crossed the socket would
    // keep the server from the program's drawing for as long as it took.
    void AttachSharedImage() {
        const int screen = DefaultScreen(FDisplay);
        FImage = XShmCreateImage(FDisplay, DefaultVisual(FDisplay, screen),
                                 unsigned(DefaultDepth(FDisplay, screen)), ZPixmap, nullptr, &FShared,
                                 unsigned(FRegion.W), unsigned(FRegion.H));
        if (FImage == nullptr || FImage->bits_per_pixel != 32) {
            std::fprintf(stderr, "corvane-screen-probe: the screen is not 32 bits a pixel\n");
            std::exit(1);
        }
        FShared.shmid =
            shmget(IPC_PRIVATE, size_t(FImage->bytes_per_line) * size_t(FImage->height), IPC_CREAT | 0600);
        FShared.shmaddr = FImage->data = static_cast<char*>(shmat(FShared.shmid, nullptr, 0));
        FShared.readOnly = False;
        XShmAttach(FDisplay, &FShared);
        XSync(FDisplay, False);
        // Gone once both sides detach, even when the probe is killed.
        shmctl(FShared.shmid, IPC_RMID, nullptr);
    }

    std::vector<uint32_t> Grab() const {
        std::vector<uint32_t> pixels;
        if (!XShmGetImage(FDisplay, DefaultRootWindow(FDisplay), FImage, FRegion.X, FRegion.Y, AllPlanes))
            return pixels;
        pixels.resize(size_t(FRegion.W) * size_t(FRegion.H));
        for (int y = 0; y < FRegion.H; ++y)
            std::memcpy(&pixels[size_t(y) * size_t(FRegion.W)],
                        FImage->data + ptrdiff_t(y) * FImage->bytes_per_line,
                        size_t(FRegion.W) * sizeof(uint32_t));
        return pixels;
    }

    Display* FDisplay;
    TRegion FRegion;
    int FDamageEvent = 0;
    Damage FDamage = 0;
    XShmSegmentInfo FShared = {};
    XImage* FImage = nullptr;
    std::vector<uint32_t> FLast;
};

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void Click(Display* display, int x, int y, unsigned button) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
}

// "ctrl+a": every key pressed in order and released in reverse.
bool PressKeys(Display* display, const std::string& chord) {
    static const std::pair<const char*, const char*> aliases[] = {
        {"ctrl", "Control_L"}, {"alt", "Alt_L"}, {"shift", "Shift_L"}, {"super", "Super_L"}};
    std::vector<KeyCode> codes;
    std::stringstream keys(chord);
    for (std::string name; std::getline(keys, name, '+');) {
        for (const auto& [alias, keysym] : aliases)
            if (name == alias)
                name = keysym;
        const KeySym keysym = XStringToKeysym(name.c_str());
        const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
        if (code == 0)
            return false;
        codes.push_back(code);
    }
    for (const KeyCode code : codes)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    std::for_each(codes.rbegin(), codes.rend(),
                  [display](KeyCode code) { XTestFakeKeyEvent(display, code, False, CurrentTime); });
    XFlush(display);
    return true;
}

bool Expected(const TWatcher& watcher, const TOptions& options) {
    return !options.Expect || watcher.PixelAt(options.Expect->X, options.Expect->Y) == options.Expect->Colour;
}

// Times the region from start: the first change after which the expected
// pixel shows, then the last change before the region was still.
std::optional<std::pair<double, double>> TimeAnswer(TWatcher& watcher, const TOptions& options,
                                                    Clock::time_point start, Clock::time_point until) {
    std::optional<Clock::time_point> first;
    Clock::time_point last;
    while (true) {
        const Clock::time_point limit =
            first ? std::min(until, last + std::chrono::milliseconds(options.StillMs)) : until;
        const std::optional<Clock::time_point> change = watcher.WaitForChange(limit);
        if (!change)
            break;
        last = *change;
        if (!first && Expected(watcher, options))
            first = last;
    }
    if (!first)
        return std::nullopt;
    return std::make_pair(MsBetween(start, *first), MsBetween(start, last));
}

// Usable: clicks, waits for an answer for a while, clicks again, until the
// window answers; the start is the program's, given as epoch milliseconds.
std::optional<std::pair<double, double>> TimeUsable(Display* display, TWatcher& watcher,
                                                    const TOptions& options, int x, int y) {
    const auto sinceEpoch = std::chrono::milliseconds(options.SinceEpochMs);
    const auto nowEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const Clock::time_point start = Clock::now() - (nowEpoch - sinceEpoch);
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(options.TimeoutMs);
    while (Clock::now() < until) {
        watcher.Rebase();
        // A click answered after its wait ended shows between two clicks.
        if (options.Expect && Expected(watcher, options)) {
            const double now = MsBetween(start, Clock::now());
            return std::make_pair(now, now);
        }
        Click(display, x, y, 1);
        const Clock::time_point wait =
            std::min(until, Clock::now() + std::chrono::milliseconds(options.StillMs));
        if (auto answer = TimeAnswer(watcher, options, start, wait))
            return answer;
    }
    return std::nullopt;
}

// The part of region on a screen of width x height; the whole screen when
// region is empty or lies off it.
TRegion OnScreen(TRegion region, int width, int height) {
    const int right = std::min(region.X + region.W, width);
    const int bottom = std::min(region.Y + region.H, height);
    region.X = std::max(region.X, 0);
    region.Y = std::max(region.Y, 0);
    region.W = right - region.X;
    region.H = bottom - region.Y;
    if (region.W <= 0 || region.H <= 0)
        return {0, 0, width, height};
    return region;
}

// Sends the event the action names and times the answer.
std::optional<std::pair<double, double>> Run(Display* display, const TOptions& options) {
    TWatcher watcher(display, options.Region);
    const std::vector<std::string>& action = options.Action;
    const std::string& verb = action[0];
    if (verb == "usable" && action.size() == 3)
        return TimeUsable(display, watcher, options, std::atoi(action[1].c_str()),
                          std::atoi(action[2].c_str()));
    const Clock::time_point start = Clock::now();
    if (verb == "click" && action.size() >= 3) {
        const unsigned button = action.size() > 3 ? unsigned(std::atoi(action[3].c_str())) : 1;
        Click(display, std::atoi(action[1].c_str()), std::atoi(action[2].c_str()), button);
    } else if (verb == "key" && action.size() == 2) {
        if (!PressKeys(display, action[1])) {
            std::fprintf(stderr, "corvane-screen-probe: unknown key %s\n", action[1].c_str());
            std::exit(2);
        }
    } else {
        Usage();
    }
    return TimeAnswer(watcher, options, start, start + std::chrono::milliseconds(options.TimeoutMs));
}

} // namespace

int main(int argc, char** argv) {
    TOptions options = ParseOptions(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "corvane-screen-probe: no X display\n");
        return 1;
    }
    options.Region = OnScreen(options.Region, DisplayWidth(display, DefaultScreen(display)),
                              DisplayHeight(display, DefaultScreen(display)));
    // A grab that fails (the region left the screen) only finds no change.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const std::optional<std::pair<double, double>> answer = Run(display, options);
    if (answer)
        std::printf("%.1f %.1f\n", answer->first, answer->second);
    else
        std::printf("none none\n");
    XCloseDisplay(display);
    return 0;
}
