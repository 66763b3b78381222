#pragma once

#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>
#include <memory>

class QWidget;

// "Feedback-Display", the kit's feedback handler that shows the audio being
// played: a two-channel spectrum, an oscilloscope and level meters, 251 x 93
// pixels. The kit calls the module on its own thread; the module hands each
// picture's data to the user-interface thread with a post and never waits.

inline constexpr char kXADisplayModuleName[] = "Feedback-Display";

// The registration function whose address names the module to the kit.
int XADisplayModuleRegister(void* table);

// Which layers are drawn (process-wide; spectrum only when an instance starts).
enum : uint8_t { kXADisplaySpectrum = 1, kXADisplayScope = 2, kXADisplayMeters = 4 };
uint8_t XADisplayFlags();

class TXADisplayWindow;
// The window of an instance the module made for the kit.
std::shared_ptr<TXADisplayWindow> XADisplayWindowOf(void* instance);

// One channel of a picture: the scope values and the spectrum bands.
struct TXADisplayChannel {
    static constexpr int kScopeValues = 251;
    static constexpr int kBands = 64;
    std::array<int8_t, kScopeValues> scope{};
    uint16_t count = 0;
    std::array<uint8_t, kBands> spectrum{};
};

// The display window: its data and its painting into an image. Where a
// QApplication runs it also shows a small widget with that image.
//
// Threads: user-interface thread only.
class TXADisplayWindow {
public:
    static constexpr int kWidth = 251;
    static constexpr int kHeight = 93;
    static constexpr int kDecayIntervalMs = 40;
    static inline const QColor kBackground{240, 240, 240}; // button face
    static inline const QColor kLeftPen{255, 255, 0};
    static inline const QColor kRightPen{255, 0, 0};

    TXADisplayWindow();
    ~TXADisplayWindow();
    TXADisplayWindow(const TXADisplayWindow&) = delete;
    TXADisplayWindow& operator=(const TXADisplayWindow&) = delete;

    // parent: the control to sit in at (left, top); none: a small topmost window.
    void CreateWidget(QWidget* parent, int left, int top);
    void SetVisible(bool visible);
    // The data message: the next picture's scope values and spectra.
    void TakeData(const TXADisplayChannel& left, const TXADisplayChannel& right);
    // The 40 ms decay timer: clears the new spectra and the scope values.
    void StartTimer();
    void StopTimer();
    void TimerTick();
    // Paints the whole window, moving the displayed spectra and hold levels
    // one step, and returns the picture.
    const QImage& Paint();

private:
    struct Channel {
        std::array<int8_t, TXADisplayChannel::kScopeValues> scope{};
        uint16_t count = 0;
        uint8_t hold = 0;
        std::array<uint8_t, TXADisplayChannel::kBands> newSpectrum{};
        std::array<uint8_t, TXADisplayChannel::kBands> shownSpectrum{};
    };
    class Widget;

    void Invalidate();
    void PaintSpectrum(Channel& channel, int firstX, QRgb pen, int bottom);
    void PaintScope(int width);
    void PaintMeter(Channel& channel, int top, QRgb pen);
    void Line(int x0, int y0, int x1, int y1, QRgb pen);

    static constexpr int kScopeDivisor = 3;
    Channel FLeft, FRight;
    QImage FSurface;
    uint64_t FTimer = 0;
    std::unique_ptr<QWidget> FWidget;
};
