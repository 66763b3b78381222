/*
 * Checks how a folder node in the browser lays out, measures, hit-tests and paints itself, with
 * fixed-width text so that expected pixels can be written as plain sums. Most tests get one folder
 * from OneFolder, change it, and run a layout or a paint before they read geometry or pixels.
 * Tests that need a skin bitmap write it to the image folder and then call LoadImages, ahead of
 * that layout. The same sizes recur throughout: a 50-pixel caption box, 24-pixel margins, and
 * 22-pixel files on a 26-pixel row step.
 */
#include "ui/browser/CvnUltraTreeShowDirectory.h"

#include "library/records/LibraryRecords.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/widgets/Buffer32.h"

#include "ui/support/BrowserFixtures.h"
#include "ui/support/SkinFixtures.h"

#include <QLocale>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace ui_test;

namespace {

constexpr TColor32 TitleBk = 0xFFEFEFEF;
constexpr TColor32 FolderBk = 0xFFDFDFDF;
constexpr int CharWidth = FixedWidthMeasurer::CharWidth;

class CvnUltraTreeShowDirectory : public BrowserTest {
protected:
    // One folder at the top of a 525-pixel wide node area.
    TCvnUltraTreeShowDirectory* OneFolder(int files) {
        // The width fixes the numbers used below: with two columns, (525 - 3 x 24) / 2 = 226.5
        // pixels for each.
        SizeBrowser(525, 600);
        AddFolders(1, files);
        return browser->TopDir();
    }
};

struct HeightCase {
    int files;
    // Zero is accepted and lays out like one column: three files then take three rows, 176 pixels.
    int columns;
    int height;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// HeightCase.
void PrintTo(const HeightCase& c, std::ostream* os) {
    *os << c.files << " files in " << c.columns << " columns: " << c.height << " pixels";
}

class FolderHeight : public CvnUltraTreeShowDirectory, public testing::WithParamInterface<HeightCase> {};

} // namespace

// 50 (caption box) + 24 + rows x 26 + 24.
TEST_P(FolderHeight, FollowsItsRowsOfFiles) {
    TCvnUltraTreeShowDirectory* dir = OneFolder(GetParam().files);
    // Set ahead of Resize because the height comes from the layout. Five files in two columns need
    // three rows: 50 + 24 + 3 x 26 + 24 = 176.
    dir->SetColumnCount(GetParam().columns);
    browser->Resize();
    EXPECT_EQ(dir->Height(), GetParam().height);
    EXPECT_EQ(dir->ClientAreaTop(), 50);
    // The client area starts right under the caption box; for an empty folder it is just the two
    // margins, 98 - 50 = 48.
    EXPECT_EQ(dir->ClientAreaHeight(), GetParam().height - 50);
}

INSTANTIATE_TEST_SUITE_P(CvnUltraTreeShowDirectory, FolderHeight,
                         testing::Values(HeightCase{0, 2, 98}, HeightCase{1, 2, 124}, HeightCase{2, 2, 124},
                                         HeightCase{3, 2, 150}, HeightCase{5, 2, 176}, HeightCase{3, 1, 176},
                                         HeightCase{3, 0, 176}),
                         [](const testing::TestParamInfo<HeightCase>& info) {
                             // Names must be unique within the suite, so two cases may not share
                             // both files and columns. The first one becomes "0FilesIn2Columns".
                             return std::to_string(info.param.files) + "FilesIn" +
                                    std::to_string(info.param.columns) + "Columns";
                         });

TEST_F(CvnUltraTreeShowDirectory, FilesFillTheColumnsRowByRow) {
    TCvnUltraTreeShowDirectory* dir = OneFolder(3);
    browser->Resize();
    EXPECT_EQ(dir->ColumnWidth(), 226) << "226.5 rounds to the even neighbour";
    const std::vector<TCvnUltraTreeShowFile*>& files = dir->Files();
    ASSERT_EQ(files.size(), 3U);
    // Left edges are 24 for the first column and 24 + 226 + 24 = 274 for the second. The third
    // file wraps to the next row at 74 + 26 = 100.
    EXPECT_EQ(files[0]->GetBoundsRect(), QRect(24, 74, 0, 22));
    EXPECT_EQ(files[1]->GetBoundsRect(), QRect(24 + 24 + 226, 74, 0, 22));
    EXPECT_EQ(files[2]->GetBoundsRect(), QRect(24, 74 + 26, 0, 22));
    EXPECT_EQ(files[2]->ColumnIndex(), 0);
}

namespace {

struct WidthCase {
    const char* name;
    std::string caption;
    bool flag;
    // Characters times CharWidth plus 8, plus the flag's 10 pixels when there is one, capped at
    // the 226-pixel column.
    int width;
};

// PrintToString quotes and escapes the caption, which keeps unusual characters readable in a
// failure message.
void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << c.name << ": " << testing::PrintToString(c.caption) << (c.flag ? " with flag" : "") << " -> "
        << c.width;
}

class FileWidth : public CvnUltraTreeShowDirectory, public testing::WithParamInterface<WidthCase> {};

} // namespace

