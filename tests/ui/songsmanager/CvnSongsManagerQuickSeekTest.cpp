#include "ui/songsmanager/CvnSongsManager.h"

#include "library/records/LibraryRecords.h"
#include "ui/support/SongsManagerFixture.h"
#include "support/TestEnvironment.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <ostream>
#include <set>

using namespace ui_test;
using enum TCvnCatalogShowType;

namespace {

class SongsManagerQuickSeek : public SongsManagerFixture {
protected:
    // Each artist gets one song, so the artists view shows it.
    void AddArtists(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            AddSong(name, "Album", "Song", AddFile("artists", name + ".mp3"));
    }
    std::vector<std::string> BrowserArtists() const {
        std::vector<std::string> names;
        for (TCvnUltraTreeShowArtist* artist = FBrowser.TopArtist(); artist != nullptr;
             artist = artist->Next())
            names.push_back(artist->ArtistName());
        return names;
    }
    std::vector<std::string> MenuCaptions() const {
        std::vector<std::string> captions;
        if (FManager.QuickSeekMenu() != nullptr)
            for (const QAction* item : FManager.QuickSeekMenu()->actions())
                captions.push_back(item->text().toStdString());
        return captions;
    }
    std::string SelectedCaption() const {
        return FTree.SelectedCount() == 1 ? FTree.Caption(FTree.Selected(0)) : std::string();
    }
    // The menu item with that caption pressed.
    void Click(const std::string& caption) {
        for (QAction* item : FManager.QuickSeekMenu()->actions())
            if (item->text().toStdString() == caption)
                item->trigger();
    }
};

// ---- Quick seek -------------------------------------------------------------------------

// "B" lists Latin names in either case and Chinese names whose first
// character has the pinyin initial B, taken from the whole character.
TEST_F(SongsManagerQuickSeek, PopupListsEveryArtistOfTheLetterLatinOrPinyinInViewOrder) {
    AddArtists({"Abba", "bach", "Beatles", "B&B", "北京乐队", "白", "陈奕迅", "Émile"});
    Show(mstMyArtists);
    FManager.SetQuickSeekPopupLeft(10);
    FManager.SetQuickSeekPopupTop(20);

    FManager.QuickSeek('B');

    std::vector<std::string> expected;
    for (const std::string& name : BrowserArtists())
        if (name == "bach" || name == "Beatles" || name == "B&B" || name == "北京乐队" || name == "白")
            expected.push_back(name == "B&B" ? "B&&B" : name);
    EXPECT_EQ(MenuCaptions(), expected);
    EXPECT_EQ(FManager.QuickSeekItemType(), TCvnQuickSeekItemType::qsitArtist);
    EXPECT_TRUE(FManager.QuickSeekMenu()->isVisible());

    Click("北京乐队");
    EXPECT_EQ(SelectedCaption(), "北京乐队");
}

TEST_F(SongsManagerQuickSeek, PopupOverFoldersSelectsTheFolderAndNoMatchShowsNoMenu) {
    AddFile("ambient", "a.mp3");
    AddFile("Blues", "b.mp3");
    AddFile("北方", "c.mp3");
    Show(mstMyFolders);

    FManager.QuickSeek('B');
    EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"Blues", "北方"}));
    EXPECT_EQ(FManager.QuickSeekItemType(), TCvnQuickSeekItemType::qsitDirectory);
    Click("Blues");
    EXPECT_EQ(SelectedCaption(), "Blues");

    FManager.QuickSeek('Q');
    EXPECT_TRUE(MenuCaptions().empty());
    EXPECT_FALSE(FManager.QuickSeekMenu()->isVisible());
}

TEST_F(SongsManagerQuickSeek, AViewOtherThanFoldersOrArtistsSeeksNothing) {
    AddArtists({"Abba"});
    FManager.SetShowType(mstRecentlyPlayed);
    FManager.QuickSeek('A');
    EXPECT_TRUE(MenuCaptions().empty());
    EXPECT_EQ(FTree.SelectCalls, 0);
}

// A menu left open while the view is rebuilt must not reach the freed node.
TEST_F(SongsManagerQuickSeek, ItemOfAViewSinceRebuiltSelectsNothing) {
    AddArtists({"Abba"});
    Show(mstMyArtists);
    FManager.QuickSeek('A');
    Show(mstMyFolders);
    Click("Abba");
    EXPECT_EQ(FTree.SelectCalls, 0);
}

