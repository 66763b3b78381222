// The default skin that the build draws into the program folder's Images/.

#include "platform/ImageFile.h"
#include "ui/BMPUtils.h"
#include "ui/epBMPSlider.h"
#include "ui/epMorphButton.h"

#include "UiTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace corvane_test;

namespace {

// CORVANE_PROGRAM_DIR must be set when the tests run; the skin is read from Images/ below it.
std::string SkinFolder() {
    return std::string(std::getenv("CORVANE_PROGRAM_DIR")) + "/Images/";
}

QImage SkinImage(const std::string& name) {
    return platform::ReadImageFile(SkinFolder() + name);
}

// One picture that must exist: its name relative to Images/ and its exact size in pixels.
struct SkinFile {
    std::string name;
    QSize size;
};

// Builds the table of required pictures. A picture added to the skin is checked for presence and
// size once it has an entry here.
std::vector<SkinFile> ExpectedFiles() {
    std::vector<SkinFile> files;
    // Adds pictures that share one size, under the names as given.
    const auto add = [&](std::initializer_list<const char*> names, QSize size) {
        for (const char* name : names)
            files.push_back({name, size});
    };
    // Adds one file for each pair of base and suffix. The seven toolbar bases with three suffixes
    // give 21 files, such as ToolbarImport.bmp, ToolbarImportDown.bmp and ToolbarImportActive.bmp.
    const auto withStates = [&](std::initializer_list<const char*> bases, QSize size,
                                std::initializer_list<const char*> suffixes) {
        for (const char* base : bases)
            for (const char* suffix : suffixes)
                files.push_back({std::string(base) + suffix, size});
    };
    // The width has to hold the cells tested below: cell 25 starts at 6 + 29 * 25 = 731 and the
    // gap pixel after it is at 758, inside the 762.
    add({"LetterButtons.bmp", "LetterButtonsDown.bmp", "LetterButtonsActive.bmp"}, {762, 27});
    withStates({"ToolbarImport", "ToolbarScan", "ToolbarPlayNow", "ToolbarAddList", "ToolbarHtml",
                "ToolbarSetup", "ToolbarHelp"},
               {48, 48}, {".bmp", "Down.bmp", "Active.bmp"});
    withStates({"BarPlay", "BarPause", "BarStop", "BarPre", "BarNext", "BarSound"}, {40, 40},
               {".bmp", "Down.bmp", "Active.bmp"});
    // These have a normal and a pressed picture but no Active one, so listing that suffix would
    // demand files that the skin need not have.
    withStates({"TabArtist", "TabFolder", "TabFav", "TabPlaylist"}, {27, 27}, {".bmp", "Down.bmp"});
    withStates({"BarRepeat", "BarRandom"}, {28, 22}, {".bmp", "Down.bmp"});
    add({"Playlist_PageUpSmallButton.bmp", "Playlist_PageDownSmallButton.bmp",
         "Playlist_ClearSmallButton.bmp", "HidePlayPanel.bmp", "ShowPlayPanel.bmp",
         "Playlist_PrevSmallButton.bmp", "Playlist_PlaySmallButton.bmp", "Playlist_PauseSmallButton.bmp",
         "Playlist_StopSmallButton.bmp", "Playlist_NextSmallButton.bmp", "Playlist_ShowButton.bmp",
         "Playlist_ShowText.bmp"},
        {18, 18});
    add({"ToolbarBackground.bmp"}, {1600, 54});
    add({"PlayPanelBackground.bmp"}, {1600, 88});
    add({"SeekRuler.bmp"}, {16, 12});
    add({"SeekThumb.bmp"}, {14, 14});
    add({"VolumeRuler.bmp"}, {16, 10});
    add({"VolumeThumb.bmp"}, {12, 12});
    add({"FileFlag.bmp", "MP3Flag.bmp", "RMFlag.bmp", "WMAFlag.bmp", "FlashFlag.bmp", "ArtistFlag.bmp",
         "SongFlag.bmp", "OggFlag.bmp"},
        {28, 16});
    add({"KazaaShareFolder.bmp"}, {32, 32});
    add({"DirActBtn.bmp"}, {64, 24});
    add({"AlbumActBtn.bmp"}, {52, 16});
    add({"DefAlbum1.bmp", "DefAlbum2.bmp"}, {100, 100});
    add({"AlbumBorder.bmp"}, {110, 110});
    add({"NowPlaying.bmp"}, {180, 60});
    add({"PlaylistItemBtn.bmp", "PlaylistItemBtnActive.bmp"}, {34, 20});
    add({"tree_Artist.bmp", "tree_Folder.bmp", "tree_Fav.bmp", "tree_Played.bmp", "tree_TopPlayed.bmp",
         "tree_TopArtist.bmp", "tree_Playlist.bmp", "tree_Folder_on.bmp", "tree_Artist_on.bmp",
         "tree_Playlist_on.bmp", "tree_Fav_on.bmp", "tree_Played_on.bmp", "tree_TopPlayed_on.bmp",
         "tree_TopArtist_on.bmp", "tree_MyFavorite.bmp", "tree_MyFavoriteOn.bmp"},
        {16, 16});
    // The arrows mark their states with an underscore and have no plain ".bmp" file:
    // PrevArrow_Up.bmp is the normal picture's name here.
    withStates({"PrevArrow", "NextArrow"}, {16, 16}, {"_Up.bmp", "_Down.bmp", "_Active.bmp", "_Disable.bmp"});
    add({"VertThumb.bmp"}, {16, 40});
    add({"Splash.bmp"}, {476, 296});
    add({"About.bmp"}, {124, 260});
    add({"Tips.bmp"}, {420, 260});
    return files;
}

TEST(DefaultSkin, EveryPictureTheWindowsLoadExistsDecodesAndHasItsSize) {
    for (const SkinFile& file : ExpectedFiles()) {
        const QImage image = SkinImage(file.name);
        // A missing or undecodable picture ends the test, as its size would mean nothing. A wrong
        // size is only noted, so one run can report several of them.
        ASSERT_FALSE(image.isNull()) << file.name;
        EXPECT_EQ(image.size(), file.size) << file.name;
    }
}

TEST(DefaultSkin, LetterCellsSitWhereTheLetterBarLooksForThem) {
    const QImage normal = SkinImage("LetterButtons.bmp");
    const QImage down = SkinImage("LetterButtonsDown.bmp");
    // The first, a middle and the last cell are enough to catch a wrong step: one pixel too many
    // per cell would shift cell 25 by 25 pixels.
    for (int i : {0, 12, 25}) {
        // Cells start at 6 and repeat every 29 pixels, so cell 12 starts at 354 and is probed at
        // 366.
        const int middle = 6 + 29 * i + 12;
        EXPECT_NE(normal.pixel(middle, 3), down.pixel(middle, 3)) << "cell " << i << " differs when pressed";
        // Offset 27 is in the gap, at 381 for cell 12. It must look the same in both strips, so
        // that pressing a letter changes its cell and not the space beside it.
        EXPECT_EQ(normal.pixel(6 + 29 * i + 27, 13), down.pixel(6 + 29 * i + 27, 13))
            << "gap after cell " << i;
    }
}

// The bar is as wide as the window and the strip is not: whatever the strip
// draws at its edges must match the bar's own ground, or it ends mid-window.
TEST(DefaultSkin, LetterStripEdgesMatchTheLetterBarGround) {
    const QImage normal = SkinImage("LetterButtons.bmp");
    const QRgb ground = 0xFFFFFFFF; // the letter bar clears to white
    const int right = normal.width() - 1;
    const int bottom = normal.height() - 1;
    // The points are the top left, the right edge, the bottom right, the left margin before the
    // first cell, and the gap after cell 4 at x = 149.
    for (const QPoint p : {QPoint(0, 0), QPoint(right, 13), QPoint(right, bottom), QPoint(3, bottom),
                           QPoint(6 + 29 * 4 + 27, bottom)})
        EXPECT_EQ(Rgb(normal.pixel(p)), Rgb(ground)) << "at " << p.x() << "," << p.y();
}

TEST(DefaultSkin, SeekPicturesKeyOutTheirBackground) {
    const QImage ruler = SkinImage("SeekRuler.bmp");
    const QImage thumb = SkinImage("SeekThumb.bmp");
    // The bottom left pixel serves as the key colour. Ruler and thumb must share it, as the play
    // panel test below searches for one key colour to cover both.
    EXPECT_EQ(Rgb(BottomLeftColor(ruler)), Rgb(BottomLeftColor(thumb)));
    // Were the groove in the key colour, it would vanish together with the background.
    EXPECT_NE(Rgb(ruler.pixel(5, 5)), Rgb(BottomLeftColor(ruler))) << "the groove shows";
    EXPECT_NE(Rgb(thumb.pixel(7, 7)), Rgb(thumb.pixel(0, thumb.height() - 2))) << "the knob's middle is kept";
}

TEST(DefaultSkin, SeekBarAndPlayButtonLookFinishedOnThePlayPanel) {
    QWidget panel;
    panel.resize(320, 60);
    panel.setAutoFillBackground(true);
    QPalette palette;
    // The panel is filled flat with one pixel of the real background picture, so the controls are
    // judged against the colour they meet there.
    const QRgb ground = SkinImage("PlayPanelBackground.bmp").pixel(10, 40);
    palette.setColor(QPalette::Window, QColor(ground));
    panel.setPalette(palette);
    // The panel owns both controls as their Qt parent and deletes them when it goes out of scope.
    auto* play = new TepMorphButton(&panel);
    play->setGeometry(8, 10, 40, 40);
    play->SetUpGlyph(SkinImage("BarPlay.bmp"));
    play->SetActiveGlyph(SkinImage("BarPlayActive.bmp"));
    play->SetDownGlyph(SkinImage("BarPlayDown.bmp"));
    auto* seek = new TepBMPSlider(&panel);
    seek->setGeometry(60, 16, 250, 28);
    seek->SetTransparent(true);
    seek->SetOptions(SliderOpt(TSliderOption::soSmooth));
    seek->SetEdgeSize(0);
    // With one state the whole 14 pixel wide picture is the thumb; a higher number would cut it
    // into narrower cells.
    seek->SetNumThumbStates(1);
    seek->SetThumbTransparent(true);
    seek->SetImage(TepBMPSlider::ImageHRuler, SkinImage("SeekRuler.bmp"));
    seek->SetImage(TepBMPSlider::ImageHThumb, SkinImage("SeekThumb.bmp"));
    seek->SetValue(40);
    const QImage shot = Screenshot(panel);
    // Setting this variable keeps a copy of the picture for viewing; the checks do not depend on
    // it.
    if (const char* keep = std::getenv("CORVANE_KEEP_SCREENSHOTS"))
        shot.save(QString::fromLocal8Bit(keep) + "/play-panel.png");
    const QRgb key = BottomLeftColor(SkinImage("SeekRuler.bmp"));
    // Scans the whole panel, as the key colour could leak from the ruler, the thumb or their
    // edges. ASSERT stops at the first hit instead of reporting up to 320 * 60 pixels.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ASSERT_NE(Rgb(shot.pixel(x, y)), Rgb(key)) << "key colour showing at " << x << "," << y;
    // (2, 2) is outside both controls, while (28, 30) is the centre of the button, which starts at
    // (8, 10) and is 40 pixels square.
    EXPECT_EQ(Rgb(shot.pixel(2, 2)), Rgb(ground));
    EXPECT_NE(Rgb(shot.pixel(28, 30)), Rgb(ground)) << "the play glyph";
}

} // namespace
