#include "ui/songsmanager/CvnSongsManager.h"

#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/records/LibraryRecords.h"
#include "ui/songsmanager/CvnInputWatch.h"
#include "ui/songsmanager/CvnKeptViews.h"
#include "platform/LegacyText.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>

#include <charconv>
#include <chrono>
#include <limits>

namespace {

const std::string PlaylistNamePrefix = "Playlist ";

// Building the letters' menus ahead starts once the view has not changed for
// a while (longer than a running scan's relayout gap) and goes on in steps
// with room for input between them. A walk slice looks at the clock every
// few hundred names.
constexpr int QuickSeekMenusSettleMs = 1500;
constexpr int QuickSeekMenuStepGapMs = 15;
constexpr auto QuickSeekMenuSlice = std::chrono::milliseconds(3);
constexpr int SliceClockEvery = 256;
constexpr auto QuickSeekMenusInputPause = std::chrono::milliseconds(500);
// A menu of more names takes Qt too long to lay out in one step; and the
// prepared menus of both views together hold at most this many items, more
// than the artists and folders of a library of 100,000 songs.
constexpr int MaxItemsPerPreparedMenu = 5000;
constexpr int MaxPreparedItems = 60000;
// A menu painted ahead keeps its picture, up to a whole screen's; beyond this
// sum the rest stay laid out only, and their click paints them.
constexpr int64_t MaxPaintedMenuBytes = int64_t{48} << 20;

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

// The first of the browser's folders or artists.
TCvnSeekCursor FirstSeekTarget(const TCvnUltraTreeShow& browser, TCvnQuickSeekItemType type) {
    if (type == TCvnQuickSeekItemType::qsitDirectory)
        return {.dir = browser.TopDir()};
    return {.artist = browser.TopArtist()};
}

// Calls visit(id, name, visited so far) for each folder or artist from the
// cursor on in list order until it answers false; the names are read in
// place, as a click looks at each one's first character only. Returns where
// the walk would go on: the end once every node was visited.
template <typename Visit> TCvnSeekCursor WalkSeekTargetsFrom(TCvnSeekCursor from, Visit visit) {
    int visited = 0;
    for (const TCvnUltraTreeShowDirectory* dir = from.dir; dir != nullptr; dir = dir->Next()) {
        if (!visit(dir->DirId(), std::string_view(dir->Title().Caption()), ++visited))
            return {.dir = dir->Next()};
    }
    for (const TCvnUltraTreeShowArtist* artist = from.artist; artist != nullptr; artist = artist->Next()) {
        if (!visit(artist->ArtistId(), ShownArtistName(artist->ArtistName()), ++visited))
            return {.artist = artist->Next()};
    }
    return {};
}

template <typename Visit>
void WalkSeekTargets(const TCvnUltraTreeShow& browser, TCvnQuickSeekItemType type, Visit visit) {
    WalkSeekTargetsFrom(FirstSeekTarget(browser, type),
                        [&](int32_t id, std::string_view name, int) { return visit(id, name); });
}

// A menu caption shows "&" itself instead of making the next letter a shortcut.
QString MenuCaption(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
        .replace('&', QStringLiteral("&&"));
}

QAction* NewQuickSeekItem(QMenu& menu, int32_t id, std::string_view name) {
    auto* item = new QAction(MenuCaption(name), &menu);
    item->setData(id);
    return item;
}

// What a painted menu keeps: its window's picture.
int64_t PaintedBytes(const QMenu& menu) {
    const qreal ratio = menu.devicePixelRatio();
    return static_cast<int64_t>(menu.width() * ratio) * static_cast<int64_t>(menu.height() * ratio) * 4;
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

// What the letters seek over in the view shown now; none outside the
// folders and artists views.
std::optional<TCvnQuickSeekItemType> TCvnSongsManager::ShownSeekTargets() const {
    if (FMediaBrowser == nullptr)
        return std::nullopt;
    if (IsShowing(TCvnCatalogShowType::mstMyFolders))
        return TCvnQuickSeekItemType::qsitDirectory;
    if (IsShowing(TCvnCatalogShowType::mstMyArtists))
        return TCvnQuickSeekItemType::qsitArtist;
    return std::nullopt;
}

void TCvnSongsManager::QuickSeek(char letter) {
    const std::optional<TCvnQuickSeekItemType> shown = ShownSeekTargets();
    if (!shown)
        return;
    const TCvnQuickSeekItemType type = *shown;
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
    const QuickSeekMenuKey key{type, letter, FKeptViews->StampOf(ViewOfSeekTargets(type))};
    QMenu* menu = QuickSeekMenuFor(key);
    FShownQuickSeekMenu = menu;
    if (menu->isEmpty()) {
        menu->hide();
        return;
    }
    FQuickSeekItemType = type;
    const bool atMouse = FQuickSeekPopupLeft == 0 && FQuickSeekPopupTop == 0;
    menu->popup(atMouse ? QCursor::pos() : QPoint(FQuickSeekPopupLeft, FQuickSeekPopupTop));
}

// The menu built ahead for the key, else a fresh one: kept with the
// prepared ones while the caps allow, else until the next click.
QMenu* TCvnSongsManager::QuickSeekMenuFor(const QuickSeekMenuKey& key) {
    PreparedQuickSeekMenu& prepared = FQuickSeekMenus[{key.type, key.letter}];
    if (prepared.key == key && prepared.menu) {
        prepared.readiness = MenuReadiness::painted;
        return prepared.menu.get();
    }
    if (FClickedQuickSeekMenu && FClickedQuickSeekMenuKey == key)
        return FClickedQuickSeekMenu.get();
    DropQuickSeekMenu(prepared);
    prepared.key = key;
    std::unique_ptr<QMenu> menu = NewQuickSeekMenu(key.type, static_cast<unsigned char>(key.letter));
    const auto items = static_cast<int>(menu->actions().size());
    if (items <= MaxItemsPerPreparedMenu && PreparedQuickSeekItemCount() + items <= MaxPreparedItems) {
        prepared = {.key = key, .menu = std::move(menu), .readiness = MenuReadiness::painted};
        return prepared.menu.get();
    }
    FClickedQuickSeekMenu = std::move(menu);
    FClickedQuickSeekMenuKey = key;
    return FClickedQuickSeekMenu.get();
}

// A fresh menu each time: emptying a menu of thousands of items one by one
// takes time that grows with the square of their number.
std::unique_ptr<QMenu> TCvnSongsManager::NewQuickSeekMenu(TCvnQuickSeekItemType type, char32_t wanted) {
    auto menu = NewEmptyQuickSeekMenu();
    QList<QAction*> items;
    WalkSeekTargets(*FMediaBrowser, type, [&](int32_t id, std::string_view name) {
        if (!name.empty() && MenuInitial(name) == wanted)
            items.append(NewQuickSeekItem(*menu, id, name));
        return true;
    });
    menu->addActions(items);
    return menu;
}

std::unique_ptr<QMenu> TCvnSongsManager::NewEmptyQuickSeekMenu() {
    auto menu = std::make_unique<QMenu>();
    QObject::connect(menu.get(), &QMenu::triggered, menu.get(),
                     [this](const QAction* item) { QuickSeekItemClick(item); });
    return menu;
}

// ---- Quick-seek menus built ahead ---------------------------------------------

// A repaint that leaves the view as it was (a selection, a cover) changes
// nothing the menus list: the steps under way go on.
void TCvnSongsManager::QuickSeekViewChanged() {
    const std::optional<TCvnQuickSeekItemType> type = ShownSeekTargets();
    if (!type || FLocalMan == nullptr)
        return;
    const ShownSeekView now{*type, FKeptViews->StampOf(ViewOfSeekTargets(*type)), FKeptViews->ShownNumber()};
    if (FLastSeekView == now)
        return;
    FLastSeekView = now;
    ScheduleQuickSeekMenus(QuickSeekMenusSettleMs);
}

void TCvnSongsManager::ScheduleQuickSeekMenus(int delayMs) {
    platform::Ui().StopTimer(std::exchange(FQuickSeekMenusTimer, 0));
    FQuickSeekMenusTimer = platform::Ui().SingleShot(delayMs, FLife.Guard([this] {
        FQuickSeekMenusTimer = 0;
        PrepareQuickSeekMenuStep();
    }));
}

// One step: a slice of a letter's walk, or one menu shown out of sight. The
// steps go on while the folders or artists view shows with popup menus and
// something is left to prepare.
void TCvnSongsManager::PrepareQuickSeekMenuStep() {
    const std::optional<TCvnQuickSeekItemType> type = ShownSeekTargets();
    if (!type || FLocalMan == nullptr || FQuickSeekMode != TCvnQuickSeekMode::qsmPopupMenu)
        return;
    // Nothing is built while a scan adds files, a menu is open, or the user
    // has just been at the mouse or the keys.
    if (!FInputWatch && QCoreApplication::instance() != nullptr)
        FInputWatch = std::make_unique<TCvnInputWatch>();
    if (FInputWatch && FInputWatch->InputWithin(QuickSeekMenusInputPause)) {
        ScheduleQuickSeekMenus(static_cast<int>(QuickSeekMenusInputPause.count()));
        return;
    }
    if (FScanRelayoutTimer != 0 || QApplication::activePopupWidget() != nullptr ||
        QGuiApplication::mouseButtons() != Qt::NoButton) {
        ScheduleQuickSeekMenus(QuickSeekMenusSettleMs);
        return;
    }
    const QuickSeekMenuKey viewKey{*type, 0, FKeptViews->StampOf(ViewOfSeekTargets(*type))};
    DropStaleQuickSeekMenus(viewKey);
    if (PrepareNextQuickSeekMenu(viewKey))
        ScheduleQuickSeekMenus(QuickSeekMenuStepGapMs);
}

// Goes on with the walk under way, shows a filled menu once, or starts the
// walk of the next letter; false when every letter is ready or the cap is reached.
bool TCvnSongsManager::PrepareNextQuickSeekMenu(const QuickSeekMenuKey& viewKey) {
    if (FQuickSeekMenuWalk && !QuickSeekWalkStillValid())
        FQuickSeekMenuWalk.reset();
    if (FQuickSeekMenuWalk) {
        ContinueQuickSeekMenuWalk();
        return true;
    }
    for (auto& [slot, prepared] : FQuickSeekMenus) {
        if (!prepared.menu || prepared.key.type != viewKey.type)
            continue;
        const bool paintable =
            prepared.readiness == MenuReadiness::laidOut &&
            PaintedQuickSeekMenuBytes() + PaintedBytes(*prepared.menu) <= MaxPaintedMenuBytes;
        if (prepared.readiness == MenuReadiness::filled || paintable) {
            prepared.readiness = paintable ? MenuReadiness::painted : MenuReadiness::laidOut;
            ShowQuickSeekMenuOutOfSight(*prepared.menu, prepared.readiness);
            return true;
        }
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto found = FQuickSeekMenus.find({viewKey.type, letter});
        if (found != FQuickSeekMenus.end() && found->second.key.stamp == viewKey.stamp)
            continue;
        if (PreparedQuickSeekItemCount() >= MaxPreparedItems)
            return false;
        FQuickSeekMenuWalk = QuickSeekMenuWalk{.key = {viewKey.type, letter, viewKey.stamp},
                                               .shownBuild = FKeptViews->ShownNumber(),
                                               .next = FirstSeekTarget(*FMediaBrowser, viewKey.type),
                                               .menu = NewEmptyQuickSeekMenu()};
        ContinueQuickSeekMenuWalk();
        return true;
    }
    return false;
}

// The walk's cursor is a node of the view the browser shows while that
// view's build and stamp are those the walk began with.
bool TCvnSongsManager::QuickSeekWalkStillValid() const {
    const TCvnCatalogShowType view = ViewOfSeekTargets(FQuickSeekMenuWalk->key.type);
    return IsShowing(view) && FKeptViews->ShownNumber() == FQuickSeekMenuWalk->shownBuild &&
           FKeptViews->StampOf(view) == FQuickSeekMenuWalk->key.stamp;
}

void TCvnSongsManager::ContinueQuickSeekMenuWalk() {
    QuickSeekMenuWalk& walk = *FQuickSeekMenuWalk;
    const auto wanted = static_cast<char32_t>(static_cast<unsigned char>(walk.key.letter));
    const auto deadline = std::chrono::steady_clock::now() + QuickSeekMenuSlice;
    QList<QAction*> items;
    walk.next = WalkSeekTargetsFrom(walk.next, [&](int32_t id, std::string_view name, int visited) {
        if (!name.empty() && MenuInitial(name) == wanted && walk.count++ < MaxItemsPerPreparedMenu)
            items.append(NewQuickSeekItem(*walk.menu, id, name));
        return visited % SliceClockEvery != 0 || std::chrono::steady_clock::now() < deadline;
    });
    walk.menu->addActions(items);
    if (!walk.next.AtEnd())
        return;
    PreparedQuickSeekMenu& prepared = FQuickSeekMenus[{walk.key.type, walk.key.letter}];
    // A click during the walk built the same menu already.
    if (prepared.key == walk.key && prepared.menu) {
        FQuickSeekMenuWalk.reset();
        return;
    }
    DropQuickSeekMenu(prepared);
    prepared.key = walk.key;
    if (walk.count <= MaxItemsPerPreparedMenu) {
        prepared.readiness = walk.count == 0 ? MenuReadiness::painted : MenuReadiness::filled;
        prepared.menu = std::move(walk.menu);
    }
    FQuickSeekMenuWalk.reset();
}

// Qt lays a menu out when it first shows, and paints it whole when it first
// shows laid out; shown so where the screen does not show it, it later pops
// up at the cost of a repeat. Nothing runs the event loop meanwhile, so no
// input reaches it.
void TCvnSongsManager::ShowQuickSeekMenuOutOfSight(QMenu& menu, MenuReadiness reached) const {
    const bool atMouse = FQuickSeekPopupLeft == 0 && FQuickSeekPopupTop == 0;
    menu.setAttribute(Qt::WA_DontShowOnScreen);
    menu.popup(atMouse ? QCursor::pos() : QPoint(FQuickSeekPopupLeft, FQuickSeekPopupTop));
    if (reached == MenuReadiness::painted)
        menu.repaint();
    menu.hide();
    menu.setAttribute(Qt::WA_DontShowOnScreen, false);
}

void TCvnSongsManager::DropQuickSeekMenu(PreparedQuickSeekMenu& prepared) {
    if (prepared.menu && prepared.menu.get() == FShownQuickSeekMenu) {
        prepared.menu->hide();
        FShownQuickSeekMenu = nullptr;
    }
    prepared = {};
}

// Menus of the view's type built for another stamp list what the view no
// longer shows.
void TCvnSongsManager::DropStaleQuickSeekMenus(const QuickSeekMenuKey& viewKey) {
    for (auto& [slot, prepared] : FQuickSeekMenus)
        if (prepared.key.type == viewKey.type && prepared.key.stamp != viewKey.stamp)
            DropQuickSeekMenu(prepared);
}

int64_t TCvnSongsManager::PaintedQuickSeekMenuBytes() const {
    int64_t bytes = 0;
    for (const auto& [slot, prepared] : FQuickSeekMenus)
        if (prepared.menu && prepared.readiness == MenuReadiness::painted)
            bytes += PaintedBytes(*prepared.menu);
    return bytes;
}

int TCvnSongsManager::PreparedQuickSeekItemCount() const {
    int count = 0;
    for (const auto& [slot, prepared] : FQuickSeekMenus)
        if (prepared.menu)
            count += static_cast<int>(prepared.menu->actions().size());
    return count;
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
