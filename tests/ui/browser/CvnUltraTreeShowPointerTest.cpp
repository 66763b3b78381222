/*
 * Drives the browser with mouse and key events and checks the selection, the pressed area and the
 * order of the events it fires. Build fills the view in folder or artist mode, names the three
 * nodes A, B and C, and attaches handlers that append to one log. Tests then send presses, moves
 * and releases at points worked out from the nodes, and compare Selection() and the joined log
 * with short strings. Because both modes share these names, one table of expectations can serve
 * files and songs alike. Tests with other trees skip Build and hold their node pointers
 * themselves.
 */
#include "ui/browser/CvnUltraTreeShow.h"

#include "ui/support/BrowserFixtures.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/SkinFixtures.h"
#include "ui/support/UiTestSupport.h"

#include <QScrollBar>

#include <ostream>
#include <string>
#include <vector>

using namespace ui_test;

namespace {

constexpr TColor32 FocusBk = 0xFF8F8FEF;

// The browser in one of its modes with three selectable nodes (files of a
// folder, or songs of an album) on one screen, and every event it fires
// written to a log in order.
class PointerTest : public BrowserTest {
protected:
    // Appends to nodes without clearing it, so a second Build in the same test needs nodes.clear()
    // first. The handlers are attached last, which keeps events from filling and laying out the
    // view out of the log.
    void Build(TCvnUltraTreeShowMode mode) {
        SizeBrowser(525, 600);
        if (mode == TCvnUltraTreeShowMode::usmFolder) {
            AddFolders(1, 3);
            for (TCvnUltraTreeShowFile* file : browser->TopDir()->Files())
                nodes.push_back(file);
        } else {
            AddArtists(1, 1, 3);
            for (TCvnUltraTreeShowSong* song : browser->TopArtist()->GetAlbum(0)->Songs())
                nodes.push_back(song);
        }
        Relayout();
        Record();
    }

    // The handlers belong to the current browser object, so a replaced browser logs nothing until
    // this runs again. The lambdas keep the bare name pointer, which is fine for string literals
    // because they live for the whole program.
    void Record() {
        auto note = [this](const char* name) {
            return [this, name](TCvnUltraTreeShow*) { log.emplace_back(name); };
        };
        browser->OnSelChange = note("SelChange");
        browser->OnBeforeSel = note("BeforeSel");
        browser->OnAfterSel = note("AfterSel");
        browser->OnRightClick = note("RightClick");
        browser->OnDirTitleRightClick = note("DirTitleRightClick");
        browser->OnArtistTitleRightClick = note("ArtistTitleRightClick");
        browser->OnAlbumTitleRightClick = note("AlbumTitleRightClick");
        browser->OnAlbumCoverRightClick = note("AlbumCoverRightClick");
        browser->OnDblClick = note("DblClick");
        // This handler and OnSongSel write the same text, so the expected logs need no separate
        // version for files and songs.
        browser->OnNodeSelected = [this](TCvnUltraTreeShow*, TCvnUltraTreeShowObject* node) {
            log.push_back("Selected:" + NameOf(node));
        };
        browser->OnSongSel = [this](TCvnUltraTreeShow*, TCvnUltraTreeShowSong* node) {
            log.push_back("Selected:" + NameOf(node));
        };
    }

