/*
 * Exercises the TCvnUltraPlaylist control through its calls and through synthetic mouse and wheel
 * events, both as a text list and as a grid of buttons. A press remembers the entry under the
 * pointer, and a release far enough away looks up a drop target, reports old position and target
 * through OnBeforeMoved and then reorders the entries. The expected numbers rest on one layout:
 * four text rows of 16 pixels, or eight columns by three rows of buttons, starting at (2, 2).
 */
#include "ui/nowplaying/CvnUltraPlaylist.h"

#include "library/lists/CvnPlaylistManager.h"

#include "ui/support/MouseEvents.h"
#include "ui/support/PlaylistFixture.h"

#include <QCoreApplication>
#include <QWheelEvent>

#include <vector>

using namespace ui_test;

namespace {

using Mode = TCvnUltraPlaylistShowMode;

class CvnUltraPlaylist : public PlaylistTest {
protected:
    // Drags the entry at index by its middle, releasing dy pixels lower.
    void DragTextEntry(int index, int dy) {
        const QPoint from = Bounds(index).center();
        Press(list, from);
        // An intermediate move with the button held, as in a real drag; the drop is judged by
        // where the release happens.
        Move(list, from + QPoint(0, dy / 2), Qt::LeftButton);
        Release(list, from + QPoint(0, dy));
    }

    void Wheel(int delta) {
        // Qt counts 120 units to a wheel notch, and a negative delta scrolls down. The event is
        // delivered before sendEvent returns, so it can live on the stack.
        const QPointF at(10, 10);
        QWheelEvent event(at, list.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&list, &event);
    }

    // Old position and drop target of each move. The target is counted while the entry is still in
    // its old place, so it can be as high as Count().
    std::vector<std::pair<int, int>> moves;
    void RecordMoves() {
        list.OnBeforeMoved = [this](TCvnUltraPlaylist* sender, int current, int newIndex) {
            EXPECT_EQ(sender, &list);
            moves.emplace_back(current, newIndex);
        };
    }
};

// The file ids AddEntries gives to the first five entries, so that expected orders read as
// letters.
constexpr int A = 101, B = 102, C = 103, D = 104, E = 105;

} // namespace

TEST_F(CvnUltraPlaylist, IdsAreOneAfterThePositionThroughAddsAndDeletes) {
    AddEntries(3);
    EXPECT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetItem(i)->Id(), i + 1);
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);

    list.DeleteItem(0);
    // Positions outside the list are ignored, so two entries remain after the one real delete.
    list.DeleteItem(5);
    list.DeleteItem(-1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(FileIds(), (std::vector<int32_t>{B, C}));
    EXPECT_EQ(list.GetItem(0)->Id(), 1);
    EXPECT_EQ(list.GetItem(1)->Id(), 2);
    EXPECT_EQ(list.AddItem()->Id(), 3);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.AddItem()->Id(), 1);
}

TEST_F(CvnUltraPlaylist, TextListOfTheFormShowsFourRowsOfSixteenPixels) {
    AddEntries(6);
    EXPECT_EQ(list.ClientAreaWidth(), 286);
    EXPECT_EQ(list.ClientAreaHeight(), 64);
    EXPECT_EQ(list.ColCount(), 1);
    EXPECT_EQ(list.RowCount(), 4);
    // All rows needed, whether shown or not; RowCount is how many of them fit, 64 / 16 = 4.
    EXPECT_EQ(list.AllRowCount(), 6);
    EXPECT_EQ(list.ItemProperty().Width(), 284);
    EXPECT_EQ(list.ItemProperty().Height(), 16);
    EXPECT_EQ(list.ItemProperty().NormalValues().BkColor(), list.BkColor());
    EXPECT_EQ(Bounds(0), QRect(2, 2, 284, 16));
    EXPECT_EQ(Bounds(3), QRect(2, 50, 284, 16));
    EXPECT_EQ(Bounds(4), QRect(0, 0, 0, 0)) << "below the shown rows";
    EXPECT_EQ(list.ItemAtPoint({100, 20}), list.GetItem(1));
    EXPECT_EQ(list.ItemAtPoint({100, 67}), nullptr) << "bottom border";
}

