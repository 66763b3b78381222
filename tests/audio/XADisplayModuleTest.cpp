/*
 * Drives the display module through the function table that registration fills in, and judges the
 * result by the pixels it paints. Start() creates an instance over the statically linked kit and
 * drains the UI queue. Data then arrives either as an audio event, which goes through the
 * analyser, or directly through the window's TakeData. Paint() returns an image in which ColumnTop
 * finds the height of a column.
 */
#include "audio/xaudio/XADisplayModule.h"

#include "KitFixtures.h"
#include "platform/decoderkit/DecoderKit.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace corvane_test;
using namespace fixtures;

namespace {

const QRgb kBackground = TXADisplayWindow::kBackground.rgb();
const QRgb kYellow = TXADisplayWindow::kLeftPen.rgb();
const QRgb kRed = TXADisplayWindow::kRightPen.rgb();

// The topmost row of column x painted in colour, or -1.
int ColumnTop(const QImage& image, int x, QRgb colour) {
    // Scans downward, so the first match is the top of the column. Larger results mean lower
    // columns, and -1 means that nothing was drawn, so it must be ruled out before heights are
    // compared.
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) == colour)
            return y;
    }
    return -1;
}

TXADisplayChannel Spectrum(std::initializer_list<std::pair<int, uint8_t>> bands) {
    TXADisplayChannel channel;
    for (auto [band, value] : bands)
        channel.spectrum[size_t(band)] = value;
    return channel;
}

// The module as the kit drives it, over the statically linked kit.
class DisplayModule : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(XADisplayModuleRegister(&module), 0); }
    // A test that deletes the instance itself must set it to nullptr, or it would be deleted
    // twice. The queue is drained afterwards, while the kit member still exists.
    void TearDown() override {
        if (instance != nullptr)
            module.handler_delete(instance);
        TestUi().Drain();
    }
    void Start() {
        ASSERT_EQ(module.handler_new(&instance, nullptr), 0);
        TestUi().Drain();
    }
    void SetFlags(uint8_t flags) { ASSERT_EQ(module.handle_message(instance, 2052, &flags), 0); }

    StaticKitScope kit;
    XA_FeedbackHandlerModule module{};
    void* instance = nullptr;
};

} // namespace

TEST_F(DisplayModule, AnswersOnlyToItsOwnNameInItsOwnCase) {
    EXPECT_EQ(module.api_version, 0x030801u);
    EXPECT_EQ(module.probe("Feedback-Display"), 0);
    EXPECT_EQ(module.probe("feedback-display"), -1);
    EXPECT_EQ(module.probe("FEEDBACK-DISPLAY"), -1);
    XA_ModuleInfo info{};
    // The mask selects which texts are filled in. The same structure is used again with 4, which
    // must replace both strings.
    module.query_info(&info, 1 | 2);
    EXPECT_EQ(info.id, 1);
    EXPECT_STREQ(info.name, "Feedback Display Module");
    EXPECT_STREQ(info.description, "Version 1");
    module.query_info(&info, 4);
    EXPECT_STREQ(info.name, "Feedback-Display");
    EXPECT_STREQ(info.description, "Feedback display module");
}

TEST_F(DisplayModule, BindsTheKitInTheProgramFolderAndReleasesItOnDelete) {
    Start();
    ASSERT_EQ(kit.loadedPaths.size(), 1u);
    EXPECT_EQ(kit.loadedPaths[0].substr(kit.loadedPaths[0].rfind('/')), "/xaudio.dll");
    EXPECT_EQ(XADisplayFlags(), kXADisplaySpectrum);
    EXPECT_EQ(module.handle_message(instance, 1234, nullptr), -1);
    // A weak pointer, so that the test itself does not keep the window alive. The kit is released
    // within handler_delete, but the window need not be gone until the queue has run.
    std::weak_ptr<TXADisplayWindow> window = XADisplayWindowOf(instance);
    module.handler_delete(instance);
    instance = nullptr;
    EXPECT_EQ(kit.unloads, 1);
    TestUi().Drain();
    EXPECT_TRUE(window.expired());
}

TEST_F(DisplayModule, WithoutTheAnalyserEntryPointsThereIsNoInstance) {
    kit.Hide("fft_analyzer_interpolate_samples_unsigned");
    // A failed creation must give back the kit it had already loaded, hence the one unload.
    EXPECT_EQ(module.handler_new(&instance, nullptr), -1);
    EXPECT_EQ(kit.unloads, 1);
}

