#include "audio/CvnFormats.h"
#include "support/MusicFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace corvane_test {
namespace {

// The trial's expectations rest on the generated folder: every good MP3 must
// read back with its names and a length, so that a failed trial points at the
// program and not at its fixtures.
TEST(MusicFolder, GoodMp3sReadBackWithTheirNamesAndALength) {
    const std::string folder = MakeTempFolder();
    WriteMusicFolder(folder);
    for (const MusicFile& file : MusicFolderFiles()) {
        SCOPED_TRACE(file.path);
        TCvnFormats formats;
        formats.SetFileName(folder + file.path);
        formats.ReadTags();
        formats.ReadLength();
        ASSERT_NE(formats.Detail(), nullptr);
        const TCvnSongData& song = *formats.Detail();
        if (!file.path.ends_with(".mp3"))
            continue;
        if (file.damaged) {
            EXPECT_EQ(song.SongLength(), 0);
            continue;
        }
        // The singles are told apart by their lengths.
        EXPECT_GE(song.SongLength(), file.seconds * 1000);
        EXPECT_LT(song.SongLength(), (file.seconds + 1) * 1000);
        if (!file.artist.empty()) {
            EXPECT_EQ(song.SongName(), file.title);
            EXPECT_EQ(song.ArtistName(), file.artist);
            EXPECT_EQ(song.AlbumName(), file.album);
        }
    }
}

} // namespace
} // namespace corvane_test
