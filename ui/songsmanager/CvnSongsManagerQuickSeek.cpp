#include "ui/songsmanager/CvnSongsManager.h"

#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/records/LibraryRecords.h"
#include "ui/songsmanager/CvnKeptViews.h"
#include "platform/LegacyText.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <charconv>
#include <limits>

namespace {

const std::string PlaylistNamePrefix = "Playlist ";

// The pinyin initial of a name that starts with a GB2312 Chinese character,
// taken from that whole character; 0 for any other name.
char32_t PinyinInitial(std::string_view name) {
    const std::string first = platform::Gb2312BytesOfFirstChar(name);
    if (!IsGB2312Hanzi(first))
        return 0;
    return static_cast<unsigned char>(GetPinyinInitial(first));
}

// The first character of a UTF-8 name, upper-cased; 0 for an empty name.
char32_t FirstCharacterUpper(std::string_view name) {
    // Four bytes hold the first character whole; a cut second one does not matter.
    const QString head =
        QString::fromUtf8(name.data(), static_cast<qsizetype>(std::min<size_t>(name.size(), 4)));
    if (head.isEmpty())
        return 0;
    const char32_t code = head.at(0).isHighSurrogate() && head.size() > 1
                              ? QChar::surrogateToUcs4(head.at(0), head.at(1))
                              : head.at(0).unicode();
    return QChar::toUpper(code);
}

bool StartsWithAscii(std::string_view name) {
    return static_cast<unsigned char>(name.front()) < 0x80;
}

char32_t UpperAscii(char c) {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// The initial a name is listed under in the quick-seek menu. A name that
// starts with an ASCII character starts with no Chinese one: most names take
// the short way.
char32_t MenuInitial(std::string_view name) {
    if (StartsWithAscii(name))
        return UpperAscii(name.front());
    const char32_t pinyin = PinyinInitial(name);
    return pinyin != 0 ? pinyin : FirstCharacterUpper(name);
}

// The initial a direct jump compares; 0 for a name the language never matches.
char32_t JumpInitial(std::string_view name, TCvnQuickSeekLanguage language) {
    if (language == TCvnQuickSeekLanguage::qslSimplifiedChinese)
        return StartsWithAscii(name) ? 0 : PinyinInitial(name);
    return StartsWithAscii(name) ? UpperAscii(name.front()) : FirstCharacterUpper(name);
}

// The name the artists view shows (DisplayName), without a copy.
std::string_view ShownArtistName(std::string_view stored) {
    if (stored == UntitledArtistMark)
        return UntitledArtistText;
    return stored == UntitledAlbumMark ? UntitledAlbumText : stored;
}

// Calls visit(id, name) for each of the browser's folders or artists in list
// order until it answers false; the names are read in place, as a click
// looks at each one's first character only.
template <typename Visit>
void WalkSeekTargets(const TCvnUltraTreeShow& browser, TCvnQuickSeekItemType type, Visit visit) {
    if (type == TCvnQuickSeekItemType::qsitDirectory) {
        for (const TCvnUltraTreeShowDirectory* dir = browser.TopDir(); dir != nullptr; dir = dir->Next()) {
            if (!visit(dir->DirId(), std::string_view(dir->Title().Caption())))
                return;
        }
        return;
    }
    for (const TCvnUltraTreeShowArtist* artist = browser.TopArtist(); artist != nullptr;
         artist = artist->Next()) {
        if (!visit(artist->ArtistId(), ShownArtistName(artist->ArtistName())))
            return;
    }
}

// A menu caption shows "&" itself instead of making the next letter a shortcut.
QString MenuCaption(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
        .replace('&', QStringLiteral("&&"));
}

// The number a saved playlist's caption carries after the prefix; none when
// the rest is empty, holds anything but digits, or is too large to count past.
std::optional<int64_t> PlaylistNumber(const std::string& caption) {
    if (!caption.starts_with(PlaylistNamePrefix))
        return std::nullopt;
    std::string_view rest = std::string_view(caption).substr(PlaylistNamePrefix.size());
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!rest.empty() && blank(rest.front()))
        rest.remove_prefix(1);
    while (!rest.empty() && blank(rest.back()))
        rest.remove_suffix(1);
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || value == std::numeric_limits<int64_t>::max())
        return std::nullopt;
    return value;
}

std::string Numbered(const char* stem, int n) {
    return stem + std::to_string(n);
}

} // namespace

// ---- Quick seek ---------------------------------------------------------------

namespace {

TCvnCatalogShowType ViewOfSeekTargets(TCvnQuickSeekItemType type) {
    return type == TCvnQuickSeekItemType::qsitDirectory ? TCvnCatalogShowType::mstMyFolders
                                                        : TCvnCatalogShowType::mstMyArtists;
}

} // namespace

