/*
 * Checks what a single entry of the playlist control shows, first as text and then as pixels. The
 * caption cases set the ids of an entry and the display type, answer the name events and compare
 * the result of RefreshCaption. The painting tests bring entries into a state such as playing, hot
 * or dragged, paint the list into its buffer and read colours or count dark pixels at places
 * worked out from the layout.
 */
#include "ui/nowplaying/CvnUltraPlaylistItem.h"

#include "ui/support/MouseEvents.h"
#include "ui/support/PlaylistFixture.h"
#include "ui/support/SkinFixtures.h"
#include "support/TestEnvironment.h"

#include <ostream>

using namespace ui_test;

namespace {

using Mode = TCvnUltraPlaylistShowMode;
using Display = TCvnSongDisplayType;

struct CaptionCase {
    const char* name;
    Display display;
    int32_t fileId;
    int32_t songId;
    int32_t fileSongId; // what OnGetFileSongId answers
    const char* caption;
};

// googletest finds this by argument lookup to describe a case in its messages, so it has to stay
// in the namespace of CaptionCase.
void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << c.name << ": display " << int(c.display) << ", file " << c.fileId << ", song " << c.songId
        << ", file's song " << c.fileSongId << " -> \"" << c.caption << "\"";
}

class Caption : public PlaylistTest, public testing::WithParamInterface<CaptionCase> {};

// The entry's own song wins over the one looked up for its file; ids of 0 and below count as none.
// With file 7, song 0 and 9 as the file's song, automatic detection keeps to "file 7", while the
// song name display looks the song up and gives "song 9". If the lookup answers 0 as well, the
// file name is used. Without a valid file id the caption is empty, even if there is a song.
const CaptionCase CaptionCases[] = {
    {"AutoDetectIdentifiedSong", Display::sdtAutoDetect, 7, 3, 9, "song 3"},
    {"AutoDetectUnidentifiedSong", Display::sdtAutoDetect, 7, 0, 9, "file 7"},
    {"SongNameIdentifiedSong", Display::sdtSongName, 7, 3, 9, "song 3"},
    {"SongNameLooksUpTheFilesSong", Display::sdtSongName, 7, 0, 9, "song 9"},
    {"SongNameFallsBackToTheFile", Display::sdtSongName, 7, -1, 0, "file 7"},
    {"FileNameEvenWithASong", Display::sdtFileName, 7, 3, 9, "file 7"},
    {"NoFile", Display::sdtAutoDetect, 0, 3, 9, ""},
    {"NegativeFile", Display::sdtFileName, -2, 3, 9, ""},
};

} // namespace

TEST_P(Caption, ComesFromTheEventsByDisplayType) {
    const CaptionCase& c = GetParam();
    TCvnUltraPlaylistItem* item = list.AddItem();
    item->SetFileId(c.fileId);
    item->SetSongId(c.songId);
    list.SetSongDisplayType(c.display);
    list.OnGetSongName = [item](const TCvnUltraPlaylistItem* sender, int32_t songId) {
        EXPECT_EQ(sender, item);
        return "song " + std::to_string(songId);
    };
    list.OnGetFileName = [item](const TCvnUltraPlaylistItem* sender, int32_t fileId) {
        EXPECT_EQ(sender, item);
        return "file " + std::to_string(fileId);
    };
    // The checks in these handlers run only in the cases that call them; the caption compared
    // below shows which one answered.
    list.OnGetFileSongId = [item, &c](const TCvnUltraPlaylistItem* sender, int32_t fileId) {
        EXPECT_EQ(sender, item);
        EXPECT_EQ(fileId, c.fileId);
        return c.fileSongId;
    };
    item->RefreshCaption();
    EXPECT_EQ(item->Caption(), c.caption);

    // The caption must be worked out afresh: the text from the first half may not survive once
    // nobody answers.
    list.OnGetSongName = nullptr;
    list.OnGetFileName = nullptr;
    list.OnGetFileSongId = nullptr;
    item->RefreshCaption();
    EXPECT_EQ(item->Caption(), "") << "without handlers";
}

