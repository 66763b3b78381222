/*
 * Checks the channel that collects problems the user should hear of. Notes go in through the
 * NoteSetAside, NoteLibraryReadOnly and NoteSave calls; each piece of news calls the listener and
 * adds a line to the log, and waits until TakeUntold hands it out and empties the list. Repeats
 * are kept quiet for the whole run, even after the first has been taken. A failure mark lets the
 * exit report, apart from that, what failed since a given moment.
 */
#include "platform/UserNotices.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::NoticeChannel;
using platform::SaveKind;
using platform::SetAsideFile;

namespace {

// Counts overlapping matches too, because each search starts one character after the last hit:
// "aa" is found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(UserNotices, SetAsideFilesAndAReadOnlyLibraryAreHandedOutOnceAndLogged) {
    const std::string log = corvane_test::MakeTempFolder() + "problems.log";
    NoticeChannel channel;
    channel.SetLogFile(log);
    int calls = 0;
    channel.SetListener([&calls] { ++calls; });

    // Four notes, of which three are news: the second read-only note adds neither a listener call
    // nor a log line.
    channel.NoteSetAside("/w/RecentlyPlayed.dat", "/w/RecentlyPlayed.dat.damaged");
    channel.NoteLibraryReadOnly("library store /w/Librarys/FileIdsCache.dat exists but cannot be read");
    channel.NoteLibraryReadOnly("the library's last save could not be finished");
    channel.NoteSetAside("/w/Playlists/Playlist00000001.dat", "/w/Playlists/Playlist00000001.dat.damaged");

    const platform::UntoldNotices untold = channel.TakeUntold();
    EXPECT_EQ(untold.SetAside,
              (std::vector<SetAsideFile>{
                  {"/w/RecentlyPlayed.dat", "/w/RecentlyPlayed.dat.damaged"},
                  {"/w/Playlists/Playlist00000001.dat", "/w/Playlists/Playlist00000001.dat.damaged"}}));
    EXPECT_TRUE(untold.LibraryReadOnly);
    EXPECT_TRUE(untold.FailedSaves.empty());
    EXPECT_EQ(calls, 3) << "a second read-only note is no news";
    // Taking the notices empties them, so a second take has nothing to tell.
    EXPECT_TRUE(channel.TakeUntold().Empty());

    const std::string logged = corvane_test::ReadFile(log);
    // One line for each piece of news, counted by its line breaks.
    EXPECT_EQ(CountOf(logged, "\n"), 3u);
    EXPECT_EQ(CountOf(logged, "a copy is kept as /w/RecentlyPlayed.dat.damaged"), 1u);
    EXPECT_EQ(CountOf(logged, "read-only until the program ends"), 1u);
}

// The habits are saved after every song: a full disk gives one notice of the
// kind for the whole run, while the exit still reports what its own saves lost.
TEST(UserNotices, EachKindOfFailedSaveIsToldOncePerRunAndTheExitReportsItsOwn) {
    const std::string log = corvane_test::MakeTempFolder() + "problems.log";
    NoticeChannel channel;
    channel.SetLogFile(log);
    int calls = 0;
    channel.SetListener([&calls] { ++calls; });

    // NoteSave returns the success it was given, so a caller can pass its result through.
    EXPECT_TRUE(channel.NoteSave(SaveKind::Library, true));
    for (int song = 0; song < 50; ++song)
        EXPECT_FALSE(channel.NoteSave(SaveKind::Habits, false));
    EXPECT_EQ(channel.TakeUntold().FailedSaves, std::vector<SaveKind>{SaveKind::Habits});
    // The habits have been handed out already, yet a further failure stays quiet; the pick queue
    // is a new kind and is told.
    EXPECT_FALSE(channel.NoteSave(SaveKind::Habits, false));
    EXPECT_FALSE(channel.NoteSave(SaveKind::PickQueue, false));
    EXPECT_EQ(channel.TakeUntold().FailedSaves, std::vector<SaveKind>{SaveKind::PickQueue});
    // One call for the habits and one for the pick queue, out of 52 failures.
    EXPECT_EQ(calls, 2);

    // Taken before the exit's saves, the mark keeps the 52 earlier failures out of the report.
    const uint64_t exitStarts = channel.FailureMark();
    EXPECT_TRUE(channel.NoteSave(SaveKind::Library, true));
    // Settings fail twice with the habits between them. The report names each kind once, in the
    // order of first failure.
    channel.NoteSave(SaveKind::Settings, false);
    channel.NoteSave(SaveKind::Habits, false);
    channel.NoteSave(SaveKind::Settings, false);
    // Just the report runs while stderr is captured, so the two lines counted below are its own.
    testing::internal::CaptureStderr();
    const std::vector<SaveKind> atExit = channel.ReportFailuresSince(exitStarts);
    const std::string stderrText = testing::internal::GetCapturedStderr();

    EXPECT_EQ(atExit, (std::vector<SaveKind>{SaveKind::Settings, SaveKind::Habits}));
    EXPECT_EQ(CountOf(stderrText, "\n"), 2u) << stderrText;
    EXPECT_EQ(CountOf(stderrText, "at exit the settings could not be saved"), 1u) << stderrText;
    EXPECT_EQ(CountOf(stderrText, "at exit My Habits and the playlists could not be saved"), 1u)
        << stderrText;
    const std::string logged = corvane_test::ReadFile(log);
    EXPECT_EQ(CountOf(logged, "My Habits and the playlists could not be saved"), 2u)
        << "the first failure of the run and the exit's, not one a song:\n"
        << logged;
    EXPECT_EQ(CountOf(logged, "at exit the settings could not be saved"), 1u) << logged;
    // For the untold list the habits are old news, so the exit's saves add the settings alone.
    EXPECT_EQ(channel.TakeUntold().FailedSaves, std::vector<SaveKind>{SaveKind::Settings});
    // A mark taken now has no failures after it, so there is nothing to report.
    EXPECT_TRUE(channel.ReportFailuresSince(channel.FailureMark()).empty());
}

} // namespace
