#include "ui/browser/CvnUltraTreeShowArtist.h"

#include "ui/browser/CvnUltraTreeShow.h"

#include <algorithm>

TCvnUltraTreeShowArtistTitle::TCvnUltraTreeShowArtistTitle(TCvnUltraTreeShowArtist* artist)
    : TCvnUltraTreeShowTitle(HeadingLook()), FArtist(artist) {
    SetHeadingSize();
}

std::string TCvnUltraTreeShowArtistTitle::InfoText() const {
    return "Album Count: " + std::to_string(FArtist->AlbumCount());
}

void TCvnUltraTreeShowArtistTitle::Paint() {
    TCvnUltraTreeShow* view = FArtist->View();
    PaintCaptionAndInfo(*view, view->SelArtist() == FArtist, InfoText(), FInfoFontSize, Width());
}

TCvnUltraTreeShowArtist::TCvnUltraTreeShowArtist(TCvnUltraTreeShow* view)
    : TCvnUltraTreeShowObject(view), FTitle(std::make_unique<TCvnUltraTreeShowArtistTitle>(this)) {}

TCvnUltraTreeShowArtist::~TCvnUltraTreeShowArtist() = default;

TCvnUltraTreeShowAlbum* TCvnUltraTreeShowArtist::AddAlbum() {
    TCvnUltraTreeShowAlbum* album = FAlbums.Adopt(std::make_unique<TCvnUltraTreeShowAlbum>(this));
    FAlbums.LinkAfter(FAlbums.Tail(), album);
    return album;
}

TCvnUltraTreeShowAlbum* TCvnUltraTreeShowArtist::GetAlbum(int index) const {
    return index >= 0 && index < AlbumCount() ? Albums()[static_cast<size_t>(index)] : nullptr;
}

int TCvnUltraTreeShowArtist::IndexOfAlbum(const TCvnUltraTreeShowAlbum* album) const {
    const auto at = std::find(Albums().begin(), Albums().end(), album);
    return at == Albums().end() ? -1 : static_cast<int>(at - Albums().begin());
}

void TCvnUltraTreeShowArtist::SetSelAlbum(TCvnUltraTreeShowAlbum* album) {
    FSelAlbum = album;
    if (album != nullptr && View() != nullptr)
        View()->NoteAlbumChosen(this);
}

void TCvnUltraTreeShowArtist::ReleaseAlbum(TCvnUltraTreeShowAlbum* album) {
    album->ClearSongs();
    if (FSelAlbum == album)
        FSelAlbum = nullptr;
}

void TCvnUltraTreeShowArtist::RemoveAlbum(TCvnUltraTreeShowAlbum* album) {
    if (IndexOfAlbum(album) < 0)
        return;
    ReleaseAlbum(album);
    FAlbums.Delete(album);
}

void TCvnUltraTreeShowArtist::ClearAlbums() {
    FAlbums.Clear([this](TCvnUltraTreeShowAlbum* album) { ReleaseAlbum(album); });
}

TCvnUltraTreeShowSong* TCvnUltraTreeShowArtist::SongAtPoint(const QPoint& p) {
    if (FTitle->BoundsRect().contains(p)) {
        View()->SetArea(TCvnUltraTreeShowArea::mlaArtistTitle);
        return nullptr;
    }
    const auto [first, last] = ui::NodesInRows(Albums(), p.y(), p.y() + 1);
    for (size_t i = first; i < last; ++i) {
        TCvnUltraTreeShowAlbum* album = Albums()[i];
        if (album->BoundsRect().contains(p)) {
            SetSelAlbum(album);
            return album->SongAtPoint(p);
        }
    }
    return nullptr;
}

void TCvnUltraTreeShowArtist::SongsMeeting(const TUltraRect& band, std::vector<TCvnUltraTreeShowSong*>& out) {
    const auto [first, last] = ui::NodesInRows(Albums(), band.Top - 1, band.Bottom + 1);
    for (size_t i = first; i < last; ++i) {
        if (ui::RectsMeet(band, ui::ToUltraRect(Albums()[i]->BoundsRect())))
            Albums()[i]->SongsMeeting(band, out);
    }
}

void TCvnUltraTreeShowArtist::Layout() {
    const TCvnUltraTreeShow* view = View();
    SetLeft(view->ClientAreaLeft());
    SetWidth(view->ClientAreaWidth());
    const TCvnUltraTreeShowArtist* prev = Prev();
    SetTop(prev != nullptr ? prev->Top() + prev->Height() : view->ClientAreaTop());
    FTitle->SetLeft(Left());
    FTitle->SetTop(Top());
    FTitle->SetWidth(Width());

    const int border = BorderWidth();
    SetClientArea(Left(), Top() + FTitle->Height(), Width(), border);
    SetHeight(FTitle->Height() + border);
    for (TCvnUltraTreeShowAlbum* album : Albums()) {
        album->Layout();
        GrowBy(album->Height());
    }
    GrowBy(border);
}

void TCvnUltraTreeShowArtist::LayoutFromHere() {
    for (TCvnUltraTreeShowArtist* artist = this; artist != nullptr; artist = artist->Next())
        artist->Layout();
}

std::pair<size_t, size_t> TCvnUltraTreeShowArtist::AlbumsInView() const {
    const TCvnUltraTreeShow* view = View();
    return ui::NodesInRows(Albums(), view->VisiblePosY(), view->VisiblePosY() + view->height());
}

void TCvnUltraTreeShowArtist::Paint() {
    const TCvnUltraTreeShow* view = View();
    const QRect client(ClientAreaLeft() - view->VisiblePosX(), ClientAreaTop() - view->VisiblePosY(),
                       ClientAreaWidth(), ClientAreaHeight());
    View()->Buffer().FillRect(client, view->SelArtist() == this ? FocusBkColor() : BkColor());
    PaintTitle();
    const auto [first, last] = AlbumsInView();
    for (size_t i = first; i < last; ++i) {
        if (Albums()[i]->IsVisible())
            Albums()[i]->Paint();
    }
}

void TCvnUltraTreeShowArtist::AppendItemsInView(std::vector<TCvnUltraTreeShowObject*>& out) const {
    const auto [first, last] = AlbumsInView();
    for (size_t i = first; i < last; ++i)
        Albums()[i]->AppendItemsInView(out);
}
