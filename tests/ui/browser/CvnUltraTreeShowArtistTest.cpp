/*
 * Tests the browser's artist view: the layout of artists, albums and songs, the painting of covers
 * and captions, and what remains selected once nodes are removed. Tests size the browser, add
 * nodes, then run Resize for the layout alone or Relayout for layout and paint, and compare
 * rectangles or single pixels. The difference matters, because song widths are measured only by a
 * paint or a hit. Pictures come from a folder that belongs to the running test. The removal tests
 * run several ways of freeing selected nodes through one common check.
 */
#include "ui/browser/CvnUltraTreeShowArtist.h"

#include "ui/browser/CvnUltraTreeShow.h"

#include "ui/support/BrowserFixtures.h"
#include "ui/support/SkinFixtures.h"
#include "ui/support/UiTestSupport.h"

#include <algorithm>
#include <functional>
#include <ostream>

using namespace ui_test;

namespace {

constexpr TColor32 ArtistBk = 0xFFDFDFDF;
constexpr int CharWidth = FixedWidthMeasurer::CharWidth;
// With a 525-pixel node area: the album starts 12 pixels in, its cover 20
// further; the info area starts 172 right of the album, its columns are
// (513 - 184) / 2 = 164 wide with a gap of 12.
constexpr int AlbumLeft = 12;
// The artist's caption takes the first 50 pixels; the album starts below it, and its cover lies 20
// in from the album's left and top.
constexpr QPoint CoverAt{32, 50 + 20};
constexpr int InfoLeft = AlbumLeft + 172;
constexpr int ColumnWidth = 164;
// The album's caption box is 18 high, so the first song row starts at 68.
constexpr int SongsTop = 50 + 18;

class CvnUltraTreeShowArtist : public BrowserTest {
protected:
    // One artist with one album of songs songs at the top of a 525-pixel wide node area.
    TCvnUltraTreeShowAlbum* OneAlbum(int songs) {
        // Only sizes and fills the browser; a test that reads positions has to lay it out
        // afterwards.
        SizeBrowser(525, 600);
        AddArtists(1, 1, songs);
        return browser->TopArtist()->GetAlbum(0);
    }
};

struct AlbumHeightCase {
    int songs;
    int height;
};

void PrintTo(const AlbumHeightCase& c, std::ostream* os) {
    *os << c.songs << " songs: " << c.height << " pixels";
}

class AlbumHeight : public CvnUltraTreeShowArtist, public testing::WithParamInterface<AlbumHeightCase> {};

} // namespace

// The cover (140 with its margins) sets the height until the caption box and
// the song rows (26 each, two songs a row) outgrow it.
TEST_P(AlbumHeight, IsTheCoverOrTheSongRowsWithBorders) {
    TCvnUltraTreeShowAlbum* album = OneAlbum(GetParam().songs);
    browser->Resize();
    EXPECT_EQ(album->Height(), GetParam().height);
    // Around the album the artist adds its caption of 50 and two spaces of 12, so the smallest
    // album of 164 makes an artist of 238.
    EXPECT_EQ(browser->TopArtist()->Height(), 50 + 12 + GetParam().height + 12);
}

// The counts sit on both sides of each change. Eight songs make four rows, 18 + 4 * 26 = 122,
// still below the cover's 140, and with 24 for the borders that gives 164. Nine make five rows,
// 148 + 24 = 172; ten fill the same rows, and eleven start a sixth for 198.
INSTANTIATE_TEST_SUITE_P(CvnUltraTreeShowArtist, AlbumHeight,
                         testing::Values(AlbumHeightCase{0, 164}, AlbumHeightCase{8, 164},
                                         AlbumHeightCase{9, 172}, AlbumHeightCase{10, 172},
                                         AlbumHeightCase{11, 198}),
                         [](const testing::TestParamInfo<AlbumHeightCase>& info) {
                             return std::to_string(info.param.songs) + "Songs";
                         });