// Layout leaves the width at 0; the first paint measures it.
TEST_P(FileWidth, IsMeasuredAtTheFirstPaint) {
    const WidthCase& c = GetParam();
    // The bitmap has to be on disk before LoadImages runs; the cases without a flag leave it out.
    if (c.flag)
        WriteSolidImage(ImageFolder() + "FileFlag.bmp", {10, 10}, 0xFF00FF00);
    LoadImages();
    TCvnUltraTreeShowDirectory* dir = OneFolder(0);
    TCvnUltraTreeShowFile* file = dir->AddFileAfter(nullptr, c.caption);
    browser->Resize();
    // If layout already set a width, the last check would no longer show that painting measures
    // it.
    ASSERT_EQ(file->Width(), 0);
    Painted();
    EXPECT_EQ(file->Width(), c.width);
}

// "A&B" counts as three characters, so the ampersand takes up room like any other character and is
// not read as a shortcut mark.
INSTANTIATE_TEST_SUITE_P(CvnUltraTreeShowDirectory, FileWidth,
                         testing::Values(WidthCase{"ShortCaption", "abc", false, 3 * CharWidth + 8},
                                         WidthCase{"WithFlag", "abc", true, 3 * CharWidth + 8 + 10},
                                         WidthCase{"AmpersandShownAsItIs", "A&B", false, 3 * CharWidth + 8},
                                         WidthCase{"UntitledMarkShowsItsText", std::string(UntitledAlbumMark),
                                                   false, int(UntitledAlbumText.size()) * CharWidth + 8},
                                         WidthCase{"WiderThanTheColumnIsCut", std::string(40, 'x'), false,
                                                   226}),
                         [](const testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

// Names compare upper-cased, so "ABC" and "abc" tie and the later one goes behind. '_' (0x5F) lies
// after 'Z' (0x5A) but before 'a' (0x61); comparing in lower case would move "_x" to the front.
TEST_F(CvnUltraTreeShowDirectory, AddFileSortedUsesTheNamesSortOrderAndPutsEqualOnesAfter) {
    TCvnUltraTreeShowDirectory* dir = OneFolder(0);
    dir->AddFileSorted("b");
    TCvnUltraTreeShowFile* upper = dir->AddFileSorted("ABC");
    dir->AddFileSorted("中文");
    TCvnUltraTreeShowFile* lower = dir->AddFileSorted("abc");
    dir->AddFileSorted("_x"); // '_' sorts after the upper-cased letters
    dir->AddFileSorted("a");
    std::vector<std::string> order;
    for (const TCvnUltraTreeShowFile* file : dir->Files())
        order.push_back(file->Title().Caption());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "ABC", "abc", "b", "_x", "中文"}));
    EXPECT_EQ(upper->Next(), lower);
    EXPECT_EQ(dir->TopFile()->Title().Caption(), "a");
    EXPECT_EQ(dir->LastFileNode()->Title().Caption(), "中文");
}

TEST_F(CvnUltraTreeShowDirectory, InfoLineShowsTheCreationDateOnlyAfter1900) {
    TCvnUltraTreeShowDirectory* dir = OneFolder(0);
    dir->SetFileCount(3);
    EXPECT_EQ(dir->Title().InfoText(), "File Count: 3");
    // The last day of 1900 is still left out, so the year decides and not the distance from 1
    // January 1900.
    dir->SetDirCreateTime(QDateTime(QDate(1900, 12, 31), QTime(23, 0)));
    EXPECT_EQ(dir->Title().InfoText(), "File Count: 3");
    const QDate created(2003, 7, 4);
    dir->SetDirCreateTime(QDateTime(created, QTime(12, 0)));
    // The date follows the system locale, so the expected text is built the same way; a literal
    // would fail on machines with other settings.
    EXPECT_EQ(dir->Title().InfoText(),
              "File Count: 3, Create Time: " +
                  QLocale::system().toString(created, QLocale::LongFormat).toStdString());
}

