// Files made with Debian's encoders (lame, oggenc) from half a second of a
// 440 Hz tone at 8000 Hz; the ID3v2.4 file puts a hand-built tag in front of
// lame's frames.

#include "audio/CvnFormats.h"
#include "audio/mpeg/MP3FileInfo.h"
#include "audio/ogg/OggVorbis.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TCvnSongData ReadSong(const std::string& path) {
    TCvnFormats formats;
    formats.SetFileName(path);
    formats.ReadTags();
    formats.ReadLength();
    return *formats.Detail();
}

} // namespace

TEST(RealFiles, Mp3WithId3v23AndId3v1) {
    const std::string path = corvane_test::DataPath("audio/real-v23.mp3");
    const auto detail = ReadSong(path);
    EXPECT_EQ(detail.SongName(), "Real title");
    EXPECT_EQ(detail.ArtistName(), "Real artist");
    EXPECT_EQ(detail.AlbumName(), "Real album");
    EXPECT_EQ(detail.ReleaseDate(), "2004");
    EXPECT_EQ(detail.Genres(), "Rock");
    EXPECT_EQ(detail.SongLength(), 648); // the 9 frames that lame's Info header counts, 72 ms each

    bool found = false;
    TMP3FileInfo info;
    GetMP3FileInfo(path, found, info);
    ASSERT_TRUE(found);
    EXPECT_EQ(info.Header.Version, 3);
    EXPECT_EQ(info.Header.Layer, 3);
    EXPECT_EQ(info.Header.BitRate, 32);
    EXPECT_EQ(info.Header.SampleRate, 8000);
    EXPECT_EQ(info.Header.ChannelMode, 3);
    EXPECT_TRUE(info.HasTag);
    EXPECT_EQ(info.Title, "Real title");
    EXPECT_EQ(info.Genre, 17);
    EXPECT_EQ(info.Length, detail.SongLength());
}

TEST(RealFiles, Mp3WithId3v24) {
    const auto detail = ReadSong(corvane_test::DataPath("audio/real-v24.mp3"));
    EXPECT_EQ(detail.SongName(), "T\xC3\xADtulo v24");
    EXPECT_EQ(detail.ArtistName(), "\xC3\x81rtist");
    EXPECT_EQ(detail.AlbumName(), "Album v24");
    EXPECT_EQ(detail.Genres(), "Jazz");
    EXPECT_EQ(detail.SongLength(), 648); // the 9 frames that lame's Info header counts, 72 ms each
}

TEST(RealFiles, OggVorbis) {
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(corvane_test::DataPath("audio/real.ogg")));
    EXPECT_TRUE(ogg.Valid());
    EXPECT_EQ(ogg.ChannelModeID(), 1);
    EXPECT_EQ(ogg.SampleRate(), 8000);
    EXPECT_EQ(ogg.Samples(), 4000);
    EXPECT_EQ(ogg.Title(), "Real title");
    EXPECT_EQ(ogg.Artist(), "Real artist");
    EXPECT_EQ(ogg.Album(), "Real album");
    EXPECT_EQ(ogg.Track(), 7);
    EXPECT_EQ(ogg.Date(), "2004");
    EXPECT_EQ(ogg.Genre(), "Rock");
    EXPECT_TRUE(ogg.Vendor().starts_with("Xiph.Org libVorbis")) << ogg.Vendor();
}
