#pragma once

#include "ui/widgets/CvnBaseFontData.h"
#include "ui/browser/CvnUltraTreeShowObject.h"
#include "ui/browser/CvnUltraTreeShowSong.h"
#include "ui/browser/NodeList.h"

#include <QDateTime>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TCvnUltraTreeShowAlbum;
class TCvnUltraTreeShowArtist;

// The look of an album's song lines, shared by its songs.
class TCvnUltraTreeShowSongProperty {
public:
    TCvnUltraTreeShowSongProperty();

    // round(FontSize / 0.72) + 2 x BorderWidth, fixed at creation.
    int Height() const { return FHeight; }
    void SetHeight(int v) { FHeight = v; }
    const std::string& FontName() const { return FFontName; }
    void SetFontName(std::string v) { FFontName = std::move(v); }
    int FontSize() const { return FFontSize; }
    void SetFontSize(int v) { FFontSize = v; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v) { FBorderWidth = v; }
    TColor32 FontColor() const { return FFontColor; }
    void SetFontColor(TColor32 v) { FFontColor = v; }
    // Kept for callers; painting does not read it.
    TColor32 BkColor() const { return FBkColor; }
    void SetBkColor(TColor32 v) { FBkColor = v; }
    TColor32 FocusFontColor() const { return FFocusFontColor; }
    void SetFocusFontColor(TColor32 v) { FFocusFontColor = v; }
    TColor32 FocusBkColor() const { return FFocusBkColor; }
    void SetFocusBkColor(TColor32 v) { FFocusBkColor = v; }

    // The buffer font of a song line in style, in FontColor.
    ui::BufferFont Font(ui::FontStyles style = {}) const;

private:
    std::string FFontName = "MS Sans Serif";
    int FFontSize = 10;
    int FBorderWidth = 4;
    int FHeight;
    TColor32 FFontColor = 0xFF7F7F7F;
    TColor32 FBkColor = 0xFFDFDFDF;
    TColor32 FFocusFontColor = 0xFF000000;
    TColor32 FFocusBkColor = 0xFF8F8FEF;
};

// The caption box of an album: a bar with the album's name and its action button.
class TCvnUltraTreeShowAlbumTitle : public TCvnUltraTreeShowTitle {
public:
    explicit TCvnUltraTreeShowAlbumTitle(TCvnUltraTreeShowAlbum* album);

    TCvnUltraTreeShowAlbum* Album() const { return FAlbum; }
    // The action button's place inside the box.
    int ActBtnLeft() const { return FActBtnLeft; }
    void SetActBtnLeft(int v) { FActBtnLeft = v; }
    int ActBtnTop() const { return FActBtnTop; }
    void SetActBtnTop(int v) { FActBtnTop = v; }
    // The font of the release-date line.
    TCvnBaseFontData& YearFont() { return FYearFont; }
    const TCvnBaseFontData& YearFont() const { return FYearFont; }

    // The action button's rectangle in content coordinates; empty without its picture.
    QRect ActBtnRect() const;
    void Paint();

private:
    TCvnUltraTreeShowAlbum* FAlbum;
    int FActBtnLeft = 0;
    int FActBtnTop = 0;
    TCvnBaseFontData FYearFont;
};

// The cover of an album, at the album's top left inside a margin. Without a
// picture of its own it takes one of the skin's default album pictures, once,
// and keeps it; without those it shows a grey frame.
class TCvnUltraTreeShowAlbumPicture : public TCvnUltraTreeShowObject {
public:
    static constexpr TColor32 FrameColor = 0xFF7F7F7F;
    static constexpr TColor32 EmptyColor = 0xFFBFBFBF;

    explicit TCvnUltraTreeShowAlbumPicture(TCvnUltraTreeShowAlbum* album);

    int CoverWidth() const { return FCoverWidth; }
    void SetCoverWidth(int v) { FCoverWidth = v; }
    int CoverHeight() const { return FCoverHeight; }
    void SetCoverHeight(int v) { FCoverHeight = v; }
    // The picture; null until one is set or a default one taken.
    const QImage& Cover() const { return FCover; }
    // Kept for callers; nothing reads it.
    int AlbumBorderWidth() const { return FAlbumBorderWidth; }
    void SetAlbumBorderWidth(int v) { FAlbumBorderWidth = v; }

    // The cover becomes picture scaled smoothly to CoverWidth x CoverHeight; a
    // null picture leaves the album without one.
    void SetCover(const QImage& picture);
    // Takes one of the default album pictures, chosen at random, when there are any.
    void PickDefaultCover();
    // Where Paint draws, in content coordinates: the cover and the border behind it.
    QRect PaintedRect() const;
    // Has the cover's place painted again when it lies in view; out of view it costs nothing.
    void RepaintInView();