// The menu of a letter pops up again unchanged while the view shows the
// same library, and lists the names an edit gave since.
TEST_F(SongsManagerQuickSeek, MenuIsReusedUntilTheViewChanges) {
    AddArtists({"Abba", "Alpha", "Bach"});
    Show(mstMyArtists);
    FManager.QuickSeek('A');
    const QAction* firstItem = FManager.QuickSeekMenu()->actions().front();
    FManager.QuickSeek('A');
    EXPECT_EQ(FManager.QuickSeekMenu()->actions().front(), firstItem) << "the menu was filled again";

    TCvnUltraTreeShowArtist* alpha = FBrowser.TopArtist()->Next();
    ASSERT_EQ(alpha->ArtistName(), "Alpha");
    FManager.RenameArtist(alpha, "Aztec");
    FManager.QuickSeek('A');
    EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"Abba", "Aztec"}));
    FManager.QuickSeek('B');
    EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"Bach"}));
}

// ---- Menus built ahead -------------------------------------------------------------------

// The menus in existence: once the window has been idle long enough, those
// built ahead for every letter.
std::set<const QWidget*> MenusNow() {
    std::set<const QWidget*> menus;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<const QMenu*>(widget) != nullptr)
            menus.insert(widget);
    return menus;
}

void LetTheWindowIdle() {
    corvane_test::TestUi().AdvanceBy(10000);
}

struct PreparedCase {
    char letter;
    std::vector<std::string> listed; // in view order
};

// Each letter's menu is ready before its click and lists exactly what a menu
// built at the click lists, for every kind of initial; the click builds no
// menu of its own.
TEST_F(SongsManagerQuickSeek, MenusBuiltAheadListWhatTheClickWouldAndAreTheOnesShown) {
    AddArtists({"Abba", "bach", "Beatles", "B&B", "北京乐队", "白", "陈奕迅", "Émile", "2Pac", "zoë"});
    Show(mstMyArtists);
    FManager.SetQuickSeekPopupLeft(10);
    FManager.SetQuickSeekPopupTop(20);
    LetTheWindowIdle();
    const std::set<const QWidget*> prepared = MenusNow();
    ASSERT_FALSE(prepared.empty()) << "no menu was built ahead";

    std::vector<std::string> listedB;
    for (const std::string& name : BrowserArtists())
        if (name == "bach" || name == "Beatles" || name == "B&B" || name == "北京乐队" || name == "白")
            listedB.push_back(name == "B&B" ? "B&&B" : name);
    const std::vector<PreparedCase> cases = {
        {'A', {"Abba"}}, {'B', listedB}, {'C', {"陈奕迅"}}, {'E', {}}, {'Z', {"zoë"}}, {'Q', {}},
    };
    for (const PreparedCase& c : cases) {
        SCOPED_TRACE(std::string("letter ") + c.letter);
        FManager.QuickSeek(c.letter);
        EXPECT_EQ(MenuCaptions(), c.listed);
        EXPECT_TRUE(prepared.contains(FManager.QuickSeekMenu())) << "the click built its own menu";
        EXPECT_EQ(FManager.QuickSeekMenu()->isVisible(), !c.listed.empty());
        FManager.QuickSeekMenu()->hide();
    }
    Click("北京乐队");
    EXPECT_EQ(SelectedCaption(), std::string()) << "B's menu was hidden before the click";
    FManager.QuickSeek('B');
    Click("北京乐队");
    EXPECT_EQ(SelectedCaption(), "北京乐队");
}

// An edit or a switch of view between the preparation and the click: the
// click never shows a menu built before it, and the menus are built ahead
// again for what the view shows now.
TEST_F(SongsManagerQuickSeek, MenuBuiltBeforeAnEditOrASwitchIsNeverShownAfterIt) {
    AddArtists({"Abba", "Alpha", "Bach"});
    AddFile("ambient", "a.mp3");
    Show(mstMyArtists);
    LetTheWindowIdle();
    const std::set<const QWidget*> beforeRename = MenusNow();

    TCvnUltraTreeShowArtist* alpha = FBrowser.TopArtist()->Next();
    ASSERT_EQ(alpha->ArtistName(), "Alpha");
    FManager.RenameArtist(alpha, "Aztec");
    FManager.QuickSeek('A');
    EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"Abba", "Aztec"}));
    EXPECT_FALSE(beforeRename.contains(FManager.QuickSeekMenu()));
    FManager.QuickSeekMenu()->hide();

    FManager.RenameArtist(FBrowser.TopArtist(), "Ant");
    LetTheWindowIdle();
    const std::set<const QWidget*> afterRename = MenusNow();
    FManager.QuickSeek('A');
    EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"Ant", "Aztec"}));
    EXPECT_TRUE(afterRename.contains(FManager.QuickSeekMenu())) << "not built ahead again after the edit";
    FManager.QuickSeekMenu()->hide();

    Show(mstMyFolders);
    FManager.QuickSeek('A');
    EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"ambient", "artists"}));
    EXPECT_EQ(FManager.QuickSeekItemType(), TCvnQuickSeekItemType::qsitDirectory);
    Click("ambient");
    EXPECT_EQ(SelectedCaption(), "ambient");
}

