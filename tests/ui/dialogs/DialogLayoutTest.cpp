// The small dialogs at 96 dpi with the program's fonts: every caption fits
// its control and every control lies inside its dialog.

#include "library/catalogue/CvnLocalManager.h"
#include "library/LibraryTestFixture.h"
#include "platform/ByteStream.h"
#include "platform/ProgramPaths.h"
#include "platform/TextParsing.h"
#include "support/TestEnvironment.h"
#include "ui/dialogs/fmAbout.h"
#include "ui/dialogs/fmLibrarysInformation.h"
#include "ui/dialogs/fmSongProperties.h"
#include "ui/dialogs/fmTipsOfDay.h"

#include "ui/support/DialogTestSupport.h"
#include "ui/support/WidgetApplication.h"

#include <QLabel>

namespace {

using DialogLayout = ui_test::WidgetTest;
using ui_test::ExpectNothingCutOff;

// The identified song ties the long artist name to the file, so Fill has a path, names and a
// length to put in the fields before they are measured.
TEST_F(DialogLayout, TrackPropertiesShowsLongNamesWhole) {
    TCvnLocalManager library;
    library.SetWorkPath(corvane_test::MakeTempFolder());
    const int32_t fileId = library.AddFileByPath("/home/user/Music/Artist/Album/01 - Track.mp3", 245000);
    const int32_t songId = corvane_test::IdentifySong(library, "An Artist With A Fairly Long Name",
                                                      "The Album", "A Song Title", fileId);
    TfmSongProperties dialog(&library);
    dialog.Fill(fileId, songId);
    ExpectNothingCutOff(dialog);
}

TEST_F(DialogLayout, LibraryInformationShowsLargeCountsWhole) {
    TfmLibrarysInformation dialog;
    // The largest 32-bit signed value, ten digits long, is the widest text a non-negative count of
    // that size can need.
    dialog.SetArtistCount(2147483647);
    dialog.SetFileCount(1234567);
    dialog.Fill();
    ExpectNothingCutOff(dialog);
}

TEST_F(DialogLayout, AboutBoxShowsEveryLineWhole) {
    TfmAbout dialog(platform::ProgramFolder());
    dialog.Fill();
    ExpectNothingCutOff(dialog);
    EXPECT_EQ(dialog.height(), dialog.Image->pixmap().height()); // the picture spans the box
}

TEST_F(DialogLayout, EveryShippedTipFitsTheTipArea) {
    const std::string tipsFile = platform::ProgramFolder() + "TipsOfDay.txt";
    const std::optional<std::string> tips = platform::ReadWholeFile(tipsFile, TfmTipsOfDay::MaxTipsFileBytes);
    // Ends the test before tips is dereferenced below when the file can't be read.
    ASSERT_TRUE(tips.has_value()) << tipsFile;
    TfmTipsOfDay dialog(platform::ProgramFolder());
    dialog.SetTipsFileName(tipsFile);
    ExpectNothingCutOff(dialog);
    // The lines are views into the text held by tips, so tips must stay alive and unchanged until
    // the loop ends.
    const std::vector<std::string_view> lines = platform::SplitLines(*tips);
    // Without a lower bound, a file with no lines would let the loop below pass with nothing
    // checked.
    EXPECT_GE(lines.size(), 10u);
    for (std::string_view line : lines) {
        EXPECT_FALSE(line.empty());
        // A string_view need not end in a null character, so its length is passed along.
        dialog.textTips->setText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
        // heightForWidth gives the height the text needs when laid out at the label's present
        // width. A tip that wraps to more lines than the label has room for makes it exceed
        // height().
        EXPECT_LE(dialog.textTips->heightForWidth(dialog.textTips->width()), dialog.textTips->height())
            << line;
    }
}

} // namespace