    void Paint() override;

private:
    // Where the border is drawn for a cover drawn at coverAt.
    QPoint BorderOrigin(const QPoint& coverAt, const QImage& border) const;

    int FCoverWidth = 100;
    int FCoverHeight = 100;
    QImage FCover;
    int FAlbumBorderWidth = 0;
};

// An album of an artist: its cover at the left with the release date under
// it, its caption box to the right and its songs in two columns under that.
// It owns its songs. Albums are made by their artist (AddAlbum).
class TCvnUltraTreeShowAlbum : public TCvnUltraTreeShowObject, public ui::ListLinks<TCvnUltraTreeShowAlbum> {
public:
    explicit TCvnUltraTreeShowAlbum(TCvnUltraTreeShowArtist* artist);
    ~TCvnUltraTreeShowAlbum() override;

    TCvnUltraTreeShowArtist* Artist() const { return FArtist; }
    int32_t AlbumId() const { return FAlbumId; }
    void SetAlbumId(int32_t v) { FAlbumId = v; }
    const std::string& AlbumName() const { return FTitle->Caption(); }
    void SetAlbumName(const std::string& name) { FTitle->SetCaption(name); }
    TCvnUltraTreeShowAlbumTitle& Title() { return *FTitle; }
    const TCvnUltraTreeShowAlbumTitle& Title() const { return *FTitle; }
    TCvnUltraTreeShowAlbumPicture& Picture() { return *FPicture; }
    const TCvnUltraTreeShowAlbumPicture& Picture() const { return *FPicture; }
    TCvnUltraTreeShowSongProperty& SongProperty() { return FSongProperty; }
    const TCvnUltraTreeShowSongProperty& SongProperty() const { return FSongProperty; }
    // The release date; only its year shows, and not at all for 1900.
    const QDateTime& PubYear() const { return FPubYear; }
    // The release date of an album without one.
    static const QDateTime& NoPubYear();
    void SetPubYear(const QDateTime& v) { FPubYear = v; }
    int SongLineSpace() const { return FSongLineSpace; }
    void SetSongLineSpace(int v) { FSongLineSpace = v; }
    // The area right of the cover and the song columns in it, set by the layout.
    QRect InfoArea() const { return FInfoArea; }
    int SongColumnWidth() const { return FSongColumnWidth; }
    int SongColumnGap() const { return FSongColumnGap; }

    TCvnUltraTreeShowSong* AddSong();
    int SongCount() const { return static_cast<int>(FSongs.InOrder().size()); }
    // The song at index; none when index is out of range.
    TCvnUltraTreeShowSong* GetSong(int index) const;
    int IndexOfSong(const TCvnUltraTreeShowSong* song) const;
    // Takes song out of the browser's selection and frees it.
    void RemoveSong(TCvnUltraTreeShowSong* song);
    // Frees every song, each leaving the browser's selection first.
    void ClearSongs();
    const std::vector<TCvnUltraTreeShowSong*>& Songs() const { return FSongs.InOrder(); }
    // Hands the picture to the cover.
    void SetCover(const QImage& picture) { FPicture->SetCover(picture); }

    // The album's hit test at a content point: its action button, caption box
    // or cover (which set the browser's Area and give no song), else the song
    // there, none when there is none.
    TCvnUltraTreeShowSong* SongAtPoint(const QPoint& p);
    // Appends the songs whose bounds meet band (content coordinates; edges that
    // touch count), measuring them first.
    void SongsMeeting(const TUltraRect& band, std::vector<TCvnUltraTreeShowSong*>& out);
    // The text of the release-date line.
    std::string ReleaseDateText() const;

    void Layout() override;
    void Paint() override;
    void AppendItemsInView(std::vector<TCvnUltraTreeShowObject*>& out) const override;

private:
    // The range [first, last) of songs whose rows meet the view's rows.
    std::pair<size_t, size_t> SongsInView() const;
    void PlaceSongs();
    void PaintReleaseDate();
    void PaintSongs();

    TCvnUltraTreeShowArtist* FArtist;
    int32_t FAlbumId = 0;
    std::unique_ptr<TCvnUltraTreeShowAlbumTitle> FTitle;
    std::unique_ptr<TCvnUltraTreeShowAlbumPicture> FPicture;
    TCvnUltraTreeShowSongProperty FSongProperty;
    ui::NodeList<TCvnUltraTreeShowSong> FSongs;
    QDateTime FPubYear;
    int FSongLineSpace = 4;
    QRect FInfoArea;
    int FSongColumnWidth = 0;
    int FSongColumnGap = 12;
};
