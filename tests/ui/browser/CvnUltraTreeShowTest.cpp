/*
 * Drives a TCvnUltraTreeShow of fixed size and checks its layout, scroll range, painted pixels,
 * folder links and selection. Tests size the browser, fill it with folders and call Relayout
 * before they read heights or positions, while Painted gives the picture after a later scroll or
 * removal. Expected positions are computed from EmptyFolderHeight and RowHeight: 20 empty folders
 * are 1960 pixels high, so a view of 400 scrolls to 1560 at most. Two parameterised fixtures build
 * on the plain one and run one test body over a table of cases.
 */
#include "ui/browser/CvnUltraTreeShow.h"

#include "ui/support/BrowserFixtures.h"
#include "ui/support/SkinFixtures.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>
#include <ostream>

using namespace ui_test;

namespace {

// The background colour is taken from the class under test, but the title and folder colours are
// repeated as literals, so a change in how those are drawn has to be made here as well.
constexpr TColor32 Empty = TCvnUltraTreeShow::EmptyColor;
constexpr TColor32 TitleBk = 0xFFEFEFEF;
constexpr TColor32 FolderBk = 0xFFDFDFDF;
// Height of a folder without files, and what each row of files adds.
constexpr int EmptyFolderHeight = 98;
// Files stand in two columns, so a row holds up to two of them.
constexpr int RowHeight = 26;

// Sends one wheel event straight to the widget. sendEvent returns after the event is handled, so
// the new position can be read at once. In Qt an angle of 120 is one notch, and a negative angle
// scrolls down.
void Wheel(QWidget& w, int angle) {
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &event);
}

class CvnUltraTreeShow : public BrowserTest {};

} // namespace

TEST_F(CvnUltraTreeShow, EmptyBrowserIsAllBackgroundWithNoScrollRange) {
    SizeBrowser(383, 300);
    const QImage& image = Relayout();
    EXPECT_EQ(PixelAt(image, {0, 0}), Empty);
    // The last pixel of the 383 by 300 view, so the background is checked from corner to corner.
    EXPECT_EQ(PixelAt(image, {382, 299}), Empty);
    EXPECT_EQ(browser->ScrollBar().minimum(), 0);
    EXPECT_EQ(browser->ScrollBar().maximum(), 0);
    EXPECT_EQ(browser->TotalHeight(), 0);
    EXPECT_EQ(browser->TopShowDir(), nullptr);
}

TEST_F(CvnUltraTreeShow, ShortListHasBackgroundBelowItAndDoesNotScroll) {
    SizeBrowser(383, 300);
    AddFolders(1, 0);
    const QImage& image = Relayout();
    EXPECT_EQ(browser->TotalHeight(), EmptyFolderHeight);
    EXPECT_EQ(PixelAt(image, {380, 2}), TitleBk);
    EXPECT_EQ(PixelAt(image, {380, 60}), FolderBk);
    // The folder covers rows 0 to 97, which makes row 98 the first one below it.
    EXPECT_EQ(PixelAt(image, {380, EmptyFolderHeight}), Empty);
    EXPECT_EQ(PixelAt(image, {0, 299}), Empty);

    Wheel(*browser, -120);
    // The folder's 98 pixels fit in the view of 300, so a position set directly is pulled back to
    // 0 just as the wheel's is.
    browser->SetVisiblePosY(40);
    EXPECT_EQ(browser->VisiblePosY(), 0);
    EXPECT_EQ(browser->ScrollBar().maximum(), 0);
    EXPECT_EQ(browser->GetLargeChange(), 1);
}

