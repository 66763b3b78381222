/*
 * Implements a feedback handler that the kit calls through a table of functions, and the window
 * that paints what it has analysed. Each audio event is reduced on the kit's thread to scope
 * values and spectrum bands, then posted by value to the user-interface thread, where TakeData
 * stores it and asks for a repaint. Paint turns the stored data into an image and moves the
 * falling bands and hold marks one step. An instance must hold the analyser binding from before
 * its first analyser is created until after its last one is destroyed. The layer flags are shared
 * by the whole process.
 */
#include "audio/xaudio/XADisplayModule.h"

#include "audio/xaudio/XAKitLoader.h"
#include "audio/xaudio/XAPlayer.h"
#include "platform/ProgramPaths.h"
#include "platform/UiExecutor.h"
#include "platform/decoderkit/DecoderKit.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr char kInfoName[] = "Feedback Display Module";
constexpr char kInfoDescription[] = "Version 1";
constexpr char kShortDescription[] = "Feedback display module";
constexpr int kDefaultLeft = 100;
// The spectrum is taken from the first 128 samples of a block at most; the scope uses the whole
// block.
constexpr int kMaxAnalysedSamples = 128;
// Half of the 93 pixel height, rounded down. With the divisor 3, a value of -128 lands on row 46 -
// 42 = 4 and 127 on row 88, so the scope stays inside the picture.
constexpr int kScopeBaseline = 46;
// Fewer than the 64 bands analysed, because each takes two columns. From column 129 the 59th band
// stands at 129 + 2 * 58 = 245; a 64th would stand at 255, beyond the 251 columns, and the left
// channel's at 129, on the right channel's first.
constexpr int kDrawnBands = 59;
constexpr int kSpectrumFall = 8;
constexpr int kHoldFall = 4;

// Codes HandleMessage answers besides the kit's own start and stop messages.
enum : int {
    kMessageShow = 2049,
    kMessageHide = 2050,
    kMessageAbout = 2051,
    kMessageSetFlags = 2052,
};

// Atomic because HandleMessage and NewInstance write it while Paint reads it on the user-interface
// thread.
std::atomic<uint8_t> gFlags{kXADisplaySpectrum};

// The module's own binding of the kit's analyser, from the kit in the program
// folder; held while an instance lives.
struct AnalyserBinding {
    decltype(&fft_analyzer_new) create = nullptr;
    decltype(&fft_analyzer_delete) destroy = nullptr;
    decltype(&fft_analyzer_set_samples) setSamples = nullptr;
    decltype(&fft_analyzer_get_spectrum) getSpectrum = nullptr;
    decltype(&fft_analyzer_interpolate_samples_signed) interpolateSigned = nullptr;
    decltype(&fft_analyzer_interpolate_samples_unsigned) interpolateUnsigned = nullptr;
    void* handle = nullptr;
    // Number of instances holding the binding; the entry points above may be called only while it
    // is above zero.
    int users = 0;
};
// Guards loading, unloading and the user count. Calls through the bound entry points take no lock;
// they rely on the calling instance's own share in the count.
std::mutex gBindingLock;
AnalyserBinding gBinding;

template <typename F> bool Bind(F& entry, const char* name) {
    entry = reinterpret_cast<F>(XAKitLoader().Symbol(gBinding.handle, name));
    return entry != nullptr;
}

// Takes one share in the binding, loading the library for the first user. A true result must be
// paired with one ReleaseAnalyser; a false one leaves the count at zero and nothing to release.
bool BindAnalyser() {
    std::lock_guard lock(gBindingLock);
    if (gBinding.users > 0) {
        ++gBinding.users;
        return true;
    }
    gBinding.handle = XAKitLoader().Load(FindFileAnyCase(platform::ProgramFolder(), "XAUDIO.DLL"));
    if (gBinding.handle == nullptr)
        return false;
    // The list looks up all six names before the result is judged. One missing entry rejects the
    // library, so the later calls need no null checks.
    const bool bound[] = {Bind(gBinding.create, "fft_analyzer_new"),
                          Bind(gBinding.destroy, "fft_analyzer_delete"),
                          Bind(gBinding.setSamples, "fft_analyzer_set_samples"),
                          Bind(gBinding.getSpectrum, "fft_analyzer_get_spectrum"),
                          Bind(gBinding.interpolateSigned, "fft_analyzer_interpolate_samples_signed"),
                          Bind(gBinding.interpolateUnsigned, "fft_analyzer_interpolate_samples_unsigned")};
    if (!std::all_of(std::begin(bound), std::end(bound), [](bool b) { return b; })) {
        XAKitLoader().Unload(gBinding.handle);
        gBinding = AnalyserBinding{};
        return false;
    }
    gBinding.users = 1;
    return true;
}

