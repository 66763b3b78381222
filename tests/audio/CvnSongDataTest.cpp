/*
 * Checks that a new song record starts cleared, and that Assign copies the song's details from
 * another record while the target keeps its own id and cover id.
 */
#include "audio/CvnSongData.h"

#include <gtest/gtest.h>

TEST(SongData, StartsClearedWithNoTrack) {
    const TCvnSongData data;
    EXPECT_EQ(data.TrackIndex(), -1);
    EXPECT_EQ(data.SongType(), TCvnSongType::mafNone);
    EXPECT_EQ(data.SongLength(), 0);
    EXPECT_TRUE(data.SongName().empty());
}

TEST(SongData, AssignKeepsOwnIdAndCover) {
    TCvnSongData source;
    source.SetId(7);
    source.SetCoverId(9);
    source.SetSongName("Song");
    source.SetArtistName("A,B");
    source.SetTrackIndex(3);
    source.SetResSongId(11);
    source.SetSongType(TCvnSongType::mafOgg);
    source.SetSongLength(1234);

    TCvnSongData target;
    // These differ from the source's 7 and 9, so copying either one by mistake would show in the
    // checks below.
    target.SetId(1);
    target.SetCoverId(2);
    target.Assign(source);

    EXPECT_EQ(target.Id(), 1);
    EXPECT_EQ(target.CoverId(), 2);
    EXPECT_EQ(target.SongName(), "Song");
    EXPECT_EQ(target.ArtistName(), "A,B");
    EXPECT_EQ(target.TrackIndex(), 3);
    EXPECT_EQ(target.ResSongId(), 11);
    EXPECT_EQ(target.SongType(), TCvnSongType::mafOgg);
    EXPECT_EQ(target.SongLength(), 1234);
}