TEST_F(CvnUltraPlaylist, GridOfTheFormShowsEightColumnsAndThreeRows) {
    AddEntries(30);
    list.SetShowMode(Mode::plsmButtonList);
    EXPECT_EQ(list.ItemProperty().ShowMode(), Mode::plsmButtonList);
    EXPECT_EQ(list.ColCount(), 8);
    EXPECT_EQ(list.RowCount(), 3);
    // 30 buttons in rows of eight need four rows, one more than is shown.
    EXPECT_EQ(list.AllRowCount(), 4);
    EXPECT_EQ(Bounds(0), QRect(2, 2, 34, 20));
    EXPECT_EQ(Bounds(9), QRect(2 + 37, 2 + 23, 34, 20)) << "placement steps by size + spacing + 2";
    EXPECT_EQ(Bounds(23), QRect(2 + 7 * 37, 2 + 2 * 23, 34, 20)) << "reaches past the client area";
    EXPECT_EQ(Bounds(24), QRect(0, 0, 0, 0));

    ResizeTo(20, ControlHeight);
    EXPECT_EQ(list.ColCount(), 1) << "too narrow for one button still lays out one column";
    EXPECT_EQ(list.AllRowCount(), 30);

    list.SetShowMode(Mode::plsmTextList);
    ResizeTo(ControlWidth, ControlHeight);
    EXPECT_EQ(list.ItemProperty().Height(), 16) << "text defaults replace the grid's";
    EXPECT_EQ(Bounds(0), QRect(2, 2, 284, 16));
}

TEST_F(CvnUltraPlaylist, TopRowStaysWithinTheRowsThatExist) {
    AddEntries(10);
    // Ten rows with four shown leave 6 as the highest top row; larger requests are cut to it and
    // negative ones to 0.
    const struct {
        int request;
        int topRow;
    } cases[] = {{3, 3}, {6, 6}, {7, 6}, {100, 6}, {-2, 0}};
    for (const auto& c : cases) {
        list.SetTopRow(c.request);
        EXPECT_EQ(list.TopRow(), c.topRow) << "asked for " << c.request;
    }
    list.SetTopRow(2);
    EXPECT_EQ(Bounds(2), QRect(2, 2, 284, 16));
    EXPECT_TRUE(list.GetItem(1)->IsHidden());

    // A page is the four rows shown: 2 + 4 = 6, and back to 2.
    list.PageDown();
    EXPECT_EQ(list.TopRow(), 6);
    list.PageUp();
    EXPECT_EQ(list.TopRow(), 2);

    list.SetShowMode(Mode::plsmButtonList);
    EXPECT_EQ(list.TopRow(), 0) << "ten buttons fit in the grid's rows";

    list.SetShowMode(Mode::plsmTextList);
    list.SetTopRow(6);
    list.DeleteItem(9);
    list.DeleteItem(8);
    list.Resize();
    // Eight entries are left, so the highest top row is 8 - 4 = 4.
    EXPECT_EQ(list.TopRow(), 4) << "the layout pulls the rows back after deletes";
}