    // "A", "B", "C" for the three nodes, "none" for none.
    std::string NameOf(const TCvnUltraTreeShowObject* node) const {
        // Compares addresses, not ids, so two nodes with the same id would still get different
        // names. A node that is not in the list gives "other".
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i] == node)
                return std::string(1, static_cast<char>('A' + i));
        }
        return node == nullptr ? "none" : "other";
    }

    // The selection as names in its order.
    std::string Selection() const {
        // The order is the browser's own, not that of the clicks: adding A to B and C reads "ABC".
        std::string names;
        for (int i = 0; i < browser->SelCount(); ++i)
            names += NameOf(browser->SelItem(i));
        return names;
    }

    // Each call adds to what is already selected and does not replace it. The log is cleared at
    // the end so that a test sees just the events of its own input.
    void Select(const std::string& names) {
        for (char name : names) {
            TCvnUltraTreeShowObject* node = nodes[static_cast<size_t>(name - 'A')];
            if (browser->ShowMode() == TCvnUltraTreeShowMode::usmFolder)
                browser->SetSelFile(static_cast<TCvnUltraTreeShowFile*>(node));
            else
                browser->SetSelSong(static_cast<TCvnUltraTreeShowSong*>(node));
        }
        log.clear();
    }

    // A point on the node's text, in client coordinates.
    QPoint On(char name) const {
        const TCvnUltraTreeShowObject* node = nodes[static_cast<size_t>(name - 'A')];
        // Node positions are in content coordinates; taking off the scroll position gives the
        // client point that mouse events use.
        return QPoint(node->Left() + 10, node->Top() + 5) - QPoint(0, browser->VisiblePosY());
    }

    // A point inside the folder or album but on none of its parts.
    QPoint Blank() const { return On('A') + QPoint(0, 60); }

    // The modifiers go with the press and not with the release.
    void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
        Press(*browser, p, button, modifiers);
        Release(*browser, p, button);
    }

    // Plain pointers into the current browser's tree; they must not be used once that browser is
    // replaced.
    std::vector<TCvnUltraTreeShowObject*> nodes;
    std::vector<std::string> log;
};

// An empty log gives an empty string, which tests compare against to show that nothing fired.
std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

// Every mode except usmFolder is called "Artist"; testing a third mode would need its own name
// here, or the test names would clash.
const char* ModeName(TCvnUltraTreeShowMode mode) {
    return mode == TCvnUltraTreeShowMode::usmFolder ? "Folder" : "Artist";
}

struct ClickCase {
    // Becomes part of the test name, so it may hold letters and digits but no spaces.
    const char* name;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButton button;
    // The node clicked, or '-' for blank space.
    char target;
    // Written in the browser's order, as Selection() returns it.
    const char* selectedAfter;
    // The whole log from press to release, separated by single spaces as Joined writes it.
    const char* events;
};

struct ModeClickCase {
    TCvnUltraTreeShowMode mode;
    ClickCase click;
};

// "BC" is fixed text here and has to match the starting selection made in the test body.
void PrintTo(const ModeClickCase& c, std::ostream* os) {
    *os << ModeName(c.mode) << " " << c.click.name << ": selection BC -> " << c.click.selectedAfter
        << ", events " << c.click.events;
}

class ClickSelection : public PointerTest, public testing::WithParamInterface<ModeClickCase> {};

// B and C start selected; A is not.
const ClickCase ClickCases[] = {
    {"PlainOnUnselected", {}, Qt::LeftButton, 'A', "A", "SelChange BeforeSel Selected:A AfterSel"},
    {"PlainOnSelectedKeepsTheSet", {}, Qt::LeftButton, 'B', "BC", "SelChange BeforeSel Selected:B AfterSel"},
    {"CtrlOnUnselectedAdds", Qt::ControlModifier, Qt::LeftButton, 'A', "ABC",
     "SelChange BeforeSel Selected:A AfterSel"},
    {"CtrlOnSelectedRemoves", Qt::ControlModifier, Qt::LeftButton, 'B', "C",
     "SelChange BeforeSel Selected:B AfterSel"},
    {"ShiftOnUnselectedKeepsTheSet", Qt::ShiftModifier, Qt::LeftButton, 'A', "BC",
     "SelChange BeforeSel Selected:A AfterSel"},
    {"ShiftOnSelectedKeepsTheSet", Qt::ShiftModifier, Qt::LeftButton, 'C', "BC",
     "SelChange BeforeSel Selected:C AfterSel"},
    {"RightOnUnselectedSelectsIt", {}, Qt::RightButton, 'A', "A", "SelChange BeforeSel RightClick AfterSel"},
    {"MiddleOnUnselected", {}, Qt::MiddleButton, 'A', "A", "SelChange BeforeSel AfterSel"},
    {"PlainOnBlankKeepsTheSet", {}, Qt::LeftButton, '-', "BC", "SelChange Selected:none AfterSel"},
};