TEST_F(DisplayModule, AMonoStreamDrawsTheSameLayersOnBothSides) {
    Start();
    std::vector<int8_t> samples(576);
    // Eight cycles in 128 samples are 16 samples per cycle, about 2756 Hz at 44100 Hz. The 576
    // samples hold 36 whole cycles.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int8_t(100 * std::sin(2 * std::numbers::pi * 8 * double(i) / 128));
    const XA_FeedbackAudioEvent event{0, 44100, 1, uint32_t(samples.size()), samples.data()};
    ASSERT_EQ(module.handle_audio_event(instance, &event), 0);
    TestUi().Drain();
    const QImage image = XADisplayWindowOf(instance)->Paint();
    int drawn = 0;
    // Columns stand two pixels apart. The left side runs from x = 3 to 119 and the right from 129
    // to 245, so equal bands can be compared by a fixed offset.
    for (int band = 0; band < 59; ++band) {
        const int left = ColumnTop(image, 3 + 2 * band, kYellow);
        EXPECT_EQ(left, ColumnTop(image, 129 + 2 * band, kRed)) << band;
        drawn += left >= 0;
    }
    EXPECT_GT(drawn, 0);
    // Band 7 holds the sine, 2 dB below full scale: the tallest column.
    EXPECT_NEAR(ColumnTop(image, 3 + 2 * 7, kYellow), 12, 2);
    for (int band = 0; band < 59; ++band) {
        const int top = ColumnTop(image, 3 + 2 * band, kYellow);
        // Undrawn bands are left out because their -1 would look taller than any column.
        if (band != 7 && top >= 0) {
            EXPECT_GT(top, ColumnTop(image, 3 + 2 * 7, kYellow)) << band;
        }
    }
}

TEST_F(DisplayModule, AFallingBandShowsEightLessOnEachPaint) {
    Start(); // spectrum only
    TXADisplayWindow& window = *XADisplayWindowOf(instance);
    window.TakeData(Spectrum({{0, 200}, {10, 9}}), Spectrum({}));
    const QImage first = window.Paint();
    // A value is divided by 3 in whole numbers and measured up from row 93: 200 / 3 = 66 gives row
    // 28. The column ends at row 90.
    EXPECT_EQ(ColumnTop(first, 3, kYellow), 93 - 200 / 3 + 1);
    EXPECT_EQ(first.pixel(3, 90), kYellow);
    EXPECT_EQ(first.pixel(3, 91), kBackground);
    EXPECT_EQ(ColumnTop(first, 23, kYellow), -1); // 9 / 3 is too low to draw
    EXPECT_EQ(ColumnTop(first, 129, kRed), -1);
    // One tick without new data starts the fall, and each Paint then lowers the value by 8. 192,
    // 184 and 176 give the rows 30, 33 and 36. An extra Paint call here would shift the expected
    // values.
    window.TimerTick();
    for (int shown : {192, 184, 176}) {
        const QImage next = window.Paint();
        EXPECT_EQ(ColumnTop(next, 3, kYellow), 93 - shown / 3 + 1) << shown;
    }
}

TEST_F(DisplayModule, FlagsChooseTheLayers) {
    Start();
    TXADisplayChannel left = Spectrum({{5, 150}}), right = Spectrum({{5, 90}});
    left.scope.fill(60); // a flat trace at 60 / 3 + 46 = 66, peaks of 60
    right.scope.fill(60);
    left.count = right.count = 251;
    auto window = XADisplayWindowOf(instance);

    // With no flag set, even fresh data must leave every pixel in the background colour.
    SetFlags(0);
    window->TakeData(left, right);
    const QImage blank = window->Paint();
    for (int y = 0; y < blank.height(); ++y) {
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(blank.pixel(x, y), kBackground) << x << "," << y;
    }

    SetFlags(kXADisplaySpectrum | kXADisplayScope | kXADisplayMeters);
    window->TakeData(left, right);
    const QImage all = window->Paint();
    EXPECT_EQ(ColumnTop(all, 3 + 2 * 5, kYellow), 93 - 50 + 1); // spectrum
    EXPECT_EQ(ColumnTop(all, 129 + 2 * 5, kRed), 93 - 30 + 1);
    EXPECT_EQ(all.pixel(200, 66), kRed); // scope trace
    EXPECT_EQ(all.pixel(200, 65), kBackground);
    EXPECT_EQ(all.pixel(61, 27), kYellow); // meters: bars while 2i <= 60
    EXPECT_EQ(all.pixel(61, 58), kRed);
    EXPECT_EQ(all.pixel(61, 35), kBackground);
    // Bar i stands at x = 61 + 2i, so the last one, i = 30, is at 121. The hold mark covers 121
    // and 122 and inverts what lies below: yellow becomes blue, red becomes cyan, and the
    // background becomes 15, 15, 15.
    EXPECT_EQ(all.pixel(121, 30), qRgb(0, 0, 255)); // the last bar under the inverted hold mark
    EXPECT_EQ(all.pixel(122, 30), qRgb(15, 15, 15));
    EXPECT_EQ(all.pixel(123, 30), kBackground);
    EXPECT_EQ(all.pixel(121, 60), qRgb(0, 255, 255));
}