INSTANTIATE_TEST_SUITE_P(CvnUltraPlaylistItem, Caption, testing::ValuesIn(CaptionCases),
                         [](const testing::TestParamInfo<CaptionCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

constexpr TColor32 ListBackground = 0xFFEFEBEF;
constexpr TColor32 HotText = 0xFFBFBFBF;
constexpr TColor32 PlayedText = 0xFF8F8FEF;
constexpr TColor32 GridGreen = 0xFF007F00;
constexpr TColor32 Red = 0xFFFF0000;
constexpr TColor32 Blue = 0xFF0000FF;

// Pixels darker than the list's pale colours: text.
int InkIn(const QImage& picture, const QRect& area) {
    // Right and bottom of a QRect are inclusive, hence the <= in both loops. The background of a
    // playing entry has a grey value of 158, under the limit of 170, so it would be counted as
    // text; measure entries in their normal state.
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += qGray(picture.pixel(x, y)) < 170 ? 1 : 0;
    return ink;
}

class CvnUltraPlaylistItem : public PlaylistTest {
protected:
    // The reference looks into the list's own buffer, so take it after the last change to the list
    // and do not rely on it past the next paint.
    const QImage& Painted() {
        list.PaintNow();
        return list.Buffer().Image();
    }
    TColor32 PaintedAt(QPoint p) { return PixelAt(Painted(), p); }

    // Red normal and blue active grid pictures, the size of a button.
    void LoadGridPictures() {
        const std::string folder = corvane_test::MakeTempFolder();
        WriteSolidImage(folder + "PlaylistItemBtn.bmp", QSize(34, 20), Red);
        WriteSolidImage(folder + "PlaylistItemBtnActive.bmp", QSize(34, 20), Blue);
        // The path has to be set first, because loading reads the pictures from there.
        list.SetImagePath(folder);
        list.LoadItemImages();
    }
};

} // namespace

TEST_F(CvnUltraPlaylistItem, TextEntriesShowTheirStateAndHotWinsOverPlayed) {
    AddEntries(4);
    list.SetPlayIndex(1);
    Move(list, Bounds(2).center());
    // The top line of an entry is its background: the text starts one pixel in.
    EXPECT_EQ(PaintedAt({150, Bounds(0).top()}), ListBackground);
    EXPECT_EQ(PaintedAt({150, Bounds(1).top()}), PlayedText);
    EXPECT_EQ(PaintedAt({150, Bounds(2).top()}), HotText);

    // Entry 1 is now playing and hot at once, and the hot colour shows. Entry 2 falls back to the
    // background once the pointer has left it.
    Move(list, Bounds(1).center());
    EXPECT_EQ(PaintedAt({150, Bounds(1).top()}), HotText);
    EXPECT_EQ(PaintedAt({150, Bounds(2).top()}), ListBackground);
}

TEST_F(CvnUltraPlaylistItem, TheCaptionGivesWayToTheLengthOnTheRight) {
    RecordingMeasurer measurer;
    list.SetTextMeasurer(measurer);
    list.OnGetFileName = [](const TCvnUltraPlaylistItem*, int32_t) { return std::string(80, 'W'); };
    AddEntries(1);
    // 61000 ms is 61 seconds, shown as "01:01". The 80 letters of the caption are far too wide for
    // the entry, so it has to be cut.
    list.GetItem(0)->SetSongLength(61000);
    list.GetItem(0)->RefreshCaption();
    // Inside the entry (3..284), "01:01" measures 30: it starts at 253 and the
    // caption ends at 245.
    const QImage& picture = Painted();
    const int top = Bounds(0).top() + 1;
    const int bottom = Bounds(0).bottom() - 1;
    EXPECT_GT(InkIn(picture, QRect(QPoint(3, top), QPoint(244, bottom))), 100);
    // The eight pixels between caption and length stay empty.
    EXPECT_EQ(InkIn(picture, QRect(QPoint(245, top), QPoint(252, bottom))), 0);
    EXPECT_GT(InkIn(picture, QRect(QPoint(253, top), QPoint(284, bottom))), 10);
    EXPECT_EQ(InkIn(picture, QRect(QPoint(285, 0), QPoint(289, 67))), 0) << "right border";
    // Says that the length was measured at all, not how often: the map holds one element per text.
    EXPECT_EQ(measurer.sizes.count("01:01"), 1U);
}

TEST_F(CvnUltraPlaylistItem, GridButtonsFillWithTheirColourOrTakeTheStatePicture) {
    AddEntries(4);
    list.SetShowMode(Mode::plsmButtonList);
    const QPoint corner = Bounds(0).topLeft();
    EXPECT_EQ(PaintedAt(corner), GridGreen);
    EXPECT_GT(InkIn(Painted(), Bounds(0)), 0) << "the label";
    // The first button covers x 2 to 35 and the next begins at 39, so x 37 lies between them.
    EXPECT_EQ(PaintedAt(Bounds(0).topRight() + QPoint(2, 0)), ListBackground) << "gap between buttons";

    LoadGridPictures();
    list.SetPlayIndex(1);
    Move(list, Bounds(2).center());
    // Playing entry 1 and hot entry 2 both take the active picture; the others keep the normal
    // one.
    EXPECT_EQ(PaintedAt(Bounds(0).topLeft()), Red);
    EXPECT_EQ(PaintedAt(Bounds(1).topLeft()), Blue);
    EXPECT_EQ(PaintedAt(Bounds(2).topLeft()), Blue);
    EXPECT_EQ(PaintedAt(Bounds(3).topLeft()), Red);
}

TEST_F(CvnUltraPlaylistItem, GridLabelsTakeOnePointMoreForOneDigitAndOneLessForThree) {
    RecordingMeasurer measurer;
    list.SetTextMeasurer(measurer);
    AddEntries(150);
    list.SetShowMode(Mode::plsmButtonList);
    for (const int index : {4, 49, 149}) {
        // The grid shows 24 buttons at a time. Setting the play index scrolls the wanted one into
        // view, so that its label is painted and its font size recorded.
        list.SetPlayIndex(index);
        list.PaintNow();
    }
    EXPECT_EQ(measurer.sizes["5"], 9);
    EXPECT_EQ(measurer.sizes["50"], 8);
    EXPECT_EQ(measurer.sizes["150"], 7);
}

TEST_F(CvnUltraPlaylistItem, ADraggedEntryFloatsHalfSeeThroughUnderThePointer) {
    AddEntries(4);
    // D grabbed 8 pixels below its top and held 8 pixels below row B's top.
    Press(list, {100, 58});
    Move(list, {100, 26}, Qt::LeftButton);
    const TColor32 blend = PaintedAt({150, 18});
    EXPECT_PRED3(ColorsNear, blend, 0xFFD8D6D8u, 2) << std::hex << blend;
    EXPECT_EQ(PaintedAt({150, 17}), ListBackground) << "row A";
    Release(list, {100, 26});

    LoadGridPictures();
    list.SetShowMode(Mode::plsmButtonList);
    // Button 0 held over the empty third row: red at alpha 140 over the background.
    Press(list, {10, 10});
    Move(list, {200, 58}, Qt::LeftButton);
    // The button was grabbed 8 pixels inside its corner, so it floats with its corner at (192,
    // 50); two pixels further in is clear of the edge. Green of the expected colour is what shines
    // through: 235 * (255 - 140) / 255 is about 106, close to 0x69.
    const TColor32 faded = PaintedAt({200 - 8 + 2, 58 - 8 + 2});
    EXPECT_PRED3(ColorsNear, faded, 0xFFF6696Bu, 3) << std::hex << faded;
}

TEST_F(CvnUltraPlaylistItem, BackgroundPictureIsCentredBehindTheEntries) {
    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor::fromRgba(Blue));
    list.BackgroundImage() = picture;
    // (290 - 10) / 2 = 140 across, (68 - 10) / 2 = 29 down.
    EXPECT_EQ(PaintedAt({140, 29}), Blue);
    EXPECT_EQ(PaintedAt({149, 38}), Blue);
    EXPECT_EQ(PaintedAt({139, 29}), ListBackground);
    EXPECT_EQ(PaintedAt({150, 38}), ListBackground);

    AddEntries(4);
    // Entry C covers y 34 to 49 and the picture y 29 to 38, so this pixel belongs to both.
    EXPECT_EQ(PaintedAt({140, 34}), ListBackground) << "entry C paints over it";
}