// Pairs each mode with each row of the table: 2 x 9 = 18 cases. A new row is therefore run for
// files and for songs.
std::vector<ModeClickCase> AllClickCases() {
    std::vector<ModeClickCase> cases;
    for (TCvnUltraTreeShowMode mode : {TCvnUltraTreeShowMode::usmFolder, TCvnUltraTreeShowMode::usmArtist}) {
        for (const ClickCase& click : ClickCases)
            cases.push_back({mode, click});
    }
    return cases;
}

} // namespace

TEST_P(ClickSelection, GivesTheSetAndTheEventsInOrder) {
    const ModeClickCase& c = GetParam();
    Build(c.mode);
    Select("BC");
    const QPoint at = c.click.target == '-' ? Blank() : On(c.click.target);
    Press(*browser, at, c.click.button, c.click.modifiers);
    // Checked before the release too, since the set must already be final when the button goes
    // down.
    EXPECT_EQ(Selection(), c.click.selectedAfter) << "at the press";
    Release(*browser, at, c.click.button);
    EXPECT_EQ(Selection(), c.click.selectedAfter);
    EXPECT_EQ(Joined(log), c.click.events);
    // The pressed node is kept apart from the set: Ctrl-click on B takes B out of the selection,
    // yet SelFile or SelSong still gives B. The cast gives both branches a common pointer type.
    const std::string pressed = NameOf(c.mode == TCvnUltraTreeShowMode::usmFolder
                                           ? static_cast<TCvnUltraTreeShowObject*>(browser->SelFile())
                                           : browser->SelSong());
    EXPECT_EQ(pressed, c.click.target == '-' ? "none" : std::string(1, c.click.target));
}

INSTANTIATE_TEST_SUITE_P(CvnUltraTreeShowPointer, ClickSelection, testing::ValuesIn(AllClickCases()),
                         [](const testing::TestParamInfo<ModeClickCase>& info) {
                             return std::string(ModeName(info.param.mode)) + info.param.click.name;
                         });

namespace {

class PointerInEveryMode : public PointerTest, public testing::WithParamInterface<TCvnUltraTreeShowMode> {};

std::string ModeTestName(const testing::TestParamInfo<TCvnUltraTreeShowMode>& info) {
    return ModeName(info.param);
}

} // namespace

// Without Ctrl or Shift the band replaces the selection; with either it adds.
TEST_P(PointerInEveryMode, BandSelectsWhatItCoversOrAddsWithCtrlAndEndsAtTheRelease) {
    Build(GetParam());
    // In folder mode this is (14, 69), left of and above A, so the press lands on no file and can
    // start a band instead of a drag.
    const QPoint start = On('A') - QPoint(20, 10);
    // In folder mode the band ends at (284, 84), above C's row at y 100, so it covers A and B but
    // not C.
    const QPoint end = On('B') + QPoint(0, 5);
    for (const auto& [modifiers, expected] : {std::pair{Qt::KeyboardModifiers{}, "AB"},
                                              std::pair{Qt::KeyboardModifiers{Qt::ControlModifier}, "ABC"},
                                              std::pair{Qt::KeyboardModifiers{Qt::ShiftModifier}, "ABC"}}) {
        SCOPED_TRACE(expected);
        Select("C");
        Press(*browser, start);
        // The modifiers are sent with the move while the press goes without any, so the band has
        // to read them as it grows.
        Move(*browser, end, Qt::LeftButton, modifiers);
        EXPECT_EQ(Selection(), expected);
        EXPECT_TRUE(browser->BandActive());
        const QImage& image = Painted();
        const QPoint inside = start + QPoint(5, 3);
        EXPECT_NE(PixelAt(image, inside), PixelAt(image, end + QPoint(5, 5))) << "the band shows";
        Release(*browser, end);
        EXPECT_FALSE(browser->BandActive());
        EXPECT_EQ(Selection(), expected) << "the release keeps what the band chose";
        // A plain click on blank space logs the same with one SelChange less; the extra one comes
        // from the band changing the set.
        EXPECT_EQ(Joined(log), "SelChange SelChange Selected:none AfterSel");
        log.clear();
    }
}

