#include "library/center/CvnMediaCenter.h"

#include "audio/CvnPlayCore.h"
#include "audio/FilterGraph.h"
#include "library/catalogue/CvnLocalManager.h"
#include "platform/gst/GstAudioPipeline.h"

#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using corvane_test::DataPath;
using corvane_test::MakeTempFolder;
using corvane_test::ReadFile;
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

// A media center over the program's play core whose Now Playing list holds
// the given files (fixture names, or name and bytes of files made here), with
// the events it raises noted: N next, D done, A after play.
struct PlayingCenter {
    explicit PlayingCenter(const std::vector<std::pair<std::string, std::string>>& files) {
        center.SetWorkPath(work);
        center.OpenLib();
        for (const auto& [name, bytes] : files) {
            if (bytes.empty())
                std::filesystem::copy_file(DataPath("audio/" + name), work + name);
            else
                corvane_test::WriteFile(work + name, bytes);
            TCvnPlaylistItem* item = center.Lib()->Playlist()->AddItem();
            item->SetFileId(center.Lib()->LocalMan()->AddFileByPath(work + name));
            EXPECT_GT(item->FileId(), 0) << name;
        }
        center.PlayCore()->SetRepeated(true);
        center.OnPlayNext = [this](TCvnMediaCenter*) { events += 'N'; };
        center.OnPlayDone = [this](TCvnMediaCenter*) { events += 'D'; };
        center.OnAfterPlay = [this](TCvnMediaCenter* sender) {
            events += 'A';
            started.push_back(sender->FileName().substr(work.size()));
        };
    }

    const std::string work = MakeTempFolder();
    TCvnMediaCenter center;
    std::string events;
    std::vector<std::string> started;
};

const std::string kJunkMp3(3000, 'j');

// An Ogg stream cut after its identification header: no decoder can open it.
std::string OggCutAfterItsFirstPage() {
    return ReadFile(DataPath("audio/tone-stereo.ogg")).substr(0, 58);
}

// A file that exists but cannot be played is passed over: the songs around it play.
TEST(MediaCenterPlayback, PassesOverAnUnplayableFileAndPlaysTheNext) {
    WavSinkScope sink;
    PlayingCenter list({{"tone.mp3", ""}, {"junk.mp3", kJunkMp3}, {"tone-stereo.ogg", ""}});
    list.center.PlayFirst();
    ASSERT_TRUE(TestUi().RunUntil([&] { return list.started.size() == 4; }, std::chrono::seconds(30)))
        << "started " << list.started.size();
    list.center.Stop();
    TestUi().RunUntil([] { return false; }, std::chrono::milliseconds(100));

    EXPECT_EQ(list.started,
              (std::vector<std::string>{"tone.mp3", "junk.mp3", "tone-stereo.ogg", "tone.mp3"}));
    EXPECT_EQ(list.events, "NA"
                           "NDA"
                           "NDA"
                           "NDA"
                           "D");
    for (int n = 1; n <= 2; ++n) { // the junk file opened no output
        const corvane_test::WavFile wav = sink.File(n);
        EXPECT_TRUE(wav.valid) << n;
        EXPECT_GT(wav.Frames(), static_cast<size_t>(wav.sampleRate) / 2) << n;
    }
}

// The play core keeps its last song for a type it does not know: the list
// must pass over such an entry rather than play that song again.
TEST(MediaCenterPlayback, AnEntryOfATypeThePlayCoreCannotPlayIsPassedOver) {
    WavSinkScope sink;
    PlayingCenter list({{"tone.mp3", ""}, {"voice.WAV", ReadFile(DataPath("audio/tone.mp3"))}});
    list.center.PlayCore()->SetRepeated(false);
    list.center.PlayFirst();
    ASSERT_TRUE(
        TestUi().RunUntil([&] { return list.center.CurrPlayIndex() == -1; }, corvane_test::kHangGuard));
    TestUi().RunUntil([] { return false; }, std::chrono::milliseconds(100));

    EXPECT_EQ(list.started, (std::vector<std::string>{"tone.mp3"}));
    EXPECT_TRUE(sink.File(1).valid);
    EXPECT_FALSE(std::filesystem::exists(sink.Path(2)));
}

// A Flash movie cannot play here: it ends at once as a failure and the list goes on.
TEST(MediaCenterPlayback, AFlashMovieBetweenTwoSongsIsPassedOverAndBothSongsPlay) {
    WavSinkScope sink;
    PlayingCenter list(
        {{"tone.mp3", ""}, {"intro.swf", "FWS\x06" + std::string(60, '\0')}, {"tone-stereo.ogg", ""}});
    list.center.PlayCore()->SetRepeated(false);
    list.center.PlayFirst();
    ASSERT_TRUE(
        TestUi().RunUntil([&] { return list.center.CurrPlayIndex() == -1; }, corvane_test::kHangGuard));

    EXPECT_EQ(list.started, (std::vector<std::string>{"tone.mp3", "intro.swf", "tone-stereo.ogg"}));
    for (int n = 1; n <= 2; ++n)
        EXPECT_GT(sink.File(n).Frames(), static_cast<size_t>(sink.File(n).sampleRate) / 2) << n;
}

// With repeat on, a list of nothing but unplayable files goes round once and stops.
TEST(MediaCenterPlayback, AListOfUnplayableFilesStopsAfterOneRound) {
    WavSinkScope sink;
    PlayingCenter list({{"junk.mp3", kJunkMp3},
                        {"cut.ogg", OggCutAfterItsFirstPage()},
                        {"empty.mp3", std::string(1, '\0')}});
    list.center.PlayFirst();
    ASSERT_TRUE(
        TestUi().RunUntil([&] { return list.center.CurrPlayIndex() == -1; }, corvane_test::kHangGuard));
    TestUi().RunUntil([] { return false; }, std::chrono::milliseconds(300));

    EXPECT_EQ(list.started, (std::vector<std::string>{"junk.mp3", "cut.ogg", "empty.mp3"}));
    EXPECT_EQ(list.events, "NA"
                           "NDA"
                           "NDA"
                           "D");
    EXPECT_EQ(list.center.PlayState(), TCvnPlayState::mpsNone);
    EXPECT_EQ(list.center.FileName(), "");
    EXPECT_FALSE(std::filesystem::exists(sink.Path(1)));
}

} // namespace