TEST_F(CvnUltraTreeShowArtist, AlbumsStackUnderTheCaptionAndSongsFillTwoColumnsRightOfTheCover) {
    SizeBrowser(525, 600);
    AddArtists(2, 2, 3);
    browser->Resize();
    TCvnUltraTreeShowArtist* artist = browser->TopArtist();
    TCvnUltraTreeShowAlbum* first = artist->GetAlbum(0);
    // The album reaches from 12 to 513, hence the width of 501.
    EXPECT_EQ(first->GetBoundsRect(), QRect(AlbumLeft, 50, 501, 164));
    EXPECT_EQ(first->Picture().GetBoundsRect(), QRect(CoverAt, QSize(100, 100)));
    EXPECT_EQ(first->Title().BoundsRect(), QRect(InfoLeft, 50, 513 - InfoLeft, 18));
    EXPECT_EQ(first->SongColumnWidth(), ColumnWidth);
    EXPECT_EQ(first->GetSong(0)->GetBoundsRect(), QRect(InfoLeft, SongsTop, 0, 22))
        << "width waits for a paint";
    EXPECT_EQ(first->GetSong(1)->GetBoundsRect(), QRect(InfoLeft + ColumnWidth + 12, SongsTop, 0, 22));
    // Songs fill row by row, so the third goes back to the left column, 26 pixels further down.
    EXPECT_EQ(first->GetSong(2)->GetBoundsRect(), QRect(InfoLeft, SongsTop + 26, 0, 22));
    EXPECT_EQ(artist->GetAlbum(1)->Top(), 50 + 164);
    // Two albums of 164 with the caption and spaces make 402, where the next artist starts; the
    // whole list is twice that, 804.
    EXPECT_EQ(artist->Next()->Top(), 50 + 12 + 2 * 164 + 12);
    EXPECT_EQ(browser->TotalHeight(), 2 * (50 + 12 + 2 * 164 + 12));
}

TEST_F(CvnUltraTreeShowArtist, SongWidthFollowsItsNameUpToTheColumnLessTheGap) {
    TCvnUltraTreeShowAlbum* album = OneAlbum(2);
    album->GetSong(1)->SetSongName(std::string(100, 'x'));
    // Has to paint, since Resize alone leaves the song widths at 0.
    Relayout();
    // Six characters and 8 pixels of padding. The name of 100 characters is cut at 164 - 12 = 152
    // instead.
    EXPECT_EQ(album->GetSong(0)->Width(), 6 * CharWidth + 8);
    EXPECT_EQ(album->GetSong(1)->Width(), ColumnWidth - 12);
}

// A song hit before any paint must still be found: the hit measures it.
TEST_F(CvnUltraTreeShowArtist, SongsNotYetPaintedAreHit) {
    TCvnUltraTreeShowAlbum* album = OneAlbum(3);
    browser->Resize();
    // Song 1 starts at 184 + 164 + 12 = 360, so the point lies ten pixels inside it. Area tells
    // what the latest hit found and is therefore read straight after each one.
    EXPECT_EQ(browser->SongAtPoint({InfoLeft + ColumnWidth + 12 + 10, SongsTop + 5}), album->GetSong(1));
    EXPECT_EQ(browser->Area(), TCvnUltraTreeShowArea::mlaSong);
    // This point is still in the first column, but a song counts as hit only as far as its name
    // reaches.
    EXPECT_EQ(browser->SongAtPoint({InfoLeft + 60, SongsTop + 5}), nullptr) << "right of the name";
    EXPECT_EQ(browser->Area(), TCvnUltraTreeShowArea::mlaArtist);
}

namespace {

struct YearCase {
    int year;
    const char* text;
};

void PrintTo(const YearCase& c, std::ostream* os) {
    *os << c.year << " -> " << c.text;
}

class ReleaseDate : public CvnUltraTreeShowArtist, public testing::WithParamInterface<YearCase> {};

} // namespace