TEST_F(CvnUltraTreeShow, WheelScrollsBySixtyFourPixelsPerNotchAndStopsAtTheEnd) {
    SizeBrowser(383, 400);
    AddFolders(20, 0); // 1960 pixels
    Relayout();
    // 1960 pixels of folders less the 400 in view leave 1560 as the last position.
    EXPECT_EQ(browser->ScrollBar().maximum(), 20 * EmptyFolderHeight - 400);
    EXPECT_EQ(browser->GetLargeChange(), 320);

    Wheel(*browser, -120);
    EXPECT_EQ(browser->VisiblePosY(), 64);
    EXPECT_FALSE(browser->BufferValid()) << "a scroll repaints";
    Wheel(*browser, -60); // half a notch does nothing until the other half
    EXPECT_EQ(browser->VisiblePosY(), 64);
    Wheel(*browser, -60);
    EXPECT_EQ(browser->VisiblePosY(), 128);
    // Forty notches ask for 2560 pixels more from position 128, far past the end, so the position
    // must stop at 1560 and the bar must agree with it.
    Wheel(*browser, -120 * 40);
    EXPECT_EQ(browser->VisiblePosY(), 20 * EmptyFolderHeight - 400);
    EXPECT_EQ(browser->ScrollBar().value(), browser->VisiblePosY());
    Wheel(*browser, 120 * 40);
    EXPECT_EQ(browser->VisiblePosY(), 0);
}

TEST_F(CvnUltraTreeShow, PaintShowsTheFoldersAtTheScrollPosition) {
    SizeBrowser(383, 400);
    AddFolders(100, 0);
    Relayout();
    // Deep in the list, the third row of a folder's caption box starts the view.
    browser->SetVisiblePosY(57 * EmptyFolderHeight + 10);
    const QImage& image = Painted();
    ASSERT_NE(browser->TopShowDir(), nullptr);
    // Captions count from zero and each folder is 98 pixels high, so position 57 * 98 + 10 lies
    // ten pixels inside "folder 57".
    EXPECT_EQ(browser->TopShowDir()->Title().Caption(), "folder 57");
    EXPECT_EQ(PixelAt(image, {380, 0}), TitleBk);
    // View row 45 is row 55 of the folder, which is below its title.
    EXPECT_EQ(PixelAt(image, {380, 45}), FolderBk);
    // The first ten rows of folder 57 are scrolled away, so its successor starts at view row 88.
    EXPECT_EQ(PixelAt(image, {380, EmptyFolderHeight - 10}), TitleBk) << "the next folder";
}

namespace {

// One relayout case. Both file counts are per folder, and startPos is a pixel position in the
// layout before the change, so it must lie within that layout's scroll range.
struct RatioCase {
    const char* name;
    int folders;
    int filesBefore;
    int filesAfter;
    int startPos;
};

// GoogleTest finds this by argument type and uses it to describe the parameter of a failed case in
// words.
void PrintTo(const RatioCase& c, std::ostream* os) {
    *os << c.name << ": " << c.folders << " folders, " << c.filesBefore << " then " << c.filesAfter
        << " files each, scrolled to " << c.startPos;
}

class ScrollRatio : public CvnUltraTreeShow, public testing::WithParamInterface<RatioCase> {};

// One folder's height with files files in two columns.
int FolderHeight(int files) {
    // The division rounds up, so an odd last file still takes a full row: 3 files need 2 rows and
    // give 98 + 52 = 150, and 10 files need 5 rows and give 228.
    return EmptyFolderHeight + (files + 1) / 2 * RowHeight;
}

} // namespace