void TCvnSongsManager::QuickSeek(char letter) {
    if (FMediaBrowser == nullptr)
        return;
    TCvnQuickSeekItemType type = TCvnQuickSeekItemType::qsitArtist;
    if (IsShowing(TCvnCatalogShowType::mstMyFolders))
        type = TCvnQuickSeekItemType::qsitDirectory;
    else if (!IsShowing(TCvnCatalogShowType::mstMyArtists))
        return;
    const auto wanted = static_cast<char32_t>(static_cast<unsigned char>(letter));
    if (FQuickSeekMode == TCvnQuickSeekMode::qsmDirectJump) {
        WalkSeekTargets(*FMediaBrowser, type, [&](int32_t id, std::string_view name) {
            if (name.empty() || JumpInitial(name, FQuickSeekLanguage) < wanted)
                return true;
            SelectSeekTarget(type, id);
            return false;
        });
        return;
    }
    // A menu of thousands of names takes long to fill and to lay out: the
    // last one pops up again while the view still shows what it listed.
    const QuickSeekMenuKey key{type, letter, FKeptViews->StampOf(ViewOfSeekTargets(type))};
    if (!FQuickSeekMenu || FQuickSeekMenuKey != key) {
        FQuickSeekMenu = NewQuickSeekMenu(type, wanted);
        FQuickSeekMenuKey = key;
    }
    if (FQuickSeekMenu->isEmpty()) {
        FQuickSeekMenu->hide();
        return;
    }
    FQuickSeekItemType = type;
    const bool atMouse = FQuickSeekPopupLeft == 0 && FQuickSeekPopupTop == 0;
    FQuickSeekMenu->popup(atMouse ? QCursor::pos() : QPoint(FQuickSeekPopupLeft, FQuickSeekPopupTop));
}

// A fresh menu each time: emptying a menu of thousands of items one by one
// takes time that grows with the square of their number.
std::unique_ptr<QMenu> TCvnSongsManager::NewQuickSeekMenu(TCvnQuickSeekItemType type, char32_t wanted) {
    auto menu = std::make_unique<QMenu>();
    QList<QAction*> items;
    WalkSeekTargets(*FMediaBrowser, type, [&](int32_t id, std::string_view name) {
        if (!name.empty() && MenuInitial(name) == wanted) {
            auto* item = new QAction(MenuCaption(name), menu.get());
            item->setData(id);
            items.append(item);
        }
        return true;
    });
    menu->addActions(items);
    QObject::connect(menu.get(), &QMenu::triggered, menu.get(),
                     [this](const QAction* item) { QuickSeekItemClick(item); });
    return menu;
}

void TCvnSongsManager::QuickSeekItemClick(const QAction* item) {
    if (item != nullptr)
        SelectSeekTarget(FQuickSeekItemType, item->data().toInt());
}

// The menu holds ids, not browser nodes: a view rebuilt while it was open
// then selects nothing instead of a freed node.
void TCvnSongsManager::SelectSeekTarget(TCvnQuickSeekItemType type, int32_t id) {
    TTreeNode* node = type == TCvnQuickSeekItemType::qsitDirectory ? TreeNodeOf(FindFolderNode(id))
                                                                   : TreeNodeOf(FindArtistNode(id));
    if (node != nullptr)
        FTreeLib->Select(node);
}

// ---- New names ----------------------------------------------------------------

std::string TCvnSongsManager::NewPlaylistName() const {
    int64_t next = 0;
    const int count = FTreeLib->ChildCount(FPlaylistsNode);
    for (int i = 0; i < count; ++i) {
        const std::optional<int64_t> number =
            PlaylistNumber(FTreeLib->Caption(FTreeLib->Child(FPlaylistsNode, i)));
        if (number && *number >= next)
            next = *number + 1;
    }
    return PlaylistNamePrefix + std::to_string(next);
}

void TCvnSongsManager::CreateNewArtist() {
    if (!IsShowing(TCvnCatalogShowType::mstMyArtists))
        return;
    int n = 1;
    while (FLocalMan->FindArtistId(Numbered("New Artist ", n)) > 0)
        ++n;
    TCvnSongData data;
    data.SetArtistName(Numbered("New Artist ", n));
    const int32_t artistId = FLocalMan->AddArtist(data);
    if (artistId <= 0)
        return;
    TCvnUltraTreeShowArtist* artist = FindOrAddArtistNode(artistId, data.ArtistName());
    if (artist == nullptr)
        return;
    RelayoutBrowser();
    RepaintBrowser();
    if (TTreeNode* node = TreeNodeOf(artist))
        FTreeLib->Select(node);
}

void TCvnSongsManager::CreateNewAlbum(TCvnUltraTreeShowArtist* artist) {
    if (artist == nullptr || !IsShowing(TCvnCatalogShowType::mstMyArtists))
        return;
    int n = 1;
    while (FLocalMan->FindAlbumId(artist->ArtistId(), Numbered("New Album ", n)) > 0)
        ++n;
    TCvnSongData data;
    data.SetArtistName(artist->ArtistName());
    data.SetArtistId(artist->ArtistId());
    data.SetAlbumName(Numbered("New Album ", n));
    const int32_t albumId = FLocalMan->AddAlbum(data);
    if (albumId <= 0)
        return;
    const TCvnUltraTreeShowAlbum* album = FindOrAddAlbumNode(artist, albumId, data);
    RelayoutBrowser();
    FMediaBrowser->SetVisiblePosY(album->Top());
    RepaintBrowser();
}
