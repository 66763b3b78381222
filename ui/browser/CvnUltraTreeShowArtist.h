#pragma once

#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowObject.h"
#include "ui/browser/NodeList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TCvnUltraTreeShowArtist;

// The caption box of an artist: its name and a line with the album count.
class TCvnUltraTreeShowArtistTitle : public TCvnUltraTreeShowTitle {
public:
    explicit TCvnUltraTreeShowArtistTitle(TCvnUltraTreeShowArtist* artist);

    TCvnUltraTreeShowArtist* Artist() const { return FArtist; }
    // Kept for callers; an artist has no action button.
    int ActBtnLeft() const { return FActBtnLeft; }
    void SetActBtnLeft(int v) { FActBtnLeft = v; }
    int ActBtnTop() const { return FActBtnTop; }
    void SetActBtnTop(int v) { FActBtnTop = v; }
    int InfoFontSize() const { return FInfoFontSize; }
    void SetInfoFontSize(int v) { FInfoFontSize = v; }

    // "Album Count: %d".
    std::string InfoText() const;
    void Paint();

private:
    TCvnUltraTreeShowArtist* FArtist;
    int FActBtnLeft = 0;
    int FActBtnTop = 0;
    int FInfoFontSize = 8;
};

// An artist node: its caption box, then its albums one below the other. It
// owns its albums. Nodes are made by the browser (InsertArtistAfter/Before).
class TCvnUltraTreeShowArtist : public TCvnUltraTreeShowObject,
                                public ui::ListLinks<TCvnUltraTreeShowArtist> {
public:
    explicit TCvnUltraTreeShowArtist(TCvnUltraTreeShow* view);
    ~TCvnUltraTreeShowArtist() override;

    int32_t ArtistId() const { return FArtistId; }
    void SetArtistId(int32_t v) { FArtistId = v; }
    const std::string& ArtistName() const { return FTitle->Caption(); }
    void SetArtistName(const std::string& name) { FTitle->SetCaption(name); }
    TCvnUltraTreeShowArtistTitle& Title() { return *FTitle; }
    const TCvnUltraTreeShowArtistTitle& Title() const { return *FTitle; }
    // Kept for callers; not maintained.
    int TopShowIndex() const { return FTopShowIndex; }
    void SetTopShowIndex(int v) { FTopShowIndex = v; }
    // The album under the last press inside this artist.
    TCvnUltraTreeShowAlbum* SelAlbum() const { return FSelAlbum; }
    void SetSelAlbum(TCvnUltraTreeShowAlbum* album);

    // A new album after the last one.
    TCvnUltraTreeShowAlbum* AddAlbum();
    int AlbumCount() const { return static_cast<int>(FAlbums.InOrder().size()); }
    // The album at index; none when index is out of range.
    TCvnUltraTreeShowAlbum* GetAlbum(int index) const;
    int IndexOfAlbum(const TCvnUltraTreeShowAlbum* album) const;
    // Frees album with its songs, leaving no reference to them in the browser.
    void RemoveAlbum(TCvnUltraTreeShowAlbum* album);
    // Frees every album with its songs.
    void ClearAlbums();
    const std::vector<TCvnUltraTreeShowAlbum*>& Albums() const { return FAlbums.InOrder(); }

    // The artist's hit test at a content point: its caption box (which sets
    // the browser's Area), else the album there becomes SelAlbum and decides.
    TCvnUltraTreeShowSong* SongAtPoint(const QPoint& p);
    // Appends the songs of the albums that meet band (content coordinates).
    void SongsMeeting(const TUltraRect& band, std::vector<TCvnUltraTreeShowSong*>& out);

    void Layout() override;
    void LayoutFromHere() override;
    void Paint() override;
    void AppendItemsInView(std::vector<TCvnUltraTreeShowObject*>& out) const override;
    void PaintTitle() { FTitle->Paint(); }

private:
    // The range [first, last) of albums whose rows meet the view's rows.
    std::pair<size_t, size_t> AlbumsInView() const;
    // Frees album's songs and forgets album; the caller frees it.
    void ReleaseAlbum(TCvnUltraTreeShowAlbum* album);

    int32_t FArtistId = 0;
    std::unique_ptr<TCvnUltraTreeShowArtistTitle> FTitle;
    ui::NodeList<TCvnUltraTreeShowAlbum> FAlbums;
    int FTopShowIndex = -1;
    TCvnUltraTreeShowAlbum* FSelAlbum = nullptr;
};