// The year 1900 stands for no date. 1901 is tested too, so that only that one year is taken as
// missing.
TEST_P(ReleaseDate, ShowsTheYearOrNoneFor1900) {
    TCvnUltraTreeShowAlbum* album = OneAlbum(0);
    album->SetPubYear(QDateTime(QDate(GetParam().year, 6, 1), QTime(0, 0)));
    EXPECT_EQ(album->ReleaseDateText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(CvnUltraTreeShowArtist, ReleaseDate,
                         testing::Values(YearCase{1900, "Release Date: <none>"},
                                         YearCase{1999, "Release Date: 1999"},
                                         YearCase{1901, "Release Date: 1901"}),
                         [](const testing::TestParamInfo<YearCase>& info) {
                             return "Year" + std::to_string(info.param.year);
                         });

TEST_F(CvnUltraTreeShowArtist, MissingCoverWithoutDefaultPicturesIsAGreyFrame) {
    OneAlbum(0);
    const QImage& image = Relayout();
    // The frame is one pixel wide: 0 and 99 are frame, 1 and 98 already the inside, and 100 lies
    // past the cover.
    EXPECT_EQ(PixelAt(image, CoverAt), TCvnUltraTreeShowAlbumPicture::FrameColor);
    EXPECT_EQ(PixelAt(image, CoverAt + QPoint(99, 99)), TCvnUltraTreeShowAlbumPicture::FrameColor);
    EXPECT_EQ(PixelAt(image, CoverAt + QPoint(1, 1)), TCvnUltraTreeShowAlbumPicture::EmptyColor);
    EXPECT_EQ(PixelAt(image, CoverAt + QPoint(98, 50)), TCvnUltraTreeShowAlbumPicture::EmptyColor);
    EXPECT_EQ(PixelAt(image, CoverAt + QPoint(100, 50)), ArtistBk) << "nothing beyond the cover";
}

// The default picture is chosen once and kept: repaints and relayouts show the same one.
TEST_F(CvnUltraTreeShowArtist, DefaultCoverIsChosenOnceAndKept) {
    // The numbers leave out 2 on purpose of the test: a gap must not keep the later picture from
    // being found. Both files are written before LoadImages gives the browser their folder.
    WriteSolidImage(ImageFolder() + "DefAlbum1.bmp", {100, 100}, 0xFFFF0000);
    WriteSolidImage(ImageFolder() + "DefAlbum3.bmp", {100, 100}, 0xFF00FF00);
    // Eight albums need 50 + 12 + 8 * 164 + 12 = 1386 pixels, so at this height every cover is in
    // view and can be sampled.
    SizeBrowser(525, 2000);
    LoadImages();
    AddArtists(1, 8, 0);
    // Seeded before the first paint, so each run draws the same covers; the two checks below rely
    // on this seed giving both pictures.
    browser->CoverRandom().seed(7);
    Relayout();
    std::vector<TColor32> first;
    // The centre of each cover is enough, as each default picture has a single colour.
    for (TCvnUltraTreeShowAlbum* album : browser->TopArtist()->Albums())
        first.push_back(PixelAt(browser->Buffer().Image(), album->Picture().ClientPos() + QPoint(50, 50)));
    EXPECT_NE(std::count(first.begin(), first.end(), 0xFFFF0000), 0) << "both pictures are chosen";
    EXPECT_NE(std::count(first.begin(), first.end(), 0xFF00FF00), 0) << "both pictures are chosen";

    // A cover drawn anew on each pass could match by chance once, hardly for eight albums three
    // times over.
    for (int pass = 0; pass < 3; ++pass) {
        Relayout();
        for (size_t i = 0; i < first.size(); ++i) {
            const TCvnUltraTreeShowAlbum* album = browser->TopArtist()->GetAlbum(static_cast<int>(i));
            EXPECT_EQ(PixelAt(browser->Buffer().Image(), album->Picture().ClientPos() + QPoint(50, 50)),
                      first[i])
                << "album " << i << " pass " << pass;
        }
    }
}

TEST_F(CvnUltraTreeShowArtist, CoverIsScaledToTheCoverSizeInsideItsBorderPicture) {
    // Ten pixels larger than the cover, so the border shows five on each side: from -5 to 104 seen
    // from the cover's corner, with the background from 105 on.
    WriteSolidImage(ImageFolder() + "AlbumBorder.bmp", {110, 110}, 0xFF0000FF);
    SizeBrowser(525, 600);
    LoadImages();
    TCvnUltraTreeShowAlbum* album = OneAlbum(0);
    // Smaller than the cover and not square: yellow in both corners shows that it is stretched to
    // the full 100 x 100 without keeping its proportions.
    album->SetCover(corvane_test::Solid(40, 30, QColor(255, 255, 0)).convertToFormat(QImage::Format_ARGB32));
    const QImage& image = Relayout();
    EXPECT_EQ(PixelAt(image, CoverAt), 0xFFFFFF00);
    EXPECT_EQ(PixelAt(image, CoverAt + QPoint(99, 99)), 0xFFFFFF00) << "scaled up to 100 x 100";
    EXPECT_EQ(PixelAt(image, CoverAt + QPoint(-5, -5)), 0xFF0000FF) << "the border, centred";
    EXPECT_EQ(PixelAt(image, CoverAt + QPoint(104, 104)), 0xFF0000FF);
    EXPECT_EQ(PixelAt(image, CoverAt + QPoint(105, 105)), ArtistBk);
}

TEST_F(CvnUltraTreeShowArtist, LongAlbumCaptionStopsShortOfThePlayButton) {
    constexpr TColor32 CaptionBk = 0xFF7F7F7F;
    constexpr TColor32 Blue = 0xFF0000FF;
    WriteSolidImage(ImageFolder() + "AlbumActBtn.bmp", {20, 10}, Blue);
    SizeBrowser(525, 600);
    LoadImages();
    TCvnUltraTreeShowAlbum* album = OneAlbum(0);
    // Far wider than the caption box, so only clipping can keep it away from the button.
    album->SetAlbumName(std::string(80, 'W'));
    const QImage& image = Relayout();
    const QRect box(album->Title().Left(), album->Title().Top(), album->Title().Width(),
                    album->Title().Height());
    // The button's place is given relative to the caption box, so the box's corner is added to get
    // image coordinates.
    const QRect button(box.left() + album->Title().ActBtnLeft(), box.top() + album->Title().ActBtnTop(), 20,
                       10);
    // Looks for ink along the middle row of the box first. Without this, a caption that is not
    // drawn at all would pass the check below.
    bool inkLeft = false;
    for (int x = box.left(); x < box.left() + 60; ++x)
        inkLeft = inkLeft || PixelAt(image, {x, box.center().y()}) != CaptionBk;
    EXPECT_TRUE(inkLeft) << "the caption shows";
    // From eight pixels left of the button to the end of the box, each pixel outside the button
    // must be plain background. ASSERT stops at the first wrong one instead of reporting hundreds.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = button.left() - 8; x <= box.right(); ++x) {
            if (button.contains(x, y))
                continue;
            ASSERT_EQ(PixelAt(image, {x, y}), CaptionBk) << "caption ink at " << x << "," << y;
        }
    }
    EXPECT_EQ(PixelAt(image, button.center()), Blue);
}