namespace {

// The parameter tells whether the mark's bitmap exists on disk.
class ShareMark : public CvnUltraTreeShowDirectory, public testing::WithParamInterface<bool> {};

} // namespace

TEST_P(ShareMark, MovesTheCaptionRightAndShowsTheMarkWhenItExists) {
    constexpr TColor32 Red = 0xFFFF0000;
    if (GetParam())
        WriteSolidImage(ImageFolder() + "KazaaShareFolder.bmp", {32, 32}, Red);
    LoadImages();
    TCvnUltraTreeShowDirectory* dir = OneFolder(0);
    dir->SetShareTypes({TCvnShareDirType::sdtKazaa});
    const QImage& image = Relayout();
    EXPECT_TRUE(dir->IsShared());
    // Room for the mark is kept even without its image: 20 + 32 = 52, and the caption starts 4
    // pixels further on.
    EXPECT_EQ(dir->Title().TextLeft(), 56);
    EXPECT_EQ(dir->Title().ShareIconRect(), QRect(20, 5, 32, 32));
    // (30, 30) lies inside the icon rectangle, so it shows either the mark or the bare caption
    // background.
    EXPECT_EQ(PixelAt(image, {30, 30}), GetParam() ? Red : TitleBk);
}

INSTANTIATE_TEST_SUITE_P(CvnUltraTreeShowDirectory, ShareMark, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "ImagePresent" : "ImageMissing";
                         });

TEST_F(CvnUltraTreeShowDirectory, HitTestFindsTheButtonTheCaptionAndFilesNotYetPainted) {
    WriteSolidImage(ImageFolder() + "DirActBtn.bmp", {20, 10}, 0xFF0000FF);
    LoadImages();
    TCvnUltraTreeShowDirectory* dir = OneFolder(3);
    browser->Resize(); // laid out, never painted: every file still has width 0

    // The 20 x 10 button ends 16 pixels before the right edge and is centred in the 50-pixel box:
    // left 489, top (50 - 10) / 2 = 20. The point is 5 pixels inside both edges.
    const QPoint button(525 - 20 - 16 + 5, 20 + 5);
    // FileAtPoint has a side effect: with no file hit it returns null, yet it records the caption
    // part it found as the browser's area.
    EXPECT_EQ(dir->FileAtPoint(button), nullptr);
    EXPECT_EQ(browser->Area(), TCvnUltraTreeShowArea::mlaDirActBtn);
    EXPECT_EQ(dir->FileAtPoint({100, 20}), nullptr);
    EXPECT_EQ(browser->Area(), TCvnUltraTreeShowArea::mlaDirTitle);

    // Reset so that the final check can show that neither file hits nor misses in the file area
    // change it.
    browser->SetArea(TCvnUltraTreeShowArea::mlaWorkArea);
    // The stored width is still 0, so a hit here cannot come from the bounds rectangle alone.
    EXPECT_EQ(dir->FileAtPoint({24 + 24 + 226 + 3, 74 + 5}), dir->Files()[1]);
    EXPECT_EQ(dir->FileAtPoint({24 + 3, 100 + 5}), dir->Files()[2]);
    // The first row covers y 74 to 95 and the next begins at 100; 97 is in between.
    EXPECT_EQ(dir->FileAtPoint({24 + 3, 74 + 23}), nullptr) << "the space between rows";
    EXPECT_EQ(dir->FileAtPoint({24 + 150, 74 + 5}), nullptr) << "right of the caption";
    EXPECT_EQ(browser->Area(), TCvnUltraTreeShowArea::mlaWorkArea);
}