// With two users the first release merely lowers the count to 1; the second unloads the library
// and clears the pointers, so the next BindAnalyser loads afresh.
void ReleaseAnalyser() {
    std::lock_guard lock(gBindingLock);
    if (gBinding.users == 0 || --gBinding.users > 0)
        return;
    XAKitLoader().Unload(gBinding.handle);
    gBinding = AnalyserBinding{};
}

struct Instance {
    std::shared_ptr<TXADisplayWindow> window;
    XA_FftAnalyzer* left = nullptr;
    XA_FftAnalyzer* right = nullptr;
};

intptr_t EnvironmentInteger(const XA_FeedbackEnvironment* environment, const char* name, intptr_t fallback) {
    intptr_t value = fallback;
    // The fallback is put back after a failed query, since the callee may have written to value
    // before failing.
    if (environment != nullptr && environment->get_integer != nullptr &&
        environment->get_integer(environment->context, name, &value) != 0)
        value = fallback;
    return value;
}

// Runs the closure on the user-interface thread while the window lives.
void PostToWindow(const std::shared_ptr<TXADisplayWindow>& window,
                  std::function<void(TXADisplayWindow&)> fn) {
    // The closure holds a weak pointer, so a queued picture does not keep the window alive, and
    // one that arrives after the window has gone does nothing.
    platform::Ui().Post([weak = std::weak_ptr<TXADisplayWindow>(window), fn = std::move(fn)] {
        if (const auto target = weak.lock())
            fn(*target);
    });
}

int Probe(const char* name) {
    return name != nullptr && std::strcmp(name, kXADisplayModuleName) == 0 ? 0 : -1;
}

// Bit 1 asks for the long texts, bit 2 for the id, bit 4 for the short texts, and bit 1 wins over
// bit 4. Flags 6 give the id, module name and short description; flags 7 give the id and the long
// texts.
int QueryInfo(XA_ModuleInfo* info, unsigned flags) {
    if (info == nullptr)
        return 0;
    // Writes up to 254 characters and a terminator, so each target field needs room for 255 bytes.
    const auto write = [](char* field, const char* text) { std::snprintf(field, 255, "%s", text); };
    if ((flags & 1) != 0) {
        write(info->name, kInfoName);
        write(info->description, kInfoDescription);
    }
    if ((flags & 2) != 0)
        info->id = 1;
    if ((flags & 4) != 0 && (flags & 1) == 0) {
        write(info->name, kXADisplayModuleName);
        write(info->description, kShortDescription);
    }
    return 0;
}

// Also cleans up for NewInstance when an analyser could not be created, hence the null checks. The
// analysers must go before ReleaseAnalyser, which may unload the library holding their destroy
// function.
int DeleteInstance(void* handle) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr)
        return 0;
    if (instance->left != nullptr)
        gBinding.destroy(&instance->left);
    if (instance->right != nullptr)
        gBinding.destroy(&instance->right);
    // The window goes on the thread it lives on, after the pictures posted before.
    platform::Ui().Post([window = std::move(instance->window)]() mutable {
        // Stopped explicitly because another holder of the shared pointer, got from
        // XADisplayWindowOf, can keep the window alive past the reset.
        if (window)
            window->StopTimer();
        window.reset();
    });
    delete instance;
    ReleaseAnalyser();
    return 0;
}