TEST_F(CvnUltraPlaylist, WheelStepsScrollOneRowAndAlwaysReportAChange) {
    AddEntries(6);
    int changes = 0;
    list.OnChanged = [&](TCvnUltraPlaylist* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    Wheel(-120);
    EXPECT_EQ(list.TopRow(), 1);
    // Two notches ask for row 3 but six entries allow only row 2. Both notches are still reported,
    // which makes three changes in all.
    Wheel(-240);
    EXPECT_EQ(list.TopRow(), 2) << "already at the last row";
    EXPECT_EQ(changes, 3);
    Wheel(60);
    EXPECT_EQ(changes, 3) << "half a notch";
    // Joins the half notch kept from before into a full 120 and scrolls one row up.
    Wheel(60);
    EXPECT_EQ(list.TopRow(), 1);
    EXPECT_EQ(changes, 4);
}

TEST_F(CvnUltraPlaylist, PlayIndexScrollsItsRowIntoView) {
    AddEntries(20);
    list.SetPlayIndex(10);
    // A row below the shown ones is brought in at the bottom: 10 - 3 = 7. One above them, as 2 is
    // next, becomes the top row.
    EXPECT_EQ(list.TopRow(), 7);
    EXPECT_EQ(Bounds(10), QRect(2, 50, 284, 16));
    list.SetPlayIndex(2);
    EXPECT_EQ(list.TopRow(), 2);
    list.SetPlayIndex(4);
    EXPECT_EQ(list.TopRow(), 2) << "already shown";

    list.SetShowMode(Mode::plsmButtonList);
    list.SetPlayIndex(19);
    EXPECT_EQ(list.TopRow(), 0) << "row 2 of the grid is shown";
}

TEST_F(CvnUltraPlaylist, SettingPlayIndexRepaintsEvenWhenPlayStops) {
    AddEntries(4);
    list.SetPlayIndex(1);
    // Makes the buffer valid, so the checks below can tell whether setting the index asked for a
    // new picture.
    list.PaintNow();
    list.SetPlayIndex(1);
    EXPECT_TRUE(list.BufferValid()) << "unchanged";
    list.SetPlayIndex(-1);
    EXPECT_FALSE(list.BufferValid());
    EXPECT_EQ(list.PlayIndex(), -1);
}

TEST_F(CvnUltraPlaylist, DraggingATextEntryMovesItBeforeTheDropTarget) {
    AddEntries(4);
    RecordMoves();
    // D's middle taken up between the middles of A and B.
    DragTextEntry(3, -38);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{3, 1}}));
    EXPECT_EQ(FileIds(), (std::vector<int32_t>{A, D, B, C}));
    EXPECT_EQ(list.GetItem(1)->Id(), 2);
    EXPECT_EQ(list.DownItem(), nullptr);

    // The entries are moved without a handler too. The dragged middle passes that of the last row,
    // so D goes back to the end.
    list.OnBeforeMoved = nullptr;
    DragTextEntry(1, 38);
    EXPECT_EQ(FileIds(), (std::vector<int32_t>{A, B, C, D}));

    moves.clear();
    RecordMoves();
    // A taken down between the middles of C and D.
    DragTextEntry(0, 34);
    // A's middle ends at about 43, between C's at 42 and D's at 58, so the target is 3. Taking A
    // out from above shifts the rest up by one, and A ends at position 2.
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(FileIds(), (std::vector<int32_t>{B, C, A, D}));
    EXPECT_EQ(Bounds(2), QRect(2, 34, 284, 16));
}

TEST_F(CvnUltraPlaylist, ADropBeyondTheLastEntryMovesToTheEnd) {
    AddEntries(4);
    RecordMoves();
    DragTextEntry(0, 56);
    // The target equals the number of entries, which means behind the last one.
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_EQ(FileIds(), (std::vector<int32_t>{B, C, D, A}));
}

TEST_F(CvnUltraPlaylist, APressMovedNoMoreThanFourPixelsIsNoDrop) {
    AddEntries(4);
    RecordMoves();
    Press(list, {100, 16});
    EXPECT_EQ(list.SelectedItem(), list.GetItem(0));
    EXPECT_EQ(list.DownItem(), list.GetItem(0));
    // Exactly four pixels, from the first row into the second: still a click, so the selection
    // goes to the entry under the release.
    Release(list, {100, 20});
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(list.SelectedItem(), list.GetItem(1)) << "the entry under the release";
    EXPECT_EQ(list.DownItem(), nullptr);

    Press(list, {100, 10}, Qt::RightButton);
    Release(list, {100, 40}, Qt::RightButton);
    EXPECT_TRUE(moves.empty()) << "only the left button drags";
    // The right button selects at the press; its release over the third row changes nothing.
    EXPECT_EQ(list.SelectedItem(), list.GetItem(0));

    Press(list, {100, 67});
    EXPECT_EQ(list.SelectedItem(), nullptr) << "pressed beside the entries";
}