TEST_F(CvnUltraTreeShowArtist, ArtistListLinksUnlinksAndClearsOnlyItsMode) {
    SizeBrowser(525, 600);
    AddFolders(1, 2);
    TCvnUltraTreeShowDirectory* folder = browser->TopDir();
    browser->SetShowMode(TCvnUltraTreeShowMode::usmArtist);
    // Inserting after nullptr also works on an empty list, which gives b; a then goes in front and
    // becomes the top.
    TCvnUltraTreeShowArtist* b = browser->InsertArtistAfter(nullptr);
    TCvnUltraTreeShowArtist* a = browser->InsertArtistBefore(b);
    EXPECT_EQ(browser->TopArtist(), a);
    // Unlinking takes a out of the list but must not free it, since it is linked again two lines
    // below.
    browser->UnlinkArtist(a);
    EXPECT_EQ(browser->TopArtist(), b);
    browser->LinkArtistAfter(b, a);
    Relayout();
    // Now second, a starts where b ends.
    EXPECT_EQ(a->Top(), b->Height());
    EXPECT_EQ(browser->TopShowArtist(), b);

    // Clears the list of the current mode only; the folders were added before the switch and must
    // still hold their two files after switching back.
    browser->ClearNodes();
    EXPECT_EQ(browser->TopArtist(), nullptr);
    EXPECT_EQ(browser->TopDir(), folder) << "the folder list stays";
    browser->SetShowMode(TCvnUltraTreeShowMode::usmFolder);
    EXPECT_EQ(browser->TopDir()->Files().size(), 2U);
}

namespace {

// One way to remove nodes, together with the checks that hold only for it; what holds for all of
// them is checked in the test body.
struct RemovalCase {
    const char* name;
    // Removes nodes of the first artist, whose first album holds the selected songs.
    std::function<void(TCvnUltraTreeShow&, TCvnUltraTreeShowArtist&)> remove;
};

void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.name;
}

class ArtistRemoval : public CvnUltraTreeShowArtist, public testing::WithParamInterface<RemovalCase> {};

} // namespace

// Each removal of selected and pressed nodes leaves no reference to them: the
// paint afterwards reads the selection and the pressed nodes, under ASan.
TEST_P(ArtistRemoval, LeavesNoReferenceToAFreedNode) {
    SizeBrowser(525, 600);
    AddArtists(2, 2, 3);
    Relayout();
    TCvnUltraTreeShowArtist* artist = browser->TopArtist();
    TCvnUltraTreeShowAlbum* album = artist->GetAlbum(0);
    // Each call adds to the selection, so three songs are selected, and SelSong is the last one
    // set, song 0 of the first album. Two of the three belong to the artist that loses nodes.
    browser->SetSelSong(artist->Next()->GetAlbum(0)->GetSong(0)); // survives all but ClearNodes
    browser->SetSelSong(album->GetSong(2));
    browser->SetSelSong(album->GetSong(0));
    browser->SetSelArtist(artist);
    artist->SetSelAlbum(album);
    // The counts in the cases start from this 3, so the test stops here if the selection was not
    // built.
    ASSERT_EQ(browser->SelCount(), 3);

    GetParam().remove(*browser, *artist);
    // Painting before the new layout is the harder case: the positions still date from before the
    // removal, and a leftover pointer to a freed node would be read here.
    Painted(); // with the old geometry
    Relayout();

    // Holds for every case, as each of them removes song 0 of the first album.
    EXPECT_EQ(browser->SelSong(), nullptr);
    // The artist may be gone by now, so its pointer is only compared and never followed.
    for (int i = 0; i < browser->SelCount(); ++i)
        EXPECT_NE(static_cast<TCvnUltraTreeShowSong*>(browser->SelItem(i))->Album()->Artist(), artist);
}

