/*
 * Lays out, paints and hit-tests one album of the browser: the cover and release date at the left,
 * the caption bar and two columns of songs at the right. Layout works out positions in content
 * coordinates, and painting and hit testing read them, so it has to run again after songs are
 * added or removed or sizes change. An album takes its top from the one before it, so albums must
 * be laid out in list order. The view supplies the buffer, the scroll position and the skin
 * pictures, and is told to forget a song before RemoveSong or ClearSongs frees it.
 */
#include "ui/browser/CvnUltraTreeShowAlbum.h"

#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"

#include <QPainter>

#include <algorithm>
#include <random>

namespace {

// The info area keeps this much room right of the cover's margin.
constexpr int InfoAreaGap = 12;
// The action button keeps this much room to the caption box's right edge.
constexpr int ActBtnRightMargin = 16;
// The release-date line sits this far below the cover.
constexpr int ReleaseDateGap = 12;
// The year the library stores for an album without a release date.
constexpr int NoReleaseYear = 1900;

const TCvnUltraTreeShowTitleLook& AlbumTitleLook() {
    static const TCvnUltraTreeShowTitleLook look{.FontSize = 10,
                                                 .FontColor = 0xFFFFFFFF,
                                                 .FontName = "MS Sans Serif",
                                                 .BkColor = 0xFF7F7F7F,
                                                 .FocusBkColor = 0xFF0000FF};
    return look;
}

} // namespace

// FHeight is declared after FFontSize and FBorderWidth, so their defaults are already set when it
// is computed; moving it above them would read uninitialised values. The defaults give 14 + 2 * 4
// = 22. Changing the font size or border later leaves the height alone, so call SetHeight as well.
TCvnUltraTreeShowSongProperty::TCvnUltraTreeShowSongProperty()
    : FHeight(ui::LineHeightOfPoints(FFontSize) + 2 * FBorderWidth) {}

ui::BufferFont TCvnUltraTreeShowSongProperty::Font(ui::FontStyles style) const {
    return {FFontName, FFontSize, FFontColor, style};
}

TCvnUltraTreeShowAlbumTitle::TCvnUltraTreeShowAlbumTitle(TCvnUltraTreeShowAlbum* album)
    : TCvnUltraTreeShowTitle(AlbumTitleLook()), FAlbum(album) {
    SetHeight(ui::LineHeightOfPoints(10) + 4);
    SetTextLeft(2);
    SetTextTop(2);
}

// Uses the offsets Layout stored in the title. The empty rectangle returned without a button
// picture contains no point, so SongAtPoint then falls through to the caption box.
QRect TCvnUltraTreeShowAlbumTitle::ActBtnRect() const {
    const QImage& button = FAlbum->View()->Res().Common().AlbumActBtn();
    if (button.isNull())
        return {};
    return {Left() + FActBtnLeft, Top() + FActBtnTop, button.width(), button.height()};
}

void TCvnUltraTreeShowAlbumTitle::Paint() {
    TCvnUltraTreeShow* view = FAlbum->View();
    ui::Buffer32& buffer = view->Buffer();
    const QRect box(Left() - view->VisiblePosX(), Top() - view->VisiblePosY(), Width(), Height());
    buffer.FillRect(box, BkColor());
    buffer.Font = Font({.Bold = true});
    const QImage& button = view->Res().Common().AlbumActBtn();
    QRect text = box;
    // The caption stops CaptionButtonGap pixels short of the button so that long names do not run
    // under it. The extra 1 is there because a QRect's right edge is its last pixel, not the one
    // after.
    if (!button.isNull())
        text.setRight(box.left() + FActBtnLeft - CaptionButtonGap - 1);
    buffer.TextRect(text, DisplayCaption(), Qt::AlignLeft | Qt::AlignVCenter);
    buffer.Draw(box.left() + FActBtnLeft, box.top() + FActBtnTop, button);
}

TCvnUltraTreeShowAlbumPicture::TCvnUltraTreeShowAlbumPicture(TCvnUltraTreeShowAlbum* album)
    : TCvnUltraTreeShowObject(album->View()) {
    SetBorderWidth(20);
}