TEST_F(CvnUltraPlaylist, DraggingAButtonGoesByItsHorizontalCentre) {
    AddEntries(10);
    list.SetShowMode(Mode::plsmButtonList);
    RecordMoves();
    Press(list, {10, 10});
    // In the grid only the distance across counts: 30 pixels down do not make this a drag.
    Release(list, {14, 40});
    EXPECT_TRUE(moves.empty()) << "four pixels across";

    // Grabbed 8 pixels in, released at 100: the button's centre is at 109,
    // between the middles of buttons 2 and 3.
    Press(list, {10, 10});
    Release(list, {100, 10});
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(list.GetItem(2)->FileId(), A);
}

namespace {

// One lookup in the grid. The centre is that of the dragged button, not the pointer, and the
// target is the position to go before, or the number of entries for the end.
struct DropCase {
    const char* name;
    int entries;
    int topRow;
    QPoint centre;
    int target;
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name << ": " << c.entries << " entries, top row " << c.topRow << ", centre (" << c.centre.x()
        << ", " << c.centre.y() << ") -> " << c.target;
}

// Buttons are 34 by 20, placed every 37 across and 23 down from (2, 2): the
// middle of column c is 19 + 37c, row r spans 2 + 23r .. 22 + 23r.
class GridDropTarget : public PlaylistTest, public testing::WithParamInterface<DropCase> {};

// The target is the first button in the row whose middle is not left of the centre. In the second
// row 150 lies between the middles 130 and 167, so column 4 gives 8 + 4 = 12. At 280, past the
// last middle of 278, the target is the first button of the next row. Heights such as 24, between
// rows ending at 22 and starting at 25, give none; negative coordinates become (0, 0), above the
// first row. Scrolled by two rows, counting starts at 16.
const DropCase GridDropCases[] = {
    {"LeftHalfOfTheFirstButton", 20, 0, {5, 10}, 0},
    {"BetweenTheFirstTwoMiddles", 20, 0, {30, 10}, 1},
    {"RightHalfOfARowsLastButton", 20, 0, {280, 10}, 8},
    {"LeftHalfOfARowsFirstButton", 20, 0, {5, 35}, 8},
    {"MiddleOfTheSecondRow", 20, 0, {150, 35}, 12},
    {"InTheLastRow", 20, 0, {100, 60}, 19},
    {"PastTheLastButton", 20, 0, {150, 58}, 20},
    {"GapBetweenRows", 20, 0, {100, 24}, TCvnUltraPlaylist::NoDropTarget},
    {"BelowTheLastRow", 20, 0, {100, 75}, TCvnUltraPlaylist::NoDropTarget},
    {"NegativeCoordinatesCountAsZero", 20, 0, {-30, -5}, TCvnUltraPlaylist::NoDropTarget},
    {"FirstShownRowOfAScrolledGrid", 48, 2, {5, 10}, 16},
    {"SecondShownRowOfAScrolledGrid", 48, 2, {30, 35}, 25},
    {"PastTheShownRowsGoesBeforeTheFirstHiddenButton", 48, 2, {280, 56}, 40},
    {"PastTheLastButtonOfAScrolledGrid", 40, 2, {280, 56}, 40},
};

} // namespace

TEST_P(GridDropTarget, IsTheEntryToGoBefore) {
    const DropCase& c = GetParam();
    AddEntries(c.entries);
    list.SetShowMode(Mode::plsmButtonList);
    list.SetTopRow(c.topRow);
    // The top row is cut to the rows that exist, so a case with too few entries would otherwise
    // test another position than it says.
    ASSERT_EQ(list.TopRow(), c.topRow);
    EXPECT_EQ(list.FindDropTarget(c.centre), c.target);
}