// Qt gives press, release, double click, release: the double click fires once,
// changes nothing, and the next real press works as any press.
TEST_P(PointerInEveryMode, DoubleClickFiresOnceAndTheNextPressStillWorks) {
    Build(GetParam());
    // Selecting A first gives the double click on B something it could wrongly change.
    Click(On('A'));
    log.clear();
    DoubleClick(*browser, On('B'));
    Release(*browser, On('B'));
    // The release that follows a double click must add nothing, neither Selected nor AfterSel.
    EXPECT_EQ(Joined(log), "DblClick");
    EXPECT_EQ(Selection(), "A");
    log.clear();
    Click(On('C'));
    EXPECT_EQ(Selection(), "C");
    EXPECT_EQ(Joined(log), "SelChange BeforeSel Selected:C AfterSel");
}

TEST_P(PointerInEveryMode, ArrowsScrollByOnePixelAndPagesByEightyPercent) {
    // A page is 80 percent of the view height: 400 x 0.8 = 320 pixels. Thirty folders or artists
    // make the content far taller than that, so the steps down are not cut short.
    SizeBrowser(525, 400);
    if (GetParam() == TCvnUltraTreeShowMode::usmFolder)
        AddFolders(30, 3);
    else
        AddArtists(30, 1, 3);
    Relayout();
    corvane_test::SendKey(*browser, Qt::Key_Down);
    corvane_test::SendKey(*browser, Qt::Key_Down);
    EXPECT_EQ(browser->VisiblePosY(), 2);
    corvane_test::SendKey(*browser, Qt::Key_PageDown);
    EXPECT_EQ(browser->VisiblePosY(), 2 + 320);
    corvane_test::SendKey(*browser, Qt::Key_Up);
    EXPECT_EQ(browser->VisiblePosY(), 321);
    // The first page up goes from 321 to 1; the second has less than a page left and must stop at
    // 0.
    corvane_test::SendKey(*browser, Qt::Key_PageUp);
    corvane_test::SendKey(*browser, Qt::Key_PageUp);
    EXPECT_EQ(browser->VisiblePosY(), 0);
}

INSTANTIATE_TEST_SUITE_P(CvnUltraTreeShowPointer, PointerInEveryMode,
                         testing::Values(TCvnUltraTreeShowMode::usmFolder, TCvnUltraTreeShowMode::usmArtist),
                         ModeTestName);

namespace {

// A fixture without a parameter, because GoogleTest does not let TEST_F use a fixture that takes
// its parameter from WithParamInterface.
class CvnUltraTreeShowPointer : public PointerTest {};

} // namespace