// Scales to the cover size in force at the call, ignoring the picture's proportions, so set
// CoverWidth and CoverHeight first. Clearing the cover here makes the next Paint try for a default
// picture again.
void TCvnUltraTreeShowAlbumPicture::SetCover(const QImage& picture) {
    if (picture.isNull() || FCoverWidth <= 0 || FCoverHeight <= 0) {
        FCover = QImage();
        return;
    }
    FCover = picture.scaled(FCoverWidth, FCoverHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The default picture is drawn unscaled from the top left corner: a larger one is cropped to the
// cover size and a smaller one leaves the rest transparent. The distribution includes both its
// ends, hence size() - 1, which would wrap around for an empty list without the check above it.
void TCvnUltraTreeShowAlbumPicture::PickDefaultCover() {
    const std::vector<QImage>& defaults = View()->Res().Artist().DefAlbums();
    if (defaults.empty() || FCoverWidth <= 0 || FCoverHeight <= 0)
        return;
    std::uniform_int_distribution<size_t> pick(0, defaults.size() - 1);
    FCover = QImage(FCoverWidth, FCoverHeight, QImage::Format_ARGB32_Premultiplied);
    FCover.fill(Qt::transparent);
    QPainter painter(&FCover);
    painter.drawImage(0, 0, defaults[pick(View()->CoverRandom())]);
}

void TCvnUltraTreeShowAlbumPicture::Paint() {
    // Choosing the default here, not at creation, means an album takes one when it is first
    // painted. FCover then stays set, so the picture does not change from one paint to the next.
    if (FCover.isNull())
        PickDefaultCover();
    ui::Buffer32& buffer = View()->Buffer();
    const QPoint at = ClientPos();
    if (FCover.isNull()) {
        const QRect frame(at, QSize(FCoverWidth, FCoverHeight));
        buffer.FrameRect(frame, FrameColor);
        buffer.FillRect(frame.adjusted(1, 1, -1, -1), EmptyColor);
        return;
    }
    // The border goes down first and the cover over its middle; the other order would let the
    // border hide the cover.
    const QImage& border = View()->Res().Artist().AlbumBorder();
    if (!border.isNull()) {
        const QPoint origin = BorderOrigin(at, border);
        buffer.Draw(origin.x(), origin.y(), border);
    }
    buffer.Draw(at.x(), at.y(), FCover);
}

// Centres the border on the cover. With a cover 100 wide at x = 20, a border 120 wide starts at 20
// - (120 - 100) / 2 = 10.
QPoint TCvnUltraTreeShowAlbumPicture::BorderOrigin(const QPoint& coverAt, const QImage& border) const {
    return {coverAt.x() - (border.width() - FCoverWidth) / 2,
            coverAt.y() - (border.height() - FCoverHeight) / 2};
}

// A border larger than the cover sticks out beyond the object's own bounds, so repainting needs
// the union of both rectangles.
QRect TCvnUltraTreeShowAlbumPicture::PaintedRect() const {
    const QRect cover(Left(), Top(), FCoverWidth, FCoverHeight);
    const QImage& border = View()->Res().Artist().AlbumBorder();
    if (border.isNull())
        return cover;
    return cover.united(QRect(BorderOrigin(cover.topLeft(), border), border.size()));
}

void TCvnUltraTreeShowAlbumPicture::RepaintInView() {
    TCvnUltraTreeShow* view = View();
    view->InvalidateArea(PaintedRect().translated(-view->VisiblePosX(), -view->VisiblePosY()));
}

// The picture's constructor asks this album for its View while the album is still being built.
// That works because the base class, which holds the view, is initialised before the members.
TCvnUltraTreeShowAlbum::TCvnUltraTreeShowAlbum(TCvnUltraTreeShowArtist* artist)
    : TCvnUltraTreeShowObject(artist->View()), FArtist(artist),
      FTitle(std::make_unique<TCvnUltraTreeShowAlbumTitle>(this)),
      FPicture(std::make_unique<TCvnUltraTreeShowAlbumPicture>(this)), FPubYear(NoPubYear()) {}

// Made once: every local time made reads the time-zone file, and a view makes
// one album node per album of the library.
const QDateTime& TCvnUltraTreeShowAlbum::NoPubYear() {
    static const QDateTime noPubYear(QDate(NoReleaseYear, 1, 1), QTime(0, 0));
    return noPubYear;
}

TCvnUltraTreeShowAlbum::~TCvnUltraTreeShowAlbum() = default;

// Adopt takes ownership and LinkAfter puts the song at the end of the order. It has no place in
// the album until Layout runs PlaceSongs.
TCvnUltraTreeShowSong* TCvnUltraTreeShowAlbum::AddSong() {
    TCvnUltraTreeShowSong* song = FSongs.Adopt(std::make_unique<TCvnUltraTreeShowSong>(this));
    FSongs.LinkAfter(FSongs.Tail(), song);
    return song;
}

TCvnUltraTreeShowSong* TCvnUltraTreeShowAlbum::GetSong(int index) const {
    return index >= 0 && index < SongCount() ? Songs()[static_cast<size_t>(index)] : nullptr;
}

int TCvnUltraTreeShowAlbum::IndexOfSong(const TCvnUltraTreeShowSong* song) const {
    const auto at = std::find(Songs().begin(), Songs().end(), song);
    return at == Songs().end() ? -1 : static_cast<int>(at - Songs().begin());
}

// A song that is not in this album is ignored. The view has to forget the song before Delete, or
// its selection could keep a pointer to freed memory.
void TCvnUltraTreeShowAlbum::RemoveSong(TCvnUltraTreeShowSong* song) {
    if (IndexOfSong(song) < 0)
        return;
    View()->ForgetSong(song);
    FSongs.Delete(song);
}

void TCvnUltraTreeShowAlbum::ClearSongs() {
    FSongs.Clear([this](const TCvnUltraTreeShowSong* song) { View()->ForgetSong(song); });
}

// The button lies inside the caption box, so it is tested first; otherwise the box would claim its
// clicks. When a song or nothing is hit, the view's area is left as it was.
TCvnUltraTreeShowSong* TCvnUltraTreeShowAlbum::SongAtPoint(const QPoint& p) {
    if (FTitle->ActBtnRect().contains(p)) {
        View()->SetArea(TCvnUltraTreeShowArea::mlaAbmActBtn);
        return nullptr;
    }
    if (FTitle->BoundsRect().contains(p)) {
        View()->SetArea(TCvnUltraTreeShowArea::mlaAlbumTitle);
        return nullptr;
    }
    if (FPicture->BoundsRect().contains(p)) {
        View()->SetArea(TCvnUltraTreeShowArea::mlaAlbumCover);
        return nullptr;
    }
    // The one-pixel band from y to y + 1 narrows the search to songs on the row under the point,
    // so the rest need no measuring. Two songs share a row, and the bounds test picks the column.
    const auto [first, last] = ui::NodesInRows(Songs(), p.y(), p.y() + 1);
    for (size_t i = first; i < last; ++i) {
        TCvnUltraTreeShowSong* song = Songs()[i];
        // A song not painted yet has no width: measure it, or nothing could hit it.
        song->EnsureMeasured();
        if (song->BoundsRect().contains(p))
            return song;
    }
    return nullptr;
}

void TCvnUltraTreeShowAlbum::SongsMeeting(const TUltraRect& band, std::vector<TCvnUltraTreeShowSong*>& out) {
    ui::AppendNodesMeeting(Songs(), band, false, out);
}

std::string TCvnUltraTreeShowAlbum::ReleaseDateText() const {
    const int year = FPubYear.date().year();
    if (year == NoReleaseYear)
        return "Release Date: <none>";
    return "Release Date: " + std::to_string(year);
}

// The height is the larger of the caption plus song rows and the cover plus its margins, with the
// album's border above and below. With the defaults a line is 22 + 4 = 26, the caption 18 and the
// cover 140: five songs need 18 + 3 * 26 = 96, so the cover decides; ten need 18 + 5 * 26 = 148,
// so the songs do.
void TCvnUltraTreeShowAlbum::Layout() {
    const TCvnUltraTreeShowArtist& artist = *FArtist;
    const TCvnUltraTreeShowAlbum* prev = Prev();
    const int border = BorderWidth();
    SetTop(prev != nullptr ? prev->Top() + prev->Height() : artist.ClientAreaTop());
    SetLeft(artist.ClientAreaLeft() + border);
    SetWidth(artist.ClientAreaWidth() - 2 * border);

    const int line = FSongProperty.Height() + FSongLineSpace;
    // Rounds up, so an odd last song gets a row of its own: 5 / 2 + 5 % 2 = 3.
    const int rows = SongCount() / 2 + SongCount() % 2;
    TCvnUltraTreeShowAlbumPicture& cover = *FPicture;
    const int coverHeight = cover.CoverHeight() + 2 * cover.BorderWidth();
    SetHeight(border + std::max(FTitle->Height() + rows * line, coverHeight) + border);

    cover.SetLeft(Left() + cover.BorderWidth());
    cover.SetTop(Top() + cover.BorderWidth());
    cover.SetWidth(cover.CoverWidth());
    cover.SetHeight(cover.CoverHeight());

    // With the default cover this is 20 + 100 + 2 * 20 + 12 = 172 pixels right of the album's left
    // edge.
    const int infoLeft = cover.Left() + cover.Width() + 2 * cover.BorderWidth() + InfoAreaGap;
    FInfoArea = QRect(QPoint(infoLeft, Top()), QPoint(Left() + Width() - 1, Top() + Height() - 1));
    FSongColumnWidth = (Left() + Width() - infoLeft) / 2;

    FTitle->SetLeft(infoLeft);
    FTitle->SetTop(Top());
    FTitle->SetWidth(Left() + Width() - infoLeft);
    const QImage& button = View()->Res().Common().AlbumActBtn();
    if (!button.isNull()) {
        FTitle->SetActBtnTop(ui::RoundHalfEven((FTitle->Height() - button.height()) / 2.0));
        FTitle->SetActBtnLeft(FTitle->Width() - button.width() - ActBtnRightMargin);
    }
    // Comes last because it reads the info area and column width set above.
    PlaceSongs();
}

// Fills row by row, left then right: song 3 goes to column 1, row 1. Tops therefore never decrease
// along the list, which is what lets the songs in a band of rows be given as one range of indexes.
void TCvnUltraTreeShowAlbum::PlaceSongs() {
    const int line = FSongProperty.Height() + FSongLineSpace;
    const int top = FInfoArea.top() + FTitle->Height();
    for (size_t i = 0; i < Songs().size(); ++i) {
        const int column = static_cast<int>(i % 2);
        const int row = static_cast<int>(i / 2);
        Songs()[i]->Place(FInfoArea.left() + column * (FSongColumnWidth + FSongColumnGap), top + row * line,
                          FSongProperty.Height());
    }
}

void TCvnUltraTreeShowAlbum::Paint() {
    FPicture->Paint();
    FTitle->Paint();
    PaintReleaseDate();
    PaintSongs();
}

void TCvnUltraTreeShowAlbum::PaintReleaseDate() {
    ui::Buffer32& buffer = View()->Buffer();
    buffer.Font = FTitle->YearFont().ToBufferFont();
    // Drops whatever style YearFont carries, so the date is drawn plain.
    buffer.Font.Style = {};
    const std::string text = ReleaseDateText();
    const QPoint cover = FPicture->ClientPos();
    const QPoint at(cover.x(), cover.y() + FPicture->Height() + ReleaseDateGap);
    buffer.TextRect(QRect(at, buffer.TextExtent(text)), text);
}

std::pair<size_t, size_t> TCvnUltraTreeShowAlbum::SongsInView() const {
    const TCvnUltraTreeShow* view = View();
    return ui::NodesInRows(Songs(), view->VisiblePosY(), view->VisiblePosY() + view->height());
}

void TCvnUltraTreeShowAlbum::PaintSongs() {
    // Songs outside the view would be clipped whole; only the rows in view are painted.
    const auto [first, last] = SongsInView();
    for (size_t i = first; i < last; ++i)
        Songs()[i]->Paint();
}

// Adds to out without clearing it, and uses the same range as PaintSongs, so the items reported
// match the songs painted.
void TCvnUltraTreeShowAlbum::AppendItemsInView(std::vector<TCvnUltraTreeShowObject*>& out) const {
    const auto [first, last] = SongsInView();
    out.insert(out.end(), Songs().begin() + static_cast<std::ptrdiff_t>(first),
               Songs().begin() + static_cast<std::ptrdiff_t>(last));
}