INSTANTIATE_TEST_SUITE_P(CvnUltraPlaylist, GridDropTarget, testing::ValuesIn(GridDropCases),
                         [](const testing::TestParamInfo<DropCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CvnUltraPlaylist, TextDropTargetsOfAScrolledList) {
    AddEntries(10);
    list.SetTopRow(3);
    // Shown: entries 3..6 at rows from y 2, 18, 34, 50; middles 10, 26, 42, 58.
    const struct {
        int y;
        int target;
    } cases[] = {{0, 3}, {10, 3}, {11, 4}, {26, 4}, {57, 6}, {58, 6}, {59, 7}, {67, 7}};
    // A centre exactly on a middle still goes before that entry: 10 gives 3 and 11 gives 4.
    // Heights in the border, 0 and 67, still get the nearest end of the shown rows, unlike in the
    // grid.
    for (const auto& c : cases)
        EXPECT_EQ(list.FindDropTarget({100, c.y}), c.target) << "y " << c.y;

    list.SetTopRow(6);
    EXPECT_EQ(list.FindDropTarget({100, 59}), 10) << "past the last entry";
    // An empty list has no place to drop on, not even position 0.
    list.Clear();
    EXPECT_EQ(list.FindDropTarget({100, 10}), TCvnUltraPlaylist::NoDropTarget);
}

TEST_F(CvnUltraPlaylist, HoverMakesTheHotEntryAndLeavingClearsIt) {
    AddEntries(4);
    std::vector<TCvnUltraPlaylistItem*> overs;
    list.OnOverItem = [&](TCvnUltraPlaylist*, TCvnUltraPlaylistItem* item) { overs.push_back(item); };
    Move(list, {100, 20});
    Move(list, {110, 21});
    Move(list, {100, 67});
    Move(list, {100, 40});
    // Each move is reported, even when the entry under the pointer stays the same, and the border
    // reports nullptr.
    EXPECT_EQ(overs, (std::vector<TCvnUltraPlaylistItem*>{list.GetItem(1), list.GetItem(1), nullptr,
                                                          list.GetItem(2)}));
    EXPECT_EQ(list.HotItem(), list.GetItem(2));

    Press(list, {100, 10});
    Move(list, {100, 30}, Qt::LeftButton);
    EXPECT_EQ(list.HotItem(), list.GetItem(2)) << "a drag leaves the hot entry alone";
    EXPECT_EQ(overs.size(), 4U);
    // Released where it was pressed, so nothing is moved and the order stays as it was.
    Release(list, {100, 10});

    Leave(list);
    EXPECT_EQ(list.HotItem(), nullptr);
    EXPECT_EQ(overs.back(), nullptr);
}

TEST_F(CvnUltraPlaylist, DeletingAnEntryForgetsEveryReferenceToIt) {
    AddEntries(4);
    RecordMoves();
    // The control keeps plain pointers to its hot, pressed and selected entries; each must be
    // dropped along with its entry or it would dangle.
    Move(list, {100, 20});
    ASSERT_EQ(list.HotItem(), list.GetItem(1));
    list.DeleteItem(1);
    EXPECT_EQ(list.HotItem(), nullptr);

    Press(list, {100, 10});
    ASSERT_EQ(list.DownItem(), list.GetItem(0));
    list.DeleteItem(0);
    list.Resize();
    EXPECT_EQ(list.DownItem(), nullptr);
    EXPECT_EQ(list.SelectedItem(), nullptr);
    list.PaintNow();
    // 30 pixels from the press would be a drag, but with the pressed entry gone there is nothing
    // left to move.
    Release(list, {100, 40});
    EXPECT_TRUE(moves.empty());

    Move(list, {100, 10});
    Press(list, {100, 10});
    // Hot, pressed and selected are one and the same entry here, and Clear has to forget all three
    // at once; the paint afterwards must cope with an empty list.
    list.Clear();
    EXPECT_EQ(list.HotItem(), nullptr);
    EXPECT_EQ(list.DownItem(), nullptr);
    EXPECT_EQ(list.SelectedItem(), nullptr);
    list.PaintNow();
}
