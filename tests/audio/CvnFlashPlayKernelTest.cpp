#include "audio/CvnFlashPlayKernel.h"

#include "GstFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvane_test;
using namespace gst_fixtures;

namespace {

// A movie of `total` frames that records what it is told and moves only when
// the test moves it.
class FakeFlash : public TShockwaveFlash {
public:
    explicit FakeFlash(std::vector<std::string>& calls) : FCalls(calls) {}

    void Play() override { FCalls.push_back("Play"); }
    void Stop() override { FCalls.push_back("Stop"); }
    void Back() override { FCalls.push_back("Back"); }
    void Forward() override { FCalls.push_back("Forward"); }
    void StopPlay() override { FCalls.push_back("StopPlay"); }
    void GotoFrame(int32_t frame) override {
        FCalls.push_back("GotoFrame " + std::to_string(frame));
        frameNow = frame;
    }
    int32_t CurrentFrame() override { return frameNow; }
    void LoadMovie(int32_t layer, const std::string& url) override {
        FCalls.push_back("LoadMovie " + std::to_string(layer) + " " + url);
    }
    void SetLoop(bool value) override { FCalls.push_back(std::string("Loop ") + (value ? "on" : "off")); }
    int32_t TotalFrames() override { return total; }
    void SetVisible(bool value) override {
        FCalls.push_back(std::string("Visible ") + (value ? "on" : "off"));
    }

    int32_t frameNow = 0;
    int32_t total = 100;

private:
    std::vector<std::string>& FCalls;
};

struct Flash {
    Flash() {
        auto control = std::make_unique<FakeFlash>(calls);
        movie = control.get();
        kernel = std::make_unique<TCvnFlashPlayKernel>(nullptr, std::move(control), [this] { return now; });
        events = std::make_unique<EngineEvents>(*kernel);
        kernel->SetFileName("/movies/intro.swf");
    }
    // The calls made since the last look.
    std::vector<std::string> Calls() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    FakeFlash* movie;
    uint32_t now = 5000;
    std::unique_ptr<TCvnFlashPlayKernel> kernel;
    std::unique_ptr<EngineEvents> events;
};

using Calls = std::vector<std::string>;

} // namespace

TEST(CvnFlashPlayKernel, DrivesTheMovieThroughItsControl) {
    Flash flash;
    TCvnFlashPlayKernel& kernel = *flash.kernel;
    EXPECT_EQ(kernel.PlayType(), TCvnPlayKernelType::mpkFlashPlayer);
    EXPECT_EQ(kernel.MaxVolume(), 99);
    kernel.Open();
    EXPECT_EQ(flash.Calls(),
              (Calls{"LoadMovie 0 /movies/intro.swf", "GotoFrame 0", "Visible off", "Loop off"}));
    EXPECT_EQ(flash.events->afterOpens, 1);
    kernel.Play();
    EXPECT_EQ(flash.Calls(), (Calls{"Play"}));
    flash.movie->frameNow = 40;
    kernel.Pause();
    flash.movie->frameNow = 41;
    kernel.Resume();
    EXPECT_EQ(flash.Calls(), (Calls{"StopPlay", "GotoFrame 40", "Play"}));
    kernel.StepForward();
    kernel.StepBackward();
    EXPECT_EQ(flash.Calls(), (Calls{"Forward", "Back"}));
    kernel.Pause();
    flash.Calls();
    kernel.SetAudioPosition(70); // plays also when paused
    EXPECT_EQ(flash.Calls(), (Calls{"GotoFrame 70", "Play"}));
    EXPECT_EQ(kernel.AudioLength(), 100);
    kernel.SetVolume(50);
    kernel.SetBalance(10);
    EXPECT_EQ(kernel.Volume(), 0);
    EXPECT_EQ(kernel.Balance(), 0);
    kernel.Stop();
    EXPECT_EQ(flash.Calls(), (Calls{"Stop", "StopPlay", "GotoFrame 0"}));
    kernel.Close();
    EXPECT_EQ(flash.Calls(), (Calls{"StopPlay", "Stop", "GotoFrame 0"}));
}

