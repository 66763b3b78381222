/*
 * Drives the settings object through an ini file and checks both the getters and the raw text on
 * disk. The file name has to be set before Load or Save, and Save without a name returns false. A
 * round trip uses two objects, so what the second one reports can come only from the file. The
 * other tests write the file by hand, load it, and look at what Load accepts, what it replaces by
 * a default, and what Save leaves untouched.
 */
#include "core/CvnMainSetting.h"

#include "platform/ProgramPaths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using corvane_test::ReadFile;
using corvane_test::WriteFile;

namespace {

// The name is appended directly, so the file lies inside the work folder only if WorkPath() ends
// with a slash.
std::string OptionsFile() {
    return platform::WorkPath() + "CorvaneJukebox.ini";
}

TEST(CvnMainSetting, WithoutAFileLoadGivesTheDefaults) {
    TCvnMainSetting settings;
    EXPECT_TRUE(settings.PlaySet().AlwaysOnTop()); // before the first Load
    settings.SetOptionsFileName(OptionsFile());
    settings.Load();
    // The constructed value and the value for a missing key differ: true before Load, false after
    // a Load that finds no file.
    EXPECT_FALSE(settings.PlaySet().AlwaysOnTop());
    EXPECT_TRUE(settings.PlaylistSet().PlayPanelVisibled());
    EXPECT_EQ(settings.MyHabitsSet().MaxRecentlyPlayedSongCount(), 50);
    EXPECT_EQ(settings.MyHabitsSet().MaxTopHitsSongCount(), 50);
    EXPECT_EQ(settings.MyHabitsSet().MaxTopHitsArtistCount(), 20);
    EXPECT_EQ(settings.LibSet().DisplayMode(), TCvnSongListDisplayMode::sdmFileName);
    EXPECT_EQ(settings.LocalSet().LastPath(), "");
    // The file name set on the settings object is handed on to its library part.
    EXPECT_EQ(settings.LibSet().OptionsFileName(), OptionsFile());
}

TEST(CvnMainSetting, SaveAndLoadRoundTrip) {
    {
        TCvnMainSetting settings;
        settings.SetOptionsFileName(OptionsFile());
        settings.LibSet().SetDisplayMode(TCvnSongListDisplayMode::sdmSingerTitle);
        settings.LocalSet().SetMyComputerScanned(true);
        settings.LocalSet().SetLastPath("/media/u/STICK/Music/");
        settings.PlaySet().SetShuffled(true);
        settings.PlaySet().SetStartupOnlyTrayIcon(true);
        settings.PlaylistSet().SetSortMode(TCvnPlaylistSortMode::psmAlbum);
        settings.PlaylistSet().SetShowMode(TCvnUltraPlaylistShowMode::plsmButtonList);
        settings.PlaylistSet().SetPlayPanelVisibled(false);
        settings.MyHabitsSet().SetMaxTopHitsArtistCount(7);
        ASSERT_TRUE(settings.Save());
    }
    const std::string text = ReadFile(OptionsFile());
    // One search covers the order and spelling of the section's first lines: flags are written as
    // 0 or 1, the untouched QuickSearched is written too, and the key on disk is spelled "Scaned",
    // which existing files depend on.
    EXPECT_NE(text.find("[Scan Local Computer]\nQuickSearched=0\nMyComputerScaned=1\n"), std::string::npos);
    // This flag was set to true above but is left out of the file, so the reloaded object reports
    // false.
    EXPECT_EQ(text.find("StartupOnlyTrayIcon"), std::string::npos);

    TCvnMainSetting restarted;
    restarted.SetOptionsFileName(OptionsFile());
    restarted.Load();
    EXPECT_EQ(restarted.LibSet().DisplayMode(), TCvnSongListDisplayMode::sdmSingerTitle);
    EXPECT_TRUE(restarted.LocalSet().MyComputerScanned());
    EXPECT_EQ(restarted.LocalSet().LastPath(), "/media/u/STICK/Music/");
    EXPECT_TRUE(restarted.PlaySet().Shuffled());
    // Because the constructed true was written out, Load finds the key and does not fall back to
    // false as it does without a file.
    EXPECT_TRUE(restarted.PlaySet().AlwaysOnTop()); // saved as constructed
    EXPECT_FALSE(restarted.PlaySet().StartupOnlyTrayIcon());
    EXPECT_EQ(restarted.PlaylistSet().SortMode(), TCvnPlaylistSortMode::psmAlbum);
    EXPECT_EQ(restarted.PlaylistSet().ShowMode(), TCvnUltraPlaylistShowMode::plsmButtonList);
    EXPECT_FALSE(restarted.PlaylistSet().PlayPanelVisibled());
    EXPECT_EQ(restarted.MyHabitsSet().MaxTopHitsArtistCount(), 7);
}

// A number outside the range and a text that is no number both give the default: -5 and x become
// 50 and 20. The library DisplayMode=3 is in range and is taken as it stands, unlike the playlist
// DisplayMode=9.
TEST(CvnMainSetting, ValuesOutsideTheirRangeReadAsDefaults) {
    WriteFile(OptionsFile(), "[Librarys]\nDisplayMode=3\n"
                             "[Playlists]\nDisplayMode=9\nSortMode=-1\nShowMode=abc\nSongDisplayType=2\n"
                             "[MyHabits]\nMaxRecentlyPlayedSongCount=-5\nMaxTopHitsSongCount=0\n"
                             "MaxTopHitsArtistCount=x\n");
    TCvnMainSetting settings;
    settings.SetOptionsFileName(OptionsFile());
    settings.Load();
    EXPECT_EQ(settings.LibSet().DisplayMode(), TCvnSongListDisplayMode::sdmSingerTitleFileName);
    EXPECT_EQ(settings.PlaylistSet().DisplayMode(), TCvnPlaylistDisplayMode::pdmFileName);
    EXPECT_EQ(settings.PlaylistSet().SortMode(), TCvnPlaylistSortMode::psmTitle);
    EXPECT_EQ(settings.PlaylistSet().ShowMode(), TCvnUltraPlaylistShowMode::plsmTextList);
    EXPECT_EQ(settings.PlaylistSet().SongDisplayType(), TCvnSongDisplayType::sdtFileName);
    EXPECT_EQ(settings.MyHabitsSet().MaxRecentlyPlayedSongCount(), 50);
    // Zero is a valid count and stays 0; the default of 50 would show here if it were treated as
    // missing.
    EXPECT_EQ(settings.MyHabitsSet().MaxTopHitsSongCount(), 0);
    EXPECT_EQ(settings.MyHabitsSet().MaxTopHitsArtistCount(), 20);
}

TEST(CvnMainSetting, SaveKeepsTipsAndUnknownKeys) {
    WriteFile(OptionsFile(), "[TipsOfDay]\nFirstShow=0\nShowOnStartup=1\nLastShowIndex=4\n\n"
                             "[Playback]\nRepeated=0\nEqualizer=rock\n");
    TCvnMainSetting settings;
    settings.SetOptionsFileName(OptionsFile());
    settings.Load();
    settings.PlaySet().SetRepeated(true);
    ASSERT_TRUE(settings.Save());
    const std::string text = ReadFile(OptionsFile());
    // Just the beginning is compared, since Save adds the keys the file lacked. Repeated changes
    // in its place, while the foreign section and Equalizer keep their lines and order.
    EXPECT_TRUE(text.starts_with("[TipsOfDay]\nFirstShow=0\nShowOnStartup=1\nLastShowIndex=4\n\n"
                                 "[Playback]\nRepeated=1\nEqualizer=rock\n"))
        << text;
}

// The web addresses are the user's to write: read at each Load, never written
// back, so a save neither drops them nor fills a fresh file with empty keys.
TEST(CvnMainSetting, WebAddressesAreReadAndLeftAsTheUserWroteThem) {
    // The address holds a second equals sign, so the value must run from the first one to the end
    // of the line.
    const std::string written = "[Web]\nSupportAddress=https://help.example/support?a=1\n";
    WriteFile(OptionsFile(), written);
    TCvnMainSetting settings;
    settings.SetOptionsFileName(OptionsFile());
    settings.Load();
    EXPECT_EQ(settings.WebSet().SupportAddress(), "https://help.example/support?a=1");
    EXPECT_EQ(settings.WebSet().AboutAddress(), "") << "a missing key: the program's help";
    ASSERT_TRUE(settings.Save());
    EXPECT_TRUE(ReadFile(OptionsFile()).starts_with(written)) << ReadFile(OptionsFile());
    EXPECT_EQ(ReadFile(OptionsFile()).find("AboutAddress"), std::string::npos);
}

TEST(CvnMainSetting, SaveReportsFailureAndKeepsTheOldFile) {
    TCvnMainSetting settings;
    EXPECT_FALSE(settings.Save()); // no file name

    const std::string folder = corvane_test::MakeTempFolder();
    WriteFile(folder + "plain", "x");
    // "plain" is a regular file, so a path leading through it can be neither opened nor created.
    settings.SetOptionsFileName(folder + "plain/CorvaneJukebox.ini");
    EXPECT_FALSE(settings.Save());

    // Unreadable as a file: never replaced by a write.
    std::filesystem::create_directories(folder + "CorvaneJukebox.ini/keep");
    // A folder that is not empty now stands under the file's own name. Save must fail without
    // removing it, which the inner folder "keep" shows.
    settings.SetOptionsFileName(folder + "CorvaneJukebox.ini");
    EXPECT_FALSE(settings.Save());
    EXPECT_TRUE(std::filesystem::is_directory(folder + "CorvaneJukebox.ini/keep"));
}

} // namespace
