/*
 * Loads the browser's skin images from one folder and picks the flag image for a node.
 * SetImageWorkPath hands the folder to the folder, artist and common groups, which each fill their
 * own images. A song's flag is found in two steps: ItemTypeOfSongType reduces the song type to an
 * item type, and FlagBitmapOfItemType maps that to an image held by one of the groups.
 */
#include "ui/CvnUltraTreeShowResource.h"

#include "ui/SkinImage.h"

namespace {

constexpr int DefaultAlbumCount = 5;

} // namespace

void TCvnUltraTreeShowShareFolderResource::Load(const std::string& imageFolder) {
    ui::ReloadSkinImage(FKazaa, imageFolder, "KazaaShareFolder.bmp");
}

void TCvnUltraTreeShowFolderResource::Load(const std::string& imageFolder) {
    ui::ReloadSkinImage(FFileFlag, imageFolder, "FileFlag.bmp");
    FShareFolder.Load(imageFolder);
}

void TCvnUltraTreeShowCommonResource::Load(const std::string& imageFolder) {
    ui::ReloadSkinImage(FDirActBtn, imageFolder, "DirActBtn.bmp");
    ui::ReloadSkinImage(FAlbumActBtn, imageFolder, "AlbumActBtn.bmp");
    ui::ReloadSkinImage(FMP3Flag, imageFolder, "MP3Flag.bmp");
    ui::ReloadSkinImage(FRMFlag, imageFolder, "RMFlag.bmp");
    ui::ReloadSkinImage(FWMAFlag, imageFolder, "WMAFlag.bmp");
    ui::ReloadSkinImage(FFlashFlag, imageFolder, "FlashFlag.bmp");
    ui::ReloadSkinImage(FArtistFlag, imageFolder, "ArtistFlag.bmp");
    ui::ReloadSkinImage(FSongFlag, imageFolder, "SongFlag.bmp");
    ui::ReloadSkinImage(FOggFlag, imageFolder, "OggFlag.bmp");
}

void TCvnUltraTreeShowArtistResource::Load(const std::string& imageFolder) {
    ui::ReloadSkinImage(FSongFlag, imageFolder, "SongFlag.bmp");
    // Emptied first, so that loading again replaces the pictures instead of appending a second
    // set. References to the old elements end here.
    FDefAlbums.clear();
    for (int i = 1; i <= DefaultAlbumCount; ++i) {
        QImage picture = ui::LoadSkinImage(imageFolder, "DefAlbum" + std::to_string(i) + ".bmp");
        // A picture that did not load leaves no gap, so an index is not the file number less one:
        // without DefAlbum2.bmp, DefAlbum3.bmp lands at index 1.
        if (!picture.isNull())
            FDefAlbums.push_back(std::move(picture));
    }
    ui::ReloadSkinImage(FAlbumBorder, imageFolder, "AlbumBorder.bmp");
}

void TCvnUltraTreeShowResource::SetImageWorkPath(const std::string& path) {
    FImageWorkPath = path;
    FFolder.Load(path);
    FArtist.Load(path);
    FCommon.Load(path);
}

TCvnUltraTreeShowItemType TCvnUltraTreeShowResource::ItemTypeOfSongType(TCvnSongType type) {
    switch (type) {
    case TCvnSongType::mafMP3:
        return TCvnUltraTreeShowItemType::uitMP3;
    case TCvnSongType::mafWMA:
        return TCvnUltraTreeShowItemType::uitWMA;
    case TCvnSongType::mafRA:
    case TCvnSongType::mafRM:
    case TCvnSongType::mafRAM:
    case TCvnSongType::mafRMP:
        return TCvnUltraTreeShowItemType::uitRM;
    case TCvnSongType::mafSWF:
        return TCvnUltraTreeShowItemType::uitSWF;
    case TCvnSongType::mafOgg:
        return TCvnUltraTreeShowItemType::uitOgg;
    // These have no flag of their own and end as uitSong. Without a default label, a compiler that
    // checks switches can report an enumerator added later.
    case TCvnSongType::mafMNS:
    case TCvnSongType::mafM3U:
    case TCvnSongType::mafPLS:
    case TCvnSongType::mafWPL:
    case TCvnSongType::mafNone:
        break;
    }
    return TCvnUltraTreeShowItemType::uitSong;
}

// The reference is to a member of this object, so it must not outlive it, and a later load can
// change the image behind it. uitNone gets the song flag, not a null image.
const QImage& TCvnUltraTreeShowResource::FlagBitmapOfItemType(TCvnUltraTreeShowItemType type) const {
    switch (type) {
    case TCvnUltraTreeShowItemType::uitFile:
        return FFolder.FileFlag();
    case TCvnUltraTreeShowItemType::uitArtist:
        return FCommon.ArtistFlag();
    case TCvnUltraTreeShowItemType::uitMP3:
        return FCommon.MP3Flag();
    case TCvnUltraTreeShowItemType::uitRM:
        return FCommon.RMFlag();
    case TCvnUltraTreeShowItemType::uitWMA:
        return FCommon.WMAFlag();
    case TCvnUltraTreeShowItemType::uitSWF:
        return FCommon.FlashFlag();
    case TCvnUltraTreeShowItemType::uitOgg:
        return FCommon.OggFlag();
    case TCvnUltraTreeShowItemType::uitSong:
    case TCvnUltraTreeShowItemType::uitNone:
        break;
    }
    return FCommon.SongFlag();
}