TEST_P(ScrollRatio, RelayoutKeepsTheScrollRatio) {
    const RatioCase& c = GetParam();
    SizeBrowser(383, 400);
    AddFolders(c.folders, c.filesBefore);
    Relayout();
    browser->SetVisiblePosY(c.startPos);
    const int total = c.folders * FolderHeight(c.filesBefore);
    ASSERT_EQ(browser->TotalHeight(), total);

    // Replaces the files of each folder but leaves the folders linked, so only their heights
    // change. The new layout is not asked for until Resize.
    for (TCvnUltraTreeShowDirectory* dir = browser->TopDir(); dir != nullptr; dir = dir->Next()) {
        dir->ClearFiles();
        for (int f = 0; f < c.filesAfter; ++f)
            dir->AddFileSorted("again " + std::to_string(f));
    }
    browser->Resize();

    const int newTotal = c.folders * FolderHeight(c.filesAfter);
    const float ratio = float(c.startPos) / float(total);
    // The ratio is rounded to float before the product is taken in double and cut to an int, and
    // another order of rounding could differ by a pixel. Position 980 of 1960 becomes 2280 of
    // 4560. At the end of the shrinking list, 4160 of 4560 would give 2736 of 3000, which the
    // limit lowers to 2600.
    const int expected = std::min(int(double(ratio) * newTotal), newTotal - 400);
    EXPECT_EQ(browser->TotalHeight(), newTotal);
    EXPECT_EQ(browser->VisiblePosY(), expected);
    EXPECT_EQ(browser->ScrollBar().value(), expected);
    EXPECT_EQ(browser->ScrollBar().maximum(), newTotal - 400);
}

// Growing lists put the kept offset beyond the old range of the bar, which
// must not clip it; shrinking ones below the new end.
INSTANTIATE_TEST_SUITE_P(CvnUltraTreeShow, ScrollRatio,
                         testing::Values(RatioCase{"HalfwayInAGrowingList", 20, 0, 10, 980},
                                         RatioCase{"HalfwayInAShrinkingList", 20, 10, 0, 2280},
                                         RatioCase{"AtTheEndOfAShrinkingList", 20, 10, 4, 20 * 228 - 400},
                                         RatioCase{"AtTheTop", 20, 0, 10, 0}),
                         [](const testing::TestParamInfo<RatioCase>& info) { return info.param.name; });

TEST_F(CvnUltraTreeShow, FolderListLinksUnlinksAndClears) {
    SizeBrowser(383, 400);
    // With an empty list there is no folder to insert after, so null is passed and b becomes the
    // head. Adding a before it and c after it gives the order a, b, c.
    TCvnUltraTreeShowDirectory* b = browser->InsertDirAfter(nullptr, "b");
    TCvnUltraTreeShowDirectory* a = browser->InsertDirBefore(b, "a");
    TCvnUltraTreeShowDirectory* c = browser->InsertDirAfter(b, "c");
    EXPECT_EQ(browser->TopDir(), a);
    EXPECT_EQ(a->View(), browser.get());

    browser->UnlinkDir(a); // the head leaves: the next one becomes the head
    EXPECT_EQ(browser->TopDir(), b);
    EXPECT_EQ(b->Prev(), nullptr);
    EXPECT_EQ(a->Prev(), nullptr);
    EXPECT_EQ(a->Next(), nullptr);
    // Unlinking took a out of the list without destroying it, so the same folder can be linked
    // again. The order is now b, c, a, with tops at 0, 98 and 196.
    browser->LinkDirAfter(c, a);
    Relayout();
    EXPECT_EQ(b->Top(), 0);
    EXPECT_EQ(c->Top(), EmptyFolderHeight);
    EXPECT_EQ(a->Top(), 2 * EmptyFolderHeight);
    EXPECT_EQ(c->Next(), a);

    browser->SetVisiblePosY(50);
    // The list, height and position must be cleared by this call alone, as no Relayout follows.
    browser->ClearNodes();
    EXPECT_EQ(browser->TopDir(), nullptr);
    EXPECT_EQ(browser->TotalHeight(), 0);
    EXPECT_EQ(browser->VisiblePosY(), 0);
    EXPECT_EQ(browser->ScrollBar().value(), 0);
    EXPECT_EQ(PixelAt(Painted(), {10, 10}), Empty);
}

TEST_F(CvnUltraTreeShow, HiddenBrowserKeepsItsLastPicture) {
    SizeBrowser(383, 300);
    AddFolders(1, 0);
    Relayout();
    // Hiding has to come before ClearNodes: the title colour expected below belongs to a folder
    // that is gone by then, so it can only come from the earlier picture.
    browser->SetShowing(false);
    browser->ClearNodes();
    EXPECT_EQ(PixelAt(Painted(), {380, 2}), TitleBk);
}