// Once the binding is taken, a failure has to leave through DeleteInstance so that the share is
// given back. The out pointer is written on success only.
int NewInstance(void** out, const XA_FeedbackEnvironment* environment) {
    if (out == nullptr || !BindAnalyser())
        return -1;
    // The environment carries the parent widget's pointer as an integer; it is used as a widget
    // later, in the closure posted to the user-interface thread.
    auto* parent = reinterpret_cast<QWidget*>(EnvironmentInteger(environment, "CLIENT.MAIN-WINDOW", 0));
    const int left = static_cast<int>(EnvironmentInteger(environment, "DISPLAY.LEFT", kDefaultLeft));
    const int top = static_cast<int>(EnvironmentInteger(environment, "DISPLAY.TOP", 0));
    auto* instance = new Instance{std::make_shared<TXADisplayWindow>(), nullptr, nullptr};
    PostToWindow(instance->window,
                 [parent, left, top](TXADisplayWindow& w) { w.CreateWidget(parent, left, top); });
    for (XA_FftAnalyzer** analyser : {&instance->left, &instance->right}) {
        if (const int result = gBinding.create(analyser); result != 0) {
            DeleteInstance(instance);
            return result;
        }
    }
    // The flags belong to the process, so starting a second instance also returns the first one's
    // picture to the spectrum alone.
    gFlags.store(kXADisplaySpectrum);
    *out = instance;
    return 0;
}

int NoOperation(void*) {
    return 0;
}

// Returns 0 for a code it knows and -1 for another code or a null instance. Window work is posted,
// so the result says nothing about whether it has been done yet.
int HandleMessage(void* handle, int code, const void* data) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr)
        return -1;
    switch (code) {
    case kMessageShow:
    case kMessageHide:
        PostToWindow(instance->window,
                     [show = code == kMessageShow](TXADisplayWindow& w) { w.SetVisible(show); });
        return 0;
    case kMessageAbout:
        platform::Ui().Post([] { XAMessageBox().ShowInformation(""); });
        return 0;
    case kMessageSetFlags:
        // Reads a single byte and ignores a null pointer. No repaint is asked for; the new layers
        // appear with the next Paint.
        if (data != nullptr)
            gFlags.store(*static_cast<const uint8_t*>(data));
        return 0;
    case XA_FEEDBACK_MESSAGE_START:
        PostToWindow(instance->window, [](TXADisplayWindow& w) { w.StartTimer(); });
        return 0;
    case XA_FEEDBACK_MESSAGE_STOP:
        PostToWindow(instance->window, [](TXADisplayWindow& w) { w.StopTimer(); });
        return 0;
    default:
        return -1;
    }
}

// Fills one channel's block: the samples are stretched or squeezed to 251 scope values, and the
// analyser gets the first 128 at most. A block of 576 samples thus gives a scope of all 576 but a
// spectrum of 128.
void Analyse(XA_FftAnalyzer* analyser, const int8_t* samples, uint32_t count, TXADisplayChannel& block) {
    gBinding.interpolateSigned(samples, count, block.scope.data(), TXADisplayChannel::kScopeValues);
    block.count = TXADisplayChannel::kScopeValues;
    gBinding.setSamples(analyser, samples, std::min<uint32_t>(count, kMaxAnalysedSamples));
    gBinding.getSpectrum(analyser, block.spectrum.data(), TXADisplayChannel::kBands);
}

// On the kit's thread: only the instance's own analysers and a post.
int AudioEvent(void* handle, const XA_FeedbackAudioEvent* event) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr || event == nullptr || event->samples == nullptr)
        return -1;
    // The channels lie one after the other, not interleaved: with nb_samples 576 the right one
    // starts at sample 576. Mono input shows the left data twice, and channels beyond the second
    // are not read.
    TXADisplayChannel left, right;
    Analyse(instance->left, event->samples, event->nb_samples, left);
    if (event->nb_channels >= 2)
        Analyse(instance->right, event->samples + event->nb_samples, event->nb_samples, right);
    else
        right = left;
    // The blocks are captured by value because these locals are gone when the closure runs.
    PostToWindow(instance->window, [left, right](TXADisplayWindow& w) { w.TakeData(left, right); });
    return 0;
}

} // namespace

int XADisplayModuleRegister(void* table) {
    if (table == nullptr)
        return -1;
    auto* module = static_cast<XA_FeedbackHandlerModule*>(table);
    *module = XA_FeedbackHandlerModule{XA_FEEDBACK_HANDLER_API_VERSION,
                                       &Probe,
                                       &QueryInfo,
                                       &NewInstance,
                                       &DeleteInstance,
                                       &NoOperation,
                                       &NoOperation,
                                       &HandleMessage,
                                       &AudioEvent};
    return 0;
}

