/*
 * Runs stereo 16-bit frames through an output filter by way of the function table it registers,
 * and compares the samples it leaves in the buffer with worked-out values. A capturing stage
 * stands behind the filter, so each run also checks that the buffer pointer, the size and the
 * return value pass through unchanged. The effect switches sit outside the module object and
 * outlast a test, which is why the teardown puts all four off again.
 */
#include "audio/xaudio/FXFilterModule.h"

#include "platform/decoderkit/DecoderKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Frame {
    int16_t left, right;
    bool operator==(const Frame&) const = default;
};

// Runs frames through the module's write, as the kit's output chain does,
// and keeps what the next stage was given.
class EffectsChain : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(FXFilterModuleRegister(&module), 0);
        next.write = &Capture;
        stage.next = &next;
        stage.write = module.write;
    }
    void TearDown() override {
        for (TFXEffect e : {TFXEffect::Rotate, TFXEffect::Echo, TFXEffect::Flanger, TFXEffect::Difference})
            FXFilterSetEffect(e, false);
    }
    std::vector<Frame> Run(std::vector<Frame> frames) {
        // A frame is four bytes: two channels of two bytes each, the layout the two 2s passed to
        // write stand for.
        const uint32_t size = static_cast<uint32_t>(frames.size() * 4);
        // 7 is what Capture returns, so the filter must hand back the next stage's result. The
        // samples are changed in place, so the same vector is the output.
        EXPECT_EQ(module.write(&stage, frames.data(), size, 2, 2, 44100), 7);
        EXPECT_EQ(gPassedOn, frames.data());
        EXPECT_EQ(gPassedSize, size);
        return frames;
    }
    static int Capture(XA_OutputStage*, void* buffer, uint32_t size, intptr_t, intptr_t, intptr_t) {
        gPassedOn = buffer;
        gPassedSize = size;
        return 7;
    }

    static inline void* gPassedOn = nullptr;
    static inline uint32_t gPassedSize = 0;
    XA_OutputFilterModule module{};
    XA_OutputStage stage{}, next{};
};

} // namespace

TEST_F(EffectsChain, RegistersAsTheSampleEffectsFilterButHasNoInstance) {
    EXPECT_EQ(module.api_version, 0x40400u);
    XA_ModuleInfo info{};
    info.id = 9;
    EXPECT_EQ(module.get_info(&info, 1), 0);
    EXPECT_EQ(info.id, 0);
    EXPECT_STREQ(info.name, "FXFilter");
    EXPECT_STREQ(info.description, "Sample effects filter module");
    void* instance = nullptr;
    EXPECT_EQ(module.filter_new(&instance), -1); // the program carries no FXDIALOG
}

TEST_F(EffectsChain, WithEveryEffectOffTheBufferPassesUntouched) {
    const std::vector<Frame> frames{{1, -1}, {32767, -32768}, {0, 5}};
    EXPECT_EQ(Run(frames), frames);
}

TEST_F(EffectsChain, DifferenceSubtractsTheOtherChannelWrappingAround) {
    FXFilterSetEffect(TFXEffect::Difference, true);
    EXPECT_TRUE(FXFilterEffectOn(TFXEffect::Difference));
    // Each side becomes itself minus the other, kept to 16 bits: 100 - 30 = 70 and 30 - 100 = -70.
    // In the second frame -32768 - 32767 = -65535 wraps to 1, and 32767 + 32768 = 65535 wraps to
    // -1.
    EXPECT_EQ(Run({{100, 30}, {-32768, 32767}, {0, 0}}), (std::vector<Frame>{{70, -70}, {1, -1}, {0, 0}}));
}

TEST_F(EffectsChain, EchoGivesHalfOfALeftImpulseToTheRight2500FramesLater) {
    FXFilterSetEffect(TFXEffect::Echo, true);
    std::vector<Frame> frames(2600, Frame{0, 0});
    frames[0] = {10000, 0};
    frames[2500] = {0, 32000};
    const auto out = Run(frames);
    EXPECT_EQ(out[0], (Frame{10000, 0}));
    EXPECT_EQ(out[2500], (Frame{0, 32767})); // 32000 + 5000, saturated
    EXPECT_EQ(out[2499], (Frame{0, 0}));
    EXPECT_EQ(out[2501], (Frame{0, 0}));
}

TEST_F(EffectsChain, FlangerAtSweep175ReadsTheFrames175Back) {
    FXFilterSetEffect(TFXEffect::Flanger, true);
    std::vector<Frame> frames(200, Frame{0, 0});
    frames[0] = {1000, -1000};
    const auto out = Run(frames);
    // Between the entry of 175 frames back and the next one by the sweep's fraction (0.35).
    EXPECT_NEAR(out[175].left, 650, 3);
    // 1000 weighted by 1 - 0.35 is 650. The tolerance of 3 leaves room for rounding.
    EXPECT_NEAR(out[175].right, -650, 3);
    EXPECT_EQ(out[176], (Frame{0, 0}));
    for (int i = 1; i < 174; ++i)
        ASSERT_EQ(out[size_t(i)], (Frame{0, 0})) << i;
}

TEST_F(EffectsChain, RotateStartsAtAQuarterTurnAndSwitchingOnResetsIt) {
    FXFilterSetEffect(TFXEffect::Rotate, true);
    EXPECT_EQ(Run({{10000, 10000}}), (std::vector<Frame>{{7071, 7071}}));
    Run(std::vector<Frame>(100000, Frame{0, 0})); // turns on by 1 radian
    // The angle is kept between calls of write, so the same input now gives another output.
    EXPECT_NE(Run({{10000, 10000}}), (std::vector<Frame>{{7071, 7071}}));
    FXFilterSetEffect(TFXEffect::Rotate, false);
    FXFilterSetEffect(TFXEffect::Rotate, true);
    EXPECT_EQ(Run({{10000, 10000}}), (std::vector<Frame>{{7071, 7071}}));
}