namespace {

// One way to remove nodes. The function receives the browser and its first folder, performs the
// removal and checks what is specific to it, while the test body checks what holds for all cases.
struct RemovalCase {
    const char* name;
    std::function<void(TCvnUltraTreeShow&, TCvnUltraTreeShowDirectory&)> remove;
};

void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.name;
}

class Removal : public CvnUltraTreeShow, public testing::WithParamInterface<RemovalCase> {};

} // namespace

// Every removal of a selected and pressed node must leave no reference to it:
// a paint afterwards reads the selection, which ASan watches.
TEST_P(Removal, LeavesNoReferenceToAFreedNode) {
    SizeBrowser(383, 400);
    AddFolders(2, 3);
    Relayout();
    TCvnUltraTreeShowDirectory* dir = browser->TopDir();
    browser->SetSelDir(dir);
    browser->SetSelFile(dir->Next()->TopFile()); // survives every removal but ClearNodes
    // SetSelFile adds to the selection instead of replacing it, so three calls give a count of 3.
    // The first folder's top file comes last to make it the current file, which each case then
    // removes.
    browser->SetSelFile(dir->TopFile()->Next());
    browser->SetSelFile(dir->TopFile());
    ASSERT_EQ(browser->FileSelection().Count(), 3);

    GetParam().remove(*browser, *dir);
    Painted(); // before the relayout, with the old geometry
    Relayout();

    EXPECT_EQ(browser->SelFile(), nullptr);
    for (int i = 0; i < browser->FileSelection().Count(); ++i) {
        const auto* file = static_cast<const TCvnUltraTreeShowFile*>(browser->FileSelection().Items(i));
        // The folder is compared by address only. It must not be dereferenced here, because
        // DeleteDir and ClearNodes have already removed it.
        EXPECT_NE(file->Dir(), dir) << "a freed file stays selected";
    }
}

INSTANTIATE_TEST_SUITE_P(CvnUltraTreeShow, Removal,
                         testing::Values(RemovalCase{"DeleteDir",
                                                     [](TCvnUltraTreeShow& b, TCvnUltraTreeShowDirectory& d) {
                                                         b.DeleteDir(&d);
                                                         EXPECT_EQ(b.SelDir(), nullptr);
                                                         // The one file left is the second folder's.
                                                         EXPECT_EQ(b.FileSelection().Count(), 1);
                                                     }},
                                         RemovalCase{"ClearFiles",
                                                     [](TCvnUltraTreeShow& b, TCvnUltraTreeShowDirectory& d) {
                                                         d.ClearFiles();
                                                         // Only the files go, so the folder itself stays
                                                         // selected.
                                                         EXPECT_EQ(b.SelDir(), &d);
                                                         EXPECT_EQ(b.FileSelection().Count(), 1);
                                                     }},
                                         RemovalCase{"DeleteFile",
                                                     [](TCvnUltraTreeShow& b, TCvnUltraTreeShowDirectory& d) {
                                                         d.DeleteFile(d.TopFile());
                                                         // After the first call the former second file is the
                                                         // top one, so this removes the other selected file
                                                         // of the folder. Its third file was never selected.
                                                         d.DeleteFile(d.TopFile());
                                                         EXPECT_EQ(b.FileSelection().Count(), 1);
                                                     }},
                                         RemovalCase{"ClearNodes",
                                                     [](TCvnUltraTreeShow& b, TCvnUltraTreeShowDirectory&) {
                                                         b.ClearNodes();
                                                         EXPECT_EQ(b.SelDir(), nullptr);
                                                         EXPECT_EQ(b.SelFile(), nullptr);
                                                         // The second folder goes too, and with it the file
                                                         // that survives the other cases.
                                                         EXPECT_EQ(b.FileSelection().Count(), 0);
                                                     }}),
                         [](const testing::TestParamInfo<RemovalCase>& info) { return info.param.name; });