uint8_t XADisplayFlags() {
    return gFlags.load();
}

// The handle must come from NewInstance and not yet be deleted. The caller shares ownership, and
// whoever lets go last runs the window's destructor on its own thread.
std::shared_ptr<TXADisplayWindow> XADisplayWindowOf(void* instance) {
    return instance != nullptr ? static_cast<Instance*>(instance)->window : nullptr;
}

// ---- The window ----

class TXADisplayWindow::Widget : public QWidget {
public:
    Widget(TXADisplayWindow& owner, QWidget* parent) : QWidget(parent), FOwner(owner) {}

protected:
    // Each repaint moves the falling bands and hold marks, including one caused by uncovering the
    // widget rather than by new data.
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, FOwner.Paint()); }

private:
    TXADisplayWindow& FOwner;
};

// A new QImage has undefined pixels, so it is filled before anything can read it.
TXADisplayWindow::TXADisplayWindow() : FSurface(kWidth, kHeight, QImage::Format_RGB32) {
    FSurface.fill(kBackground);
}

TXADisplayWindow::~TXADisplayWindow() {
    StopTimer();
}

void TXADisplayWindow::CreateWidget(QWidget* parent, int left, int top) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return; // no widgets without a QApplication: the picture is still painted
    if (parent != nullptr) {
        FWidget = std::make_unique<Widget>(*this, parent);
        FWidget->setGeometry(left, top, kWidth, kHeight);
    } else {
        FWidget = std::make_unique<Widget>(*this, nullptr);
        // Setting window flags hides a widget in Qt, so the show call has to come after this.
        FWidget->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        FWidget->setWindowTitle(QString());
        FWidget->move(left, top);
        FWidget->setFixedSize(kWidth, kHeight);
    }
    FWidget->show();
}

// A request made before the widget exists is dropped, not remembered.
void TXADisplayWindow::SetVisible(bool visible) {
    if (FWidget)
        FWidget->setVisible(visible);
}

void TXADisplayWindow::TakeData(const TXADisplayChannel& left, const TXADisplayChannel& right) {
    for (auto [channel, block] : {std::pair{&FLeft, &left}, std::pair{&FRight, &right}}) {
        channel->scope = block->scope;
        // The clamp keeps PaintMeter's loop, which runs to count, inside the scope array. The
        // shown bands and the hold level are left alone so that they fall smoothly from picture to
        // picture.
        channel->count = std::min<uint16_t>(block->count, TXADisplayChannel::kScopeValues);
        channel->newSpectrum = block->spectrum;
    }
    Invalidate();
}

void TXADisplayWindow::StartTimer() {
    // Zero means no timer, so repeated starts keep one timer. Its closure holds a bare this, which
    // is why the destructor stops it.
    if (FTimer == 0)
        FTimer = platform::Ui().StartTimer(kDecayIntervalMs, true, [this] { TimerTick(); });
}

void TXADisplayWindow::StopTimer() {
    if (FTimer != 0)
        platform::Ui().StopTimer(FTimer);
    FTimer = 0;
}

// Clears the inputs, not the shown state: the bands then sink paint by paint. A band at 200 needs
// 200 / 8 = 25 paints, about one second at one paint per 40 ms tick.
void TXADisplayWindow::TimerTick() {
    for (Channel* channel : {&FLeft, &FRight}) {
        channel->newSpectrum.fill(0);
        channel->scope.fill(0);
    }
    Invalidate();
}

void TXADisplayWindow::Invalidate() {
    if (FWidget)
        FWidget->update();
}

// The layers are drawn in a fixed order over a fresh background, later ones on top. A layer that
// is switched off does not move its shown bands or hold level. The returned reference shows the
// new content after the next call.
const QImage& TXADisplayWindow::Paint() {
    FSurface.fill(kBackground);
    const uint8_t flags = XADisplayFlags();
    if ((flags & kXADisplaySpectrum) != 0) {
        PaintSpectrum(FLeft, 3, kLeftPen.rgb(), kHeight);
        PaintSpectrum(FRight, 129, kRightPen.rgb(), kHeight);
    }
    if ((flags & kXADisplayScope) != 0)
        PaintScope(kWidth);
    if ((flags & kXADisplayMeters) != 0) {
        PaintMeter(FLeft, 27, kLeftPen.rgb());
        PaintMeter(FRight, 58, kRightPen.rgb());
    }
    return FSurface;
}