TEST(CvnFlashPlayKernel, AMovieStalledForASecondIsNudgedOn) {
    Flash flash;
    flash.kernel->Open();
    flash.movie->frameNow = 10;
    flash.kernel->Play();
    flash.Calls();
    flash.now += 999;
    EXPECT_EQ(flash.kernel->AudioPosition(), 10);
    EXPECT_TRUE(flash.Calls().empty()); // not a second yet
    flash.now += 1;
    EXPECT_EQ(flash.kernel->AudioPosition(), 10);
    EXPECT_EQ(flash.Calls(), (Calls{"GotoFrame 34", "Play"}));
    flash.movie->frameNow = 50;
    flash.now += 1500; // moved on since: nothing to do
    EXPECT_EQ(flash.kernel->AudioPosition(), 50);
    EXPECT_TRUE(flash.Calls().empty());
    flash.kernel->Pause();
    flash.now += 5000; // a paused movie is left alone
    EXPECT_EQ(flash.kernel->AudioPosition(), 50);
    EXPECT_EQ(flash.Calls(), (Calls{"StopPlay"}));
}

// The main window reads the position every second: the last frame is seen
// many times but the movie completes once, through a post.
TEST(CvnFlashPlayKernel, TheLastFrameCompletesOnceThroughAPost) {
    Flash flash;
    flash.kernel->Open();
    flash.kernel->Play();
    flash.movie->frameNow = 98;
    EXPECT_EQ(flash.kernel->AudioPosition(), 98);
    flash.movie->frameNow = 99;
    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(flash.kernel->AudioPosition(), 99);
    EXPECT_EQ(flash.events->completions, 0);
    TestUi().Drain();
    EXPECT_EQ(flash.events->completions, 1);
    flash.kernel->AudioPosition();
    TestUi().Drain();
    EXPECT_EQ(flash.events->completions, 1);

    flash.kernel->SetAudioPosition(99); // played again to the end
    flash.kernel->AudioPosition();
    TestUi().Drain();
    EXPECT_EQ(flash.events->completions, 2);

    flash.kernel->AudioPosition();
    flash.kernel->Close(); // gone before the post ran: no completion
    flash.kernel->Open();
    flash.kernel->Play();
    flash.movie->frameNow = 99;
    flash.kernel->AudioPosition();
    flash.kernel->Close();
    TestUi().Drain();
    EXPECT_EQ(flash.events->completions, 2);
}

// Without a control (no Flash runtime here) a movie never plays: each Play
// ends at once as a failure, posted, so that a list goes on past it.
TEST(CvnFlashPlayKernel, WithoutAControlEachPlayEndsAtOnceAsAFailure) {
    TCvnFlashPlayKernel kernel(nullptr);
    EXPECT_EQ(kernel.Control(), nullptr); // no Flash runtime here
    EngineEvents events(kernel);
    kernel.SetFileName("/movies/intro.swf");
    kernel.Open();
    kernel.Play();
    EXPECT_EQ(events.completions, 0); // posted, never raised inside Play
    TestUi().Drain();
    EXPECT_EQ(events.completions, 1);
    EXPECT_TRUE(kernel.PlayFailed());
    kernel.SetAudioPosition(5);
    kernel.StepForward();
    EXPECT_TRUE(kernel.Playing());
    EXPECT_EQ(kernel.AudioPosition(), 0);
    EXPECT_EQ(kernel.AudioLength(), 0);
    kernel.Pause();
    kernel.Resume();
    kernel.Stop();
    kernel.Play();
    kernel.Close(); // drops the second play's end, still on its way
    TestUi().Drain();
    EXPECT_EQ(events.afterOpens, 0);
    EXPECT_EQ(events.completions, 1);
}