struct JumpCase {
    const char* name;
    TCvnQuickSeekLanguage language;
    char letter;
    const char* selected; // empty: nothing is selected
};

void PrintTo(const JumpCase& c, std::ostream* os) {
    *os << c.name << ": '" << c.letter << "' -> \"" << c.selected << "\"";
}

class DirectJump : public SongsManagerQuickSeek, public testing::WithParamInterface<JumpCase> {};

// Jumps to the first artist in view order whose initial is at or after the letter.
TEST_P(DirectJump, SelectsTheFirstArtistAtOrAfterTheLetter) {
    const JumpCase& c = GetParam();
    AddArtists({"Abba", "bach", "白", "陈奕迅"});
    Show(mstMyArtists);
    FManager.SetQuickSeekMode(TCvnQuickSeekMode::qsmDirectJump);
    FManager.SetQuickSeekLanguage(c.language);

    FManager.QuickSeek(c.letter);

    EXPECT_EQ(SelectedCaption(), c.selected);
    EXPECT_EQ(FManager.QuickSeekMenu(), nullptr) << "a direct jump shows no menu";
}

INSTANTIATE_TEST_SUITE_P(
    Artists, DirectJump,
    testing::Values(
        JumpCase{"EnglishFirstLetter", TCvnQuickSeekLanguage::qslEnglish, 'A', "Abba"},
        JumpCase{"EnglishIgnoresCase", TCvnQuickSeekLanguage::qslEnglish, 'B', "bach"},
        JumpCase{"ChineseSkipsLatinNames", TCvnQuickSeekLanguage::qslSimplifiedChinese, 'B', "白"},
        JumpCase{"ChineseLaterInitial", TCvnQuickSeekLanguage::qslSimplifiedChinese, 'C', "陈奕迅"},
        JumpCase{"ChineseNothingAfter", TCvnQuickSeekLanguage::qslSimplifiedChinese, 'D', ""}),
    [](const testing::TestParamInfo<JumpCase>& info) { return std::string(info.param.name); });

// Names of every kind of initial: digits, letters of either case, a name
// with no title, Latin letters outside ASCII, and Chinese names in UTF-8 and
// in GBK bytes (a tag read as the system's code page).
const std::string GbkBeijing = "\xB1\xB1\xBE\xA9";
const std::vector<std::string> InitialsOfEveryKind = {"2Pac",
                                                      "Abba",
                                                      "abc",
                                                      "\xC3\x89mile",
                                                      "\xC3\xA9\x62\xC3\xA8ne",
                                                      "\xE5\x8C\x97\xE4\xBA\xAC",
                                                      GbkBeijing,
                                                      "Zo\xC3\xAB",
                                                      std::string(UntitledArtistMark),
                                                      "Queen"};

struct LetterCase {
    char letter;
    std::vector<std::string> listed; // in view order
    const char* jumpedTo;            // the first artist whose initial is at or after the letter
};

// Each click reaches the artist a walk of every name in view order reaches:
// the menu lists the names of the letter, a direct jump takes the first
// name at or after it, and a letter no name has shows no menu.
TEST_F(SongsManagerQuickSeek, EveryKindOfInitialIsFoundAsAWalkOfTheViewFindsIt) {
    AddArtists(InitialsOfEveryKind);
    Show(mstMyArtists);
    const std::string gbkCaption = QString::fromUtf8(GbkBeijing.c_str()).toStdString();
    const std::vector<LetterCase> cases = {
        {'2', {"2Pac"}, "2Pac"},
        {'A', {"Abba", "abc"}, "Abba"},
        {'B', {gbkCaption, "\xE5\x8C\x97\xE4\xBA\xAC"}, "Queen"},
        {'E', {}, "Queen"},
        {'Q', {"Queen"}, "Queen"},
        {'R', {}, "Untitled Artist"},
        {'U', {"Untitled Artist"}, "Untitled Artist"},
        {'Z', {"Zo\xC3\xAB"}, "Zo\xC3\xAB"},
    };
    for (const LetterCase& c : cases) {
        SCOPED_TRACE(std::string("letter ") + c.letter);
        FManager.SetQuickSeekMode(TCvnQuickSeekMode::qsmPopupMenu);
        FManager.QuickSeek(c.letter);
        EXPECT_EQ(MenuCaptions(), c.listed);
        EXPECT_EQ(FManager.QuickSeekMenu()->isVisible(), !c.listed.empty());
        FManager.QuickSeekMenu()->hide();

        FManager.SetQuickSeekMode(TCvnQuickSeekMode::qsmDirectJump);
        FManager.QuickSeek(c.letter);
        EXPECT_EQ(SelectedCaption(), c.jumpedTo);
    }
}

