/*
 * Checks that an edit made through TCvnNowPlaying reaches the media center's list and the control
 * on screen alike. The fixture ties one pair object to both sides and counts its OnMoved calls.
 * The tests then append, delete, drag, clear, fill and rename, and ExpectAligned compares the two
 * sides position by position. Captions come from events that spell out the id they were asked for,
 * so a caption also tells which name was looked up.
 */
#include "ui/nowplaying/CvnNowPlaying.h"

#include "library/lists/CvnPlaylistManager.h"

#include "ui/support/MouseEvents.h"
#include "ui/support/PlaylistFixture.h"

#include <string>
#include <vector>

using namespace ui_test;

namespace {

// The media center's list and the control, edited through their one owner.
class NowPlayingPair : public PlaylistTest {
protected:
    NowPlayingPair() {
        pair.SetList(&items);
        pair.SetControl(&list);
        pair.OnMoved = [this] { ++moved; };
        list.OnGetFileName = [](const TCvnUltraPlaylistItem*, int32_t fileId) {
            return "file " + std::to_string(fileId);
        };
        list.OnGetSongName = [](const TCvnUltraPlaylistItem*, int32_t songId) {
            return "song " + std::to_string(songId);
        };
    }

    // Files 101, 102, ... with lengths 1000, 2000, ...; every second one a song.
    void AppendSongs(int count) {
        for (int i = 0; i < count; ++i) {
            // Numbering goes on from what the list holds, so a second call continues it. On an
            // empty list the first entry is file 101 with song 0 and length 1000, the second file
            // 102 with song 202 and length 2000.
            const int32_t n = items.Count() + 1;
            pair.Append({100 + n, n % 2 == 0 ? 200 + n : 0, "title " + std::to_string(n),
                         TCvnSongType::mafOgg, 1000 * n});
        }
        // Lays the entries out, since the drag test reads BoundsRect right after appending.
        list.Resize();
    }

    std::vector<int32_t> ListFileIds() const {
        std::vector<int32_t> ids;
        ids.reserve(static_cast<size_t>(items.Count()));
        for (int32_t i = 0; i < items.Count(); ++i)
            ids.push_back(items.GetItem(i)->FileId());
        return ids;
    }

    // Entry i of the list is entry i of the control, numbered from 1 there.
    void ExpectAligned() const {
        // An ASSERT, so that unequal counts leave the helper before the loop dereferences an entry
        // one side does not have. It leaves the helper alone; the calling test goes on.
        ASSERT_EQ(list.Count(), items.Count());
        for (int i = 0; i < items.Count(); ++i) {
            const TCvnPlaylistItem& item = *items.GetItem(i);
            const TCvnUltraPlaylistItem& entry = *list.GetItem(i);
            EXPECT_EQ(entry.Id(), i + 1) << i;
            EXPECT_EQ(entry.FileId(), item.FileId()) << i;
            EXPECT_EQ(entry.SongId(), item.SongId()) << i;
            EXPECT_EQ(entry.SongLength(), item.SongLength()) << i;
            EXPECT_EQ(pair.IndexOf(&entry), i);
        }
    }

    // Declared before the pair that points to it, so it is destroyed after the pair.
    TCvnPlaylistManager items;
    TCvnNowPlaying pair;
    int moved = 0;
};

} // namespace

TEST_F(NowPlayingPair, AppendsGoToBothAndAnswerTheListPosition) {
    EXPECT_EQ(pair.Append({101, 0, "one", TCvnSongType::mafMP3, 1000}), 0);
    EXPECT_EQ(pair.Append({102, 7, "two", TCvnSongType::mafMP3, 2000}), 1);
    EXPECT_EQ(pair.AppendAsShown({103, 8, "unused", TCvnSongType::mafMP3, 3000}), 2);
    ExpectAligned();
    EXPECT_EQ(items.GetItem(0)->Title(), "one");
    EXPECT_EQ(items.GetItem(2)->Title(), list.GetItem(2)->Caption()) << "the caption the control shows";
    // Two empty strings would also pass the comparison above.
    EXPECT_FALSE(items.GetItem(2)->Title().empty());

    TCvnPlaylistManager alone;
    TCvnNowPlaying withoutControl;
    withoutControl.SetList(&alone);
    EXPECT_EQ(withoutControl.AppendAsShown({101, 0, "own title", TCvnSongType::mafMP3, 0}), 0);
    EXPECT_EQ(alone.GetItem(0)->Title(), "own title");
}