// The My Habits view shows one file in several folders: Ctrl-click marks the
// node clicked, not every node of its id.
TEST_F(CvnUltraTreeShowPointer, CtrlClickMarksOnlyTheNodeClickedOfAFileShownTwice) {
    SizeBrowser(525, 600);
    AddFolders(2, 1);
    TCvnUltraTreeShowFile* first = browser->TopDir()->TopFile();
    TCvnUltraTreeShowFile* second = browser->TopDir()->Next()->TopFile();
    // Both nodes get the same id, so a selection that looked nodes up by id alone would mix them
    // up.
    first->SetFileId(7);
    second->SetFileId(7);
    Relayout();
    // Leaves out the scroll position, which is fine here because two short folders fit in the
    // 600-pixel view.
    auto at = [](const TCvnUltraTreeShowFile* f) { return QPoint(f->Left() + 10, f->Top() + 5); };

    Click(at(second), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(browser->SelCount(), 1);
    EXPECT_EQ(browser->SelItem(0), second);
    const QImage& image = Painted();
    // Reads 2 pixels inside the file's left edge, where the focus background shows for a selected
    // node.
    EXPECT_EQ(PixelAt(image, at(second) - QPoint(8, 0)), FocusBk);
    EXPECT_NE(PixelAt(image, at(first) - QPoint(8, 0)), FocusBk);

    Click(at(first), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(browser->SelCount(), 2);
    EXPECT_EQ(browser->SelItem(0), first) << "same id: in the order of the view";
    EXPECT_EQ(browser->SelIndexOf(second), 1);
    // A second Ctrl-click takes out the node clicked and leaves its twin selected, although both
    // have id 7.
    Click(at(second), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(browser->SelCount(), 1);
    EXPECT_EQ(browser->SelItem(0), first);
}

struct AreaCase {
    const char* name;
    QPoint at; // client point in a 525-wide artist view with one album of 3 songs
    TCvnUltraTreeShowArea area;
    // The joined log of a right press and release at the point. The song row begins with SelChange
    // and BeforeSel, because a song press also changes the selection.
    const char* rightRelease;
};

void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << c.name << " at (" << c.at.x() << ", " << c.at.y() << ")";
}

class ArtistArea : public PointerTest, public testing::WithParamInterface<AreaCase> {};

// The album action button is 20 x 10 at the caption box's right, 16 pixels in.
TEST_P(ArtistArea, RightReleaseFiresTheEventOfThePressedArea) {
    // Without this bitmap the action button would have no size to hit, so it is written and loaded
    // before the view is built.
    WriteSolidImage(ImageFolder() + "AlbumActBtn.bmp", {20, 10}, 0xFF00FF00);
    LoadImages();
    Build(TCvnUltraTreeShowMode::usmArtist);
    Click(GetParam().at, Qt::RightButton);
    EXPECT_EQ(browser->Area(), GetParam().area);
    EXPECT_EQ(Joined(log), GetParam().rightRelease);
    // The artist counts as pressed for every point in the table, even the album margin; a song is
    // set just for the song row.
    EXPECT_EQ(browser->SelArtist(), browser->TopArtist());
    EXPECT_EQ(browser->SelSong() != nullptr, GetParam().area == TCvnUltraTreeShowArea::mlaSong);
}

// The button point is the button's centre: the caption box ends at x 513, so the button spans 477
// to 496 and 513 - 16 - 10 = 487.
INSTANTIATE_TEST_SUITE_P(
    CvnUltraTreeShowPointer, ArtistArea,
    testing::Values(
        AreaCase{"ArtistTitle",
                 {100, 20},
                 TCvnUltraTreeShowArea::mlaArtistTitle,
                 "ArtistTitleRightClick AfterSel"},
        AreaCase{
            "AlbumTitle", {300, 55}, TCvnUltraTreeShowArea::mlaAlbumTitle, "AlbumTitleRightClick AfterSel"},
        AreaCase{
            "AlbumActBtn", {513 - 16 - 10, 54}, TCvnUltraTreeShowArea::mlaAbmActBtn, "RightClick AfterSel"},
        AreaCase{
            "AlbumCover", {80, 120}, TCvnUltraTreeShowArea::mlaAlbumCover, "AlbumCoverRightClick AfterSel"},
        AreaCase{
            "Song", {190, 75}, TCvnUltraTreeShowArea::mlaSong, "SelChange BeforeSel RightClick AfterSel"},
        AreaCase{"AlbumMargin", {5, 120}, TCvnUltraTreeShowArea::mlaArtist, "RightClick AfterSel"}),
    [](const testing::TestParamInfo<AreaCase>& info) { return info.param.name; });

TEST_F(CvnUltraTreeShowPointer, CoverPressSelectsTheAlbumAndABlankPressKeepsTheArtist) {
    Build(TCvnUltraTreeShowMode::usmArtist);
    // The same cover point as in the AlbumCover case. It sets the pressed album but selects none
    // of its songs.
    Click({80, 120});
    EXPECT_EQ(browser->SelAlbum(), browser->TopArtist()->GetAlbum(0));
    EXPECT_EQ(Selection(), "");
    Click({100, 590}); // below the last artist
    EXPECT_EQ(browser->Area(), TCvnUltraTreeShowArea::mlaWorkArea);
    // Artist mode differs from folder mode here: a press outside the content keeps SelArtist,
    // while SelDir is emptied.
    EXPECT_EQ(browser->SelArtist(), browser->TopArtist());
}

TEST_F(CvnUltraTreeShowPointer, FolderPressOutsideEveryFolderEmptiesSelDir) {
    Build(TCvnUltraTreeShowMode::usmFolder);
    Click(On('A'));
    EXPECT_EQ(browser->SelDir(), browser->TopDir());
    // One folder with three files is 150 pixels high, so y 590 is well below it.
    Click({100, 590});
    EXPECT_EQ(browser->SelDir(), nullptr);
    EXPECT_EQ(browser->Area(), TCvnUltraTreeShowArea::mlaWorkArea);
}

// A pressed file is dragged once the pointer moves more than 5 pixels; nothing
// takes the drop, and the release ends the drag with the press and the band.
TEST_F(CvnUltraTreeShowPointer, DragOfAFileShowsItsCursorsAndEndsCleanlyAtTheRelease) {
    Build(TCvnUltraTreeShowMode::usmFolder);
    Press(*browser, On('A'));
    // The move is 5 pixels on each axis, about 7.1 along the diagonal, so the limit applies to
    // each axis and not to the straight distance.
    Move(*browser, On('A') + QPoint(5, -5), Qt::LeftButton);
    EXPECT_EQ(browser->DragObject(), nullptr) << "5 pixels are not enough";
    // Six pixels on one axis are enough to start the drag.
    Move(*browser, On('A') + QPoint(0, 6), Qt::LeftButton);
    ASSERT_NE(browser->DragObject(), nullptr);
    EXPECT_EQ(browser->DragObject()->Source(), browser.get());
    EXPECT_EQ(browser->cursor().shape(), Qt::BlankCursor);
    Move(*browser, {-30, 40}, Qt::LeftButton);
    EXPECT_EQ(browser->cursor().shape(), Qt::ForbiddenCursor) << "outside the browser";
    // Drops what the press logged, so the check after the release covers the end of the drag
    // alone.
    log.clear();
    Release(*browser, {-30, 40});
    EXPECT_EQ(browser->DragObject(), nullptr);
    EXPECT_EQ(browser->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Joined(log), "") << "nothing takes the drop";
    EXPECT_EQ(Selection(), "A");

    // A move with the left button still reported as held would start a band if the browser
    // believed the press was going on.
    Move(*browser, Blank(), Qt::LeftButton);
    EXPECT_FALSE(browser->BandActive()) << "the press ended with the drag";
    Click(On('B'));
    EXPECT_EQ(Selection(), "B");
}

TEST_F(CvnUltraTreeShowPointer, WithoutDragModeOrInArtistModeNothingIsDragged) {
    Build(TCvnUltraTreeShowMode::usmFolder);
    browser->SetUseDragMode(false);
    Press(*browser, On('A'));
    // Far beyond the drag limit, yet a press on a file must not turn into a band either when
    // dragging is off.
    Move(*browser, On('A') + QPoint(0, 40), Qt::LeftButton);
    EXPECT_EQ(browser->DragObject(), nullptr);
    EXPECT_FALSE(browser->BandActive());
    Release(*browser, On('A') + QPoint(0, 40));
    // The log equals that of a plain click, so the long move made no difference to the events.
    EXPECT_EQ(Joined(log), "SelChange BeforeSel Selected:A AfterSel");

    // A new browser is used so that the switched-off drag mode does not carry over; here artist
    // mode itself has to prevent the drag.
    browser = std::make_unique<TCvnUltraTreeShow>();
    // The old entries point into the browser just replaced, and Build would add the songs behind
    // them, so On('A') would follow a dead pointer.
    nodes.clear();
    Build(TCvnUltraTreeShowMode::usmArtist);
    Press(*browser, On('A'));
    Move(*browser, On('A') + QPoint(0, 40), Qt::LeftButton);
    EXPECT_EQ(browser->DragObject(), nullptr);
    EXPECT_FALSE(browser->BandActive());
}

// The folder action button is 20 x 10, 16 pixels in from the caption box's right, centred.
TEST_F(CvnUltraTreeShowPointer, FolderCaptionAndActionButtonReleasesFireTheirEvents) {
    WriteSolidImage(ImageFolder() + "DirActBtn.bmp", {20, 10}, 0xFF00FF00);
    LoadImages();
    Build(TCvnUltraTreeShowMode::usmFolder);
    // Record does not cover this event, so it is attached here, after Build.
    browser->OnDirActBtnClick = [this](TCvnUltraTreeShow*) { log.emplace_back("DirActBtnClick"); };
    // The button's centre: it spans x 489 to 508 and y 20 to 29.
    const QPoint button(525 - 16 - 10, 25);
    Click(button);
    EXPECT_EQ(browser->Area(), TCvnUltraTreeShowArea::mlaDirActBtn);
    Click(button, Qt::RightButton);
    Click({100, 20}, Qt::RightButton);
    EXPECT_EQ(browser->Area(), TCvnUltraTreeShowArea::mlaDirTitle);
    // One log for three clicks. A left click on the button fires its own event, a right click
    // there gives the general RightClick, and the caption has its own right-click event.
    EXPECT_EQ(Joined(log), "DirActBtnClick AfterSel RightClick AfterSel DirTitleRightClick AfterSel");
}

// Entries go by id, then by place in the view; deleting by index keeps that order.
TEST_F(CvnUltraTreeShowPointer, SelectionIsOrderedByIdThenPlaceAndDeletesByIndex) {
    SizeBrowser(525, 600);
    AddFolders(2, 2);
    const std::vector<TCvnUltraTreeShowFile*> first = browser->TopDir()->Files();
    const std::vector<TCvnUltraTreeShowFile*> second = browser->TopDir()->Next()->Files();
    // The ids are 5 and 3 in the first folder, 3 and 9 in the second. Sorted by id, with the tie
    // on 3 settled by place, that gives first[1], second[0], first[0], second[1].
    first[0]->SetFileId(5);
    first[1]->SetFileId(3);
    second[0]->SetFileId(3);
    second[1]->SetFileId(9);
    Relayout();
    // Added in a mixed order, so a list that simply kept insertion order would fail.
    for (TCvnUltraTreeShowFile* file : {second[1], second[0], first[0], first[1]})
        browser->SetSelFile(file);

    const std::vector<TCvnUltraTreeShowObject*> ordered{first[1], second[0], first[0], second[1]};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(browser->SelItem(i), ordered[static_cast<size_t>(i)]) << "entry " << i;
    // Two entries have id 3; the lookup gives the first of them, and an id not selected gives -1.
    EXPECT_EQ(browser->FileSelection().IndexOfId(3), 0);
    EXPECT_EQ(browser->FileSelection().IndexOfId(9), 3);
    EXPECT_EQ(browser->FileSelection().IndexOfId(4), -1);

    browser->SelDelete(1);
    // Three entries are left after the first delete, so the valid indexes are 0 to 2. Index 3 and
    // -1 must be ignored without removing anything.
    browser->SelDelete(3); // out of range now
    browser->SelDelete(-1);
    ASSERT_EQ(browser->SelCount(), 3);
    EXPECT_EQ(browser->SelIndexOf(second[0]), -1);
    EXPECT_EQ(browser->SelItem(0), first[1]);
    EXPECT_EQ(browser->SelItem(1), first[0]);
    EXPECT_EQ(browser->SelItem(2), second[1]);
    // Reading one past the last entry gives null, so callers can test the result instead of the
    // index.
    EXPECT_EQ(browser->SelItem(3), nullptr);
}