INSTANTIATE_TEST_SUITE_P(CvnUltraTreeShowArtist, ArtistRemoval,
                         testing::Values(RemovalCase{"RemoveAlbum",
                                                     [](TCvnUltraTreeShow& b, TCvnUltraTreeShowArtist& a) {
                                                         // Takes two of the three selected songs along and
                                                         // leaves the one under the other artist.
                                                         a.RemoveAlbum(a.GetAlbum(0));
                                                         EXPECT_EQ(b.SelAlbum(), nullptr);
                                                         EXPECT_EQ(a.AlbumCount(), 1);
                                                         EXPECT_EQ(b.SelCount(), 1);
                                                     }},
                                         RemovalCase{"ClearAlbums",
                                                     [](TCvnUltraTreeShow& b, TCvnUltraTreeShowArtist& a) {
                                                         a.ClearAlbums();
                                                         EXPECT_EQ(b.SelAlbum(), nullptr);
                                                         // The artist itself is not removed and stays
                                                         // selected without its albums.
                                                         EXPECT_EQ(b.SelArtist(), &a);
                                                         EXPECT_EQ(b.SelCount(), 1);
                                                     }},
                                         RemovalCase{"RemoveSong",
                                                     [](TCvnUltraTreeShow& b, TCvnUltraTreeShowArtist& a) {
                                                         TCvnUltraTreeShowAlbum* album = a.GetAlbum(0);
                                                         album->RemoveSong(album->GetSong(0));
                                                         // Index 1 is the former song 2: removing song 0
                                                         // moved the rest up by one. Both selected songs are
                                                         // gone, and the unselected one is left.
                                                         album->RemoveSong(album->GetSong(1));
                                                         EXPECT_EQ(album->SongCount(), 1);
                                                         EXPECT_EQ(b.SelCount(), 1);
                                                     }},
                                         RemovalCase{"ClearSongs",
                                                     [](TCvnUltraTreeShow& b, TCvnUltraTreeShowArtist& a) {
                                                         a.GetAlbum(0)->ClearSongs();
                                                         // Losing its songs does not deselect the album.
                                                         EXPECT_EQ(b.SelAlbum(), a.GetAlbum(0));
                                                         EXPECT_EQ(b.SelCount(), 1);
                                                     }},
                                         RemovalCase{"DeleteArtist",
                                                     [](TCvnUltraTreeShow& b, TCvnUltraTreeShowArtist& a) {
                                                         b.DeleteArtist(&a);
                                                         EXPECT_EQ(b.SelArtist(), nullptr);
                                                         EXPECT_EQ(b.SelAlbum(), nullptr);
                                                         EXPECT_EQ(b.SelCount(), 1);
                                                     }},
                                         RemovalCase{"ClearNodes",
                                                     [](TCvnUltraTreeShow& b, TCvnUltraTreeShowArtist&) {
                                                         // The only direct removal that also reaches the
                                                         // other artist, so the selection drops to 0.
                                                         b.ClearNodes();
                                                         EXPECT_EQ(b.SelArtist(), nullptr);
                                                         EXPECT_EQ(b.SelCount(), 0);
                                                     }},
                                         // Setting the list aside clears the chosen albums it
                                         // knows of: a freed artist must not be among them.
                                         RemovalCase{"DeleteArtistThenKeepNodes",
                                                     [](TCvnUltraTreeShow& b, TCvnUltraTreeShowArtist& a) {
                                                         // Fetched before the deletion, because afterwards a
                                                         // can no longer be asked for its neighbour.
                                                         TCvnUltraTreeShowArtist* other = a.Next();
                                                         other->SetSelAlbum(other->GetAlbum(1));
                                                         b.DeleteArtist(&a);
                                                         b.KeepNodes();
                                                         // The nodes come back without their selection:
                                                         // neither the chosen album nor the selected song of
                                                         // the remaining artist survives being set aside.
                                                         ASSERT_TRUE(b.RestoreKeptNodes());
                                                         EXPECT_EQ(b.TopArtist(), other);
                                                         EXPECT_EQ(other->SelAlbum(), nullptr);
                                                         EXPECT_EQ(b.SelCount(), 0);
                                                     }}),
                         [](const testing::TestParamInfo<RemovalCase>& info) { return info.param.name; });