// A band follows a rising value at once and falls by 8 a paint.
void TXADisplayWindow::PaintSpectrum(Channel& channel, int firstX, QRgb pen, int bottom) {
    for (int band = 0; band < TXADisplayChannel::kBands; ++band) {
        uint8_t& shown = channel.shownSpectrum[band];
        const uint8_t fresh = channel.newSpectrum[band];
        // A band at 20 with no new input goes to 12, then 4, and rests there because 4 is below
        // the step; the test prevents wrapping below zero.
        if (fresh > shown)
            shown = fresh;
        else if (shown >= kSpectrumFall)
            shown = static_cast<uint8_t>(shown - kSpectrumFall);
        const int height = shown / kScopeDivisor;
        // Resting values below 8 give a height of 2 at most and stay invisible. The value 255
        // gives height 85, a line from row 90 up to row 9. Bands not drawn still have their shown
        // value moved.
        if (band < kDrawnBands && height > 3)
            Line(firstX + 2 * band, bottom - 3, firstX + 2 * band, bottom - height, pen);
    }
}

void TXADisplayWindow::PaintScope(int width) {
    const auto y = [](int8_t value) { return value / kScopeDivisor + kScopeBaseline; };
    int previousX = 3, previousY = y(FRight.scope[3]);
    // The left channel is drawn as upright strokes from its value at index 3 to its value at x,
    // the right one as a connected curve. Line omits its last point, which the curve's next
    // segment then draws.
    for (int x = 3; x <= width - 3 && x < TXADisplayChannel::kScopeValues; ++x) {
        Line(x, y(FLeft.scope[3]), x, y(FLeft.scope[x]), kLeftPen.rgb());
        Line(previousX, previousY, x, y(FRight.scope[x]), kRightPen.rgb());
        previousX = x;
        previousY = y(FRight.scope[x]);
    }
}

void TXADisplayWindow::PaintMeter(Channel& channel, int top, QRgb pen) {
    int peak = 0;
    // Widened to int before taking the absolute value, since -128 has no positive counterpart in
    // eight bits; the peak can reach 128.
    for (int i = 0; i < channel.count; ++i)
        peak = std::max(peak, std::abs(int(channel.scope[i])));
    // A hold of 100 with a peak of 40 falls to 96. At 3 or less it stays, so subtracting 4 cannot
    // wrap.
    if (peak >= channel.hold)
        channel.hold = static_cast<uint8_t>(peak);
    else if (channel.hold > 3)
        channel.hold = static_cast<uint8_t>(channel.hold - kHoldFall);
    const int bottom = top + 8;
    // One bar per two units of level: a peak of 10 draws six, at columns 61 to 71. Silence still
    // draws the first.
    for (int i = 0; i < 64 && 2 * i <= peak; ++i)
        Line(61 + 2 * i, top, 61 + 2 * i, bottom, pen);
    // The hold mark is two columns wide and inverts what lies beneath, so it shows on both bars
    // and background. The alpha bits are set again after the inversion.
    for (int x = 61 + channel.hold; x < 63 + channel.hold && x < kWidth; ++x) {
        for (int row = top; row < bottom; ++row)
            FSurface.setPixel(x, row, ~FSurface.pixel(x, row) | 0xFF000000u);
    }
}

// A line as the window's drawing draws it: from the first point up to, but
// not including, the last one.
void TXADisplayWindow::Line(int x0, int y0, int x1, int y1, QRgb pen) {
    // Bresenham's algorithm with dy kept negative. From (0,0) to (2,1) it starts with error 1,
    // sets (0,0) and (1,1), and stops at (2,1) without setting it. Equal end points draw nothing.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (x0 != x1 || y0 != y1) {
        // Points outside the surface are skipped but the walk goes on, so a line may leave the
        // picture and come back.
        if (x0 >= 0 && x0 < kWidth && y0 >= 0 && y0 < kHeight)
            FSurface.setPixel(x0, y0, pen);
        // Taken once before both tests, because the first one changes error and the second must
        // judge the old value.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}
