#include "library/MediaCenter.h"

#include "audio/CvnPlayCore.h"
#include "audio/FilterGraph.h"
#include "library/LocalManager.h"
#include "platform/gst/GstAudioPipeline.h"

#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using corvane_test::DataPath;
using corvane_test::MakeTempFolder;
using corvane_test::TestUi;
using corvane_test::WavSinkScope;

// MP3, Ogg and WMA entries played through the program's play core into the
// wav: sink, with repeat on: each end of song moves on, the last back to the first.
TEST(MediaCenterPlayback, PlaysTheNowPlayingListInOrderAndRepeats) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake(TFilterGraph::RequiredElements()))
        << "GStreamer elements missing: scripts/install-deps installs gstreamer1.0-plugins-ugly and "
           "gstreamer1.0-libav";
    WavSinkScope sink;
    const std::string work = MakeTempFolder();
    TCvnMediaCenter center;
    ASSERT_NE(center.PlayCore(), nullptr);
    center.SetWorkPath(work);
    center.OpenLib();
    const std::vector<std::string> songs = {"tone.mp3", "tone-stereo.ogg", "tone.wma"};
    for (const std::string& song : songs) {
        std::filesystem::copy_file(DataPath("audio/" + song), work + song);
        TCvnPlaylistItem* item = center.Lib()->Playlist()->AddItem();
        item->SetFileId(center.Lib()->LocalMan()->AddFileByPath(work + song));
        ASSERT_GT(item->FileId(), 0) << song;
    }
    center.PlayCore()->SetRepeated(true);

    std::string events;
    std::vector<std::string> started;
    center.OnPlayNext = [&](TCvnMediaCenter*) { events += 'N'; };
    center.OnPlayDone = [&](TCvnMediaCenter*) { events += 'D'; };
    center.OnAfterPlay = [&](TCvnMediaCenter* sender) {
        events += 'A';
        started.push_back(sender->FileName().substr(work.size()));
    };
    center.PlayFirst();
    ASSERT_TRUE(TestUi().RunUntil([&] { return started.size() == 4; }, std::chrono::seconds(30)))
        << "started " << started.size();
    center.Stop();
    TestUi().RunUntil([] { return false; }, std::chrono::milliseconds(100));

    EXPECT_EQ(started, (std::vector<std::string>{"tone.mp3", "tone-stereo.ogg", "tone.wma", "tone.mp3"}));
    EXPECT_EQ(events, "NA"
                      "NDA"
                      "NDA"
                      "NDA"
                      "D");
    EXPECT_EQ(center.PlayState(), TCvnPlayState::mpsNone);
    for (int n = 1; n <= 3; ++n) {
        const corvane_test::WavFile wav = sink.File(n);
        EXPECT_TRUE(wav.valid) << songs[static_cast<size_t>(n - 1)];
        EXPECT_GT(wav.Frames(), static_cast<size_t>(wav.sampleRate) / 2) << songs[static_cast<size_t>(n - 1)];
    }
}

} // namespace
