// The main window's skins: every picture is read from the image folder and is
// optional; a missing one leaves the built-in look.

#include "ui/widgets/CvnBitmapButton.h"
#include "ui/widgets/CvnSkinPanel.h"
#include "ui/browser/QtLibraryTree.h"
#include "ui/widgets/SkinImage.h"
#include "ui/widgets/epBMPSlider.h"
#include "ui/widgets/epMorphButton.h"
#include "ui/mainwindow/fmCorvaneJukebox.h"
#include "ui/songsmanager/CvnSongsManager.h"

#include <QPixmap>

#include <utility>

namespace {

using MorphField = TepMorphButton* TfmCorvaneJukebox::*;
using BitmapField = TCvnBitmapButton* TfmCorvaneJukebox::*;

// Up, down and hot pictures of a morph button of base name N: N.bmp, NDown.bmp, NActive.bmp.
void LoadMorphGlyphs(TepMorphButton* button, const std::string& folder, const std::string& name) {
    if (QImage up = ui::LoadSkinImage(folder, name + ".bmp"); !up.isNull())
        button->SetUpGlyph(up);
    if (QImage down = ui::LoadSkinImage(folder, name + "Down.bmp"); !down.isNull())
        button->SetDownGlyph(down);
    if (QImage active = ui::LoadSkinImage(folder, name + "Active.bmp"); !active.isNull())
        button->SetActiveGlyph(active);
    // One repaint is requested after all three pictures, whichever of them were found.
    button->update();
}

// An empty downFile means that the button has no picture of its own for the pressed state; the
// small playlist buttons use this.
void LoadBitmapPictures(TCvnBitmapButton* button, const std::string& folder, const std::string& upFile,
                        const std::string& downFile) {
    if (QImage up = ui::LoadSkinImage(folder, upFile); !up.isNull())
        button->SetUpPicture(up);
    if (downFile.empty())
        return;
    if (QImage down = ui::LoadSkinImage(folder, downFile); !down.isNull())
        button->SetDownPicture(down);
}

// Ruler and thumb are independent, so a skin may replace just one of them.
void LoadSliderPictures(TepBMPSlider* slider, const std::string& folder, const std::string& ruler,
                        const std::string& thumb) {
    if (QImage picture = ui::LoadSkinImage(folder, ruler); !picture.isNull())
        slider->SetImage(TepBMPSlider::ImageHRuler, picture);
    if (QImage picture = ui::LoadSkinImage(folder, thumb); !picture.isNull())
        slider->SetImage(TepBMPSlider::ImageHThumb, picture);
}

} // namespace

// Replaces the icon list of the library tree, then has the fixed top nodes take their pictures
// from it.
void TfmCorvaneJukebox::LoadTreeImages() {
    std::vector<QIcon> images;
    // A picture that is null still adds an empty icon. Tree nodes refer to icons by position, so
    // skipping one would shift all that follow.
    for (const QImage& picture : FSongsManager->LoadTreeImages())
        images.emplace_back(QPixmap::fromImage(picture));
    FLibTree->SetImageList(std::move(images));
    // Each node is given its own indices again, after the new list is in place. A node that does
    // not exist is passed over.
    for (TTreeNode* node : {MyArtistsNode, MyFoldersNode, MyHabitsNode, MyFavoriteSongsNode,
                            RecentlyPlayedNode, TopHitsSongsNode, TopHitsArtistsNode, PlaylistsNode})
        if (node != nullptr)
            FLibTree->SetImages(node, node->ImageIndex(), node->SelectedIndex());
}