TEST_F(NowPlayingPair, DeletingAnEntryTakesTheSameOneOutOfBoth) {
    struct Case {
        int position;
        std::vector<int32_t> left;
    };
    // First, middle and last position. Clear makes AppendSongs number from 101 again for each
    // case.
    for (const Case& c : {Case{0, {102, 103, 104}}, Case{2, {101, 102, 104}}, Case{3, {101, 102, 103}}}) {
        pair.Clear();
        AppendSongs(4);
        pair.Delete(list.GetItem(c.position));
        EXPECT_EQ(ListFileIds(), c.left) << c.position;
        ExpectAligned();
    }

    // The foreign entry is the first of its own control and so has Id 1, like the first entry
    // here; a match by Id alone would delete that one.
    TCvnUltraPlaylist other;
    TCvnUltraPlaylistItem* foreign = other.AddItem();
    pair.Delete(foreign);
    pair.Delete(nullptr);
    EXPECT_EQ(items.Count(), 3) << "an entry of another control is none of Now Playing's";
    EXPECT_EQ(pair.IndexOf(foreign), -1);
}

TEST_F(NowPlayingPair, DraggingAnEntryInTheControlMovesTheListAlike) {
    AppendSongs(4);
    // The last entry's middle taken up between the middles of the first two.
    const QPoint from = list.GetItem(3)->BoundsRect().center();
    Press(list, from);
    Move(list, from + QPoint(0, -19), Qt::LeftButton);
    // Rows are 16 pixels high from y 2, so the last entry's middle goes from about 57 to about 19,
    // between the middles 10 and 26. That makes position 1 the target.
    Release(list, from + QPoint(0, -38));
    EXPECT_EQ(ListFileIds(), (std::vector<int32_t>{101, 104, 102, 103}));
    ExpectAligned();
    EXPECT_EQ(moved, 1);
}

TEST_F(NowPlayingPair, ClearEmptiesBothAndFillMirrorsTheList) {
    AppendSongs(3);
    pair.Clear();
    ExpectAligned();
    EXPECT_EQ(items.Count(), 0);

    // The list as a load leaves it; the control still shows what it had before.
    list.AddItem()->SetFileId(999);
    // Added to the list directly, past the pair, so the control knows nothing of them until
    // FillControl, which also has to drop entry 999.
    for (const int32_t fileId : {301, 302}) {
        TCvnPlaylistItem* item = items.AddItem();
        item->SetFileId(fileId);
        item->SetSongLength(fileId * 10);
    }
    pair.FillControl();
    ExpectAligned();
    EXPECT_EQ(list.GetItem(1)->Caption(), "file 302");
}

TEST_F(NowPlayingPair, ARenamedFileRetitlesItsFileEntriesOnly) {
    AppendSongs(2);
    // Shares file 102 with the second entry but has song 0, so its title is the file's name.
    pair.Append({102, 0, "file entry", TCvnSongType::mafOgg, 0});
    list.OnGetFileName = [](const TCvnUltraPlaylistItem*, int32_t) { return std::string("renamed"); };
    pair.TakeNewFileName(102, "renamed", TCvnSongType::mafMP3);
    EXPECT_EQ(items.GetItem(1)->Title(), "title 2") << "a song entry keeps the song's title";
    EXPECT_EQ(items.GetItem(2)->Title(), "renamed");
    EXPECT_EQ(items.GetItem(1)->SongType(), TCvnSongType::mafMP3);
    EXPECT_EQ(items.GetItem(0)->SongType(), TCvnSongType::mafOgg) << "another file";
    EXPECT_EQ(list.GetItem(2)->Caption(), "renamed");
    ExpectAligned();
}