TEST_F(CvnUltraTreeShowDirectory, LongCaptionStopsShortOfTheActionButton) {
    constexpr TColor32 Blue = 0xFF0000FF;
    WriteSolidImage(ImageFolder() + "DirActBtn.bmp", {20, 10}, Blue);
    LoadImages();
    TCvnUltraTreeShowDirectory* dir = OneFolder(0);
    dir->Title().SetCaption("/music/" + std::string(120, 'W'));
    const QImage& image = Relayout();
    const int buttonLeft = 525 - 20 - 16;
    EXPECT_NE(PixelAt(image, {30, 12}), TitleBk) << "the caption shows";
    // Scans from 8 pixels left of the button to the folder's right edge, skipping the button
    // itself, so any stray caption pixel fails with its position.
    for (int y = 5; y < 30; ++y) {
        for (int x = buttonLeft - 8; x < 525; ++x) {
            if (x >= buttonLeft && x < buttonLeft + 20 && y >= 20 && y < 30)
                continue;
            ASSERT_EQ(PixelAt(image, {x, y}), TitleBk) << "caption ink at " << x << "," << y;
        }
    }
    EXPECT_EQ(PixelAt(image, {buttonLeft + 10, 25}), Blue);
}

// In a narrow view the info line ends in "…" where the caption stops,
// short of the action button, instead of running under it.
TEST_F(CvnUltraTreeShowDirectory, LongInfoLineIsCutWithAnEllipsisShortOfTheActionButton) {
    constexpr TColor32 Blue = 0xFF0000FF;
    WriteSolidImage(ImageFolder() + "DirActBtn.bmp", {20, 10}, Blue);
    LoadImages();
    SizeBrowser(300, 600);
    AddFolders(1, 0);
    TCvnUltraTreeShowDirectory* dir = browser->TopDir();
    dir->SetFileCount(748);
    dir->SetDirCreateTime(QDateTime(QDate(2003, 7, 4), QTime(12, 0)));
    const QImage& image = Relayout();
    const int buttonLeft = 300 - 20 - 16;
    const int infoTop = 5 + 19 + 8;
    // Counting ink near the left edge keeps the scan below from passing merely because no info
    // line was drawn.
    int inked = 0;
    for (int y = infoTop; y < 50; ++y)
        for (int x = 20; x < 60; ++x)
            inked += PixelAt(image, {x, y}) != TitleBk ? 1 : 0;
    EXPECT_GT(inked, 0) << "the info line shows";
    for (int y = infoTop; y < 50; ++y)
        for (int x = buttonLeft - 8; x < 300; ++x)
            ASSERT_EQ(PixelAt(image, {x, y}), TitleBk) << "info ink at " << x << "," << y;
}

// At 9 W, eight characters and the ellipsis fit; below one W nothing does. In the last case
// U+1D11E is a surrogate pair in UTF-16, and it is dropped whole rather than cut in half.
TEST(Buffer32, ElidedTextKeepsWholeCharactersBeforeTheEllipsis) {
    const FixedWidthMeasurer measurer;
    ui::Buffer32 buffer;
    buffer.SetMeasurer(measurer);
    constexpr int W = FixedWidthMeasurer::CharWidth;
    const std::pair<std::string, int> cases[] = {{"File Count: 3", 13 * W}, {"File Count: 3", 9 * W},
                                                 {"File Count: 3", W},      {"File Count: 3", W - 1},
                                                 {"中文歌曲", 3 * W},       {"a\U0001D11Eb", 3 * W}};
    std::vector<std::string> shown;
    for (const auto& [text, width] : cases)
        shown.push_back(buffer.ElidedText(text, width));
    EXPECT_EQ(shown, (std::vector<std::string>{"File Count: 3", "File Cou…", "…", "", "中文…", "a…"}));
}

TEST_F(CvnUltraTreeShowDirectory, PressedFolderAndSelectedFileShowTheirFocusLook) {
    TCvnUltraTreeShowDirectory* dir = OneFolder(2);
    TCvnUltraTreeShowFile* file = dir->TopFile();
    // A paint must come before fileEnd is worked out, because the file's width is 0 until then.
    Relayout();
    const QPoint fileEnd(file->Left() + file->Width() - 1, file->Top() + 1);
    EXPECT_EQ(PixelAt(Painted(), fileEnd), FolderBk);
    EXPECT_EQ(PixelAt(Painted(), {500, 2}), TitleBk);

    browser->SetSelDir(dir);
    browser->SetSelFile(file);
    const QImage& image = Painted();
    EXPECT_EQ(PixelAt(image, fileEnd), file->Title().FocusBkColor());
    EXPECT_EQ(PixelAt(image, {500, 2}), dir->Title().FocusBkColor());
    // y 60 is below the caption box, so this reads the folder body, which has its own focus
    // colour.
    EXPECT_EQ(PixelAt(image, {500, 60}), dir->FocusBkColor());
}