// Needs the buttons, panels and sliders to exist, as they are used without a null check. A picture
// that is not found changes nothing, so the order of the blocks does not matter to the result.
void TfmCorvaneJukebox::LoadSkins() {
    LoadTreeImages();

    if (QImage ground = ui::LoadSkinImage(FImagePath, "ToolbarBackground.bmp"); !ground.isNull())
        pnlToolbar->SetBackground(ground);
    // Pairs a button field with the base name of its pictures. "ToolbarImport" stands for
    // ToolbarImport.bmp, ToolbarImportDown.bmp and ToolbarImportActive.bmp.
    const std::pair<MorphField, const char*> toolbar[] = {
        {&TfmCorvaneJukebox::btnImportFiles, "ToolbarImport"},
        {&TfmCorvaneJukebox::btnRescan, "ToolbarScan"},
        {&TfmCorvaneJukebox::btnPlayNow, "ToolbarPlayNow"},
        {&TfmCorvaneJukebox::btnSaveList, "ToolbarAddList"},
        {&TfmCorvaneJukebox::btnExportToHtml, "ToolbarHtml"},
        {&TfmCorvaneJukebox::btnSetup, "ToolbarSetup"},
        {&TfmCorvaneJukebox::btnHelp, "ToolbarHelp"},
    };
    for (const auto& [field, name] : toolbar)
        LoadMorphGlyphs(this->*field, FImagePath, name);

    // These buttons have an up and a down picture but no hot one: "TabArtist" gives TabArtist.bmp
    // and TabArtistDown.bmp. The names are std::string here because the loop joins them with a
    // literal, which two plain char pointers would not allow.
    const std::pair<BitmapField, std::string> tabs[] = {
        {&TfmCorvaneJukebox::btnGotoArtist, "TabArtist"},
        {&TfmCorvaneJukebox::btnGotoFolder, "TabFolder"},
        {&TfmCorvaneJukebox::btnGotoMyHabits, "TabFav"},
        {&TfmCorvaneJukebox::btnGotoPlaylists, "TabPlaylist"},
        {&TfmCorvaneJukebox::btnPlayRepeated, "BarRepeat"},
        {&TfmCorvaneJukebox::btnPlayShuffled, "BarRandom"},
    };
    for (const auto& [field, name] : tabs)
        LoadBitmapPictures(this->*field, FImagePath, name + ".bmp", name + "Down.bmp");

    // One picture, read once, serves as the ground of both panels.
    if (QImage ground = ui::LoadSkinImage(FImagePath, "PlayPanelBackground.bmp"); !ground.isNull()) {
        pnlPlayPanel->SetBackground(ground);
        pnlPlayer->SetBackground(ground);
    }
    // Follows the naming of the toolbar table. The base names must match the files exactly: the
    // previous button uses BarPre, not BarPrev.
    const std::pair<MorphField, const char*> player[] = {
        {&TfmCorvaneJukebox::btnPLPlay, "BarPlay"}, {&TfmCorvaneJukebox::btnPLPause, "BarPause"},
        {&TfmCorvaneJukebox::btnPLStop, "BarStop"}, {&TfmCorvaneJukebox::btnPLPrev, "BarPre"},
        {&TfmCorvaneJukebox::btnPLNext, "BarNext"}, {&TfmCorvaneJukebox::btnSoundSwitch, "BarSound"},
    };
    for (const auto& [field, name] : player)
        LoadMorphGlyphs(this->*field, FImagePath, name);
    LoadSliderPictures(tkbarSeekSong, FImagePath, "SeekRuler.bmp", "SeekThumb.bmp");
    LoadSliderPictures(tkbarVolume, FImagePath, "VolumeRuler.bmp", "VolumeThumb.bmp");

    // Unlike the tables above, this one holds complete file names with their extension, and there
    // is one picture for each button.
    const std::pair<BitmapField, const char*> mini[] = {
        {&TfmCorvaneJukebox::btnPLPageUp, "Playlist_PageUpSmallButton.bmp"},
        {&TfmCorvaneJukebox::btnPLPageDown, "Playlist_PageDownSmallButton.bmp"},
        {&TfmCorvaneJukebox::btnPLClear, "Playlist_ClearSmallButton.bmp"},
        {&TfmCorvaneJukebox::btnShowPlayPanel, "HidePlayPanel.bmp"},
        {&TfmCorvaneJukebox::btnSmallPrev, "Playlist_PrevSmallButton.bmp"},
        {&TfmCorvaneJukebox::btnSmallPlay, "Playlist_PlaySmallButton.bmp"},
        {&TfmCorvaneJukebox::btnSmallPause, "Playlist_PauseSmallButton.bmp"},
        {&TfmCorvaneJukebox::btnSmallStop, "Playlist_StopSmallButton.bmp"},
        {&TfmCorvaneJukebox::btnSmallNext, "Playlist_NextSmallButton.bmp"},
        {&TfmCorvaneJukebox::btnSetPLButtonMode, "Playlist_ShowButton.bmp"},
        {&TfmCorvaneJukebox::btnSetPLTextMode, "Playlist_ShowText.bmp"},
    };
    // The empty braces become an empty downFile, so LoadBitmapPictures stops after the up picture.
    for (const auto& [field, file] : mini)
        LoadBitmapPictures(this->*field, FImagePath, file, {});
}
