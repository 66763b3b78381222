#pragma once

#include "audio/SongType.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

// The browser's two modes: folders with their files, or artists with their albums.
enum class TCvnUltraTreeShowMode { usmFolder, usmArtist };

// What a browser node shows, which chooses its type flag image.
enum class TCvnUltraTreeShowItemType {
    uitFile,
    uitArtist,
    uitMP3,
    uitRM,
    uitWMA,
    uitSWF,
    uitOgg,
    uitSong,
    uitNone
};

// Every image below is optional: an absent one is a null QImage, and whoever
// draws, measures or hit-tests with an image tests for that. Images are drawn
// with their alpha.

// Images of folder mode that mark a folder shared with the peer-to-peer client.
class TCvnUltraTreeShowShareFolderResource {
public:
    const QImage& Kazaa() const { return FKazaa; }
    void Load(const std::string& imageFolder);

private:
    QImage FKazaa;
};

// Images of folder mode.
class TCvnUltraTreeShowFolderResource {
public:
    const QImage& FileFlag() const { return FFileFlag; }
    const TCvnUltraTreeShowShareFolderResource& ShareFolder() const { return FShareFolder; }
    void Load(const std::string& imageFolder);

private:
    QImage FFileFlag;
    TCvnUltraTreeShowShareFolderResource FShareFolder;
};

// Images of both modes: action buttons and type flags.
class TCvnUltraTreeShowCommonResource {
public:
    const QImage& DirActBtn() const { return FDirActBtn; }
    const QImage& AlbumActBtn() const { return FAlbumActBtn; }
    const QImage& MP3Flag() const { return FMP3Flag; }
    const QImage& RMFlag() const { return FRMFlag; }
    const QImage& WMAFlag() const { return FWMAFlag; }
    const QImage& FlashFlag() const { return FFlashFlag; }
    const QImage& ArtistFlag() const { return FArtistFlag; }
    const QImage& SongFlag() const { return FSongFlag; }
    const QImage& OggFlag() const { return FOggFlag; }
    void Load(const std::string& imageFolder);

private:
    QImage FDirActBtn;
    QImage FAlbumActBtn;
    QImage FMP3Flag;
    QImage FRMFlag;
    QImage FWMAFlag;
    QImage FFlashFlag;
    QImage FArtistFlag;
    QImage FSongFlag;
    QImage FOggFlag;
};

// Images of artist mode.
class TCvnUltraTreeShowArtistResource {
public:
    // A second copy of the song flag, kept with the artist images; nothing draws it.
    const QImage& SongFlag() const { return FSongFlag; }
    // The default album pictures "DefAlbum1.bmp" to "DefAlbum5.bmp" that exist, in that order.
    const std::vector<QImage>& DefAlbums() const { return FDefAlbums; }
    const QImage& AlbumBorder() const { return FAlbumBorder; }
    void Load(const std::string& imageFolder);

private:
    QImage FSongFlag;
    std::vector<QImage> FDefAlbums;
    QImage FAlbumBorder;
};

// The browser's image set. Setting ImageWorkPath loads every image from that
// folder; a file that is missing (or cannot be decoded) keeps the image loaded
// earlier into the same place, which starts absent.
class TCvnUltraTreeShowResource {
public:
    const std::string& WorkPath() const { return FWorkPath; }
    void SetWorkPath(const std::string& path) { FWorkPath = path; }
    const std::string& ImageWorkPath() const { return FImageWorkPath; }
    void SetImageWorkPath(const std::string& path);
    TCvnUltraTreeShowMode ShowMode() const { return FShowMode; }
    void SetShowMode(TCvnUltraTreeShowMode mode) { FShowMode = mode; }

    const TCvnUltraTreeShowFolderResource& Folder() const { return FFolder; }
    const TCvnUltraTreeShowCommonResource& Common() const { return FCommon; }
    const TCvnUltraTreeShowArtistResource& Artist() const { return FArtist; }

    static TCvnUltraTreeShowItemType ItemTypeOfSongType(TCvnSongType type);
    // The flag image of type; a null image when it is absent.
    const QImage& FlagBitmapOfItemType(TCvnUltraTreeShowItemType type) const;

private:
    std::string FWorkPath;
    std::string FImageWorkPath;
    TCvnUltraTreeShowMode FShowMode = TCvnUltraTreeShowMode::usmFolder;
    TCvnUltraTreeShowFolderResource FFolder;
    TCvnUltraTreeShowCommonResource FCommon;
    TCvnUltraTreeShowArtistResource FArtist;
};