// ---- New names ----------------------------------------------------------------------------

struct PlaylistNameCase {
    const char* name;
    std::vector<std::string> playlists;
    std::string expected;
};

void PrintTo(const PlaylistNameCase& c, std::ostream* os) {
    *os << c.name << ": " << testing::PrintToString(c.playlists) << " -> \"" << c.expected << "\"";
}

class NewPlaylistName : public SongsManagerFixture, public testing::WithParamInterface<PlaylistNameCase> {};

TEST_P(NewPlaylistName, IsOneMoreThanTheHighestNumberedPlaylist) {
    for (const std::string& caption : GetParam().playlists)
        FTree.AddChild(FManager.PlaylistsNode(), caption);
    EXPECT_EQ(FManager.NewPlaylistName(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NewPlaylistName,
    testing::Values(
        PlaylistNameCase{"None", {}, "Playlist 0"},
        PlaylistNameCase{"HighestPlusOne", {"Playlist 0", "Playlist 7", "Road trip"}, "Playlist 8"},
        PlaylistNameCase{"OrderDoesNotMatter", {"Playlist 7", "Playlist 2"}, "Playlist 8"},
        PlaylistNameCase{"PrefixAloneNotCounted", {"Playlist "}, "Playlist 0"},
        PlaylistNameCase{"LetterAfterDigitsNotCounted", {"Playlist 3a"}, "Playlist 0"},
        PlaylistNameCase{"PrefixIsCaseSensitive", {"playlist 5"}, "Playlist 0"},
        PlaylistNameCase{"BlanksAroundTheNumberTrimmed", {"Playlist  12 "}, "Playlist 13"},
        PlaylistNameCase{"LongDigitRunCountsIn64Bits", {"Playlist 9876543210"}, "Playlist 9876543211"},
        PlaylistNameCase{"DigitRunPastAnyCountNotCounted",
                         {"Playlist 4", "Playlist 99999999999999999999999"},
                         "Playlist 5"},
        PlaylistNameCase{"LargestNumberNotCountedPast", {"Playlist 9223372036854775807"}, "Playlist 0"}),
    [](const testing::TestParamInfo<PlaylistNameCase>& info) { return std::string(info.param.name); });

TEST_F(SongsManagerQuickSeek, NewArtistTakesTheFirstFreeNumberAndIsShownAndSelected) {
    AddArtists({"New Artist 1", "New Artist 3"});
    FManager.SetShowType(mstMyFolders);
    FManager.CreateNewArtist();
    EXPECT_LE(Library().FindArtistId("New Artist 2"), 0) << "only in the artists view";

    Show(mstMyArtists);
    FManager.CreateNewArtist();

    EXPECT_GT(Library().FindArtistId("New Artist 2"), 0);
    EXPECT_EQ(Children(FManager.MyArtistsNode()),
              (std::vector<std::string>{"New Artist 1", "New Artist 2", "New Artist 3"}));
    EXPECT_EQ(BrowserArtists(), (std::vector<std::string>{"New Artist 1", "New Artist 2", "New Artist 3"}));
    EXPECT_EQ(SelectedCaption(), "New Artist 2");
}

TEST_F(SongsManagerQuickSeek, NewAlbumTakesTheArtistsFirstFreeNumberWithoutAReleaseDate) {
    AddSong("Band", "New Album 1", "Song", AddFile("band", "a.mp3"));
    AddSong("Other", "New Album 2", "Song", AddFile("other", "b.mp3"));
    Show(mstMyArtists);
    TCvnUltraTreeShowArtist* band = FBrowser.TopArtist();
    ASSERT_EQ(band->ArtistName(), "Band");

    FManager.CreateNewAlbum(band);

    const int32_t albumId = Library().FindAlbumId(band->ArtistId(), "New Album 2");
    EXPECT_GT(albumId, 0) << "another artist's album of that name does not count";
    ASSERT_EQ(band->AlbumCount(), 2);
    const TCvnUltraTreeShowAlbum& album = *band->GetAlbum(1);
    EXPECT_EQ(album.AlbumId(), albumId);
    EXPECT_EQ(album.AlbumName(), "New Album 2");
    EXPECT_EQ(album.PubYear().date(), QDate(1900, 1, 1));
}

} // namespace
