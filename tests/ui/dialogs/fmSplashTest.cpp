/*
 * Runs the splash window's modal loop with and without a picture file and with and without a
 * callback. Execute blocks until the window is finished, so the size and visibility are recorded
 * inside the callback and compared afterwards.
 */
#include "ui/fmSplash.h"

#include "support/TestEnvironment.h"

#include "SkinFixtures.h"
#include "WidgetApplication.h"

#include <QLabel>

namespace {

class Splash : public ui_test::WidgetTest {
protected:
    std::string FFolder = corvane_test::MakeTempFolder();
};

TEST_F(Splash, PictureSizesTheClientAreaAndTheCallbackRunsOnceInsideTheModalLoop) {
    const std::string picture = FFolder + "Splash.bmp";
    ui_test::WriteSolidImage(picture, QSize(400, 250), 0xFF336699);
    TfmSplash splash;
    int calls = 0;
    bool visibleDuringCallback = false;
    QSize sizeDuringCallback;
    splash.SetCallback([&](TfmSplash* sender) {
        ++calls;
        EXPECT_EQ(sender, &splash);
        // Done() is still false here and true once Execute has returned, so the callback runs
        // before the window counts as finished.
        EXPECT_FALSE(sender->Done());
        visibleDuringCallback = sender->isVisible();
        sizeDuringCallback = sender->size();
    });
    splash.Execute(picture);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(visibleDuringCallback);
    // The window is four pixels larger than the 400 by 250 picture in each direction.
    EXPECT_EQ(sizeDuringCallback, QSize(404, 254));
    EXPECT_TRUE(splash.Done());
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splash.imgSplash->pixmap().size(), QSize(400, 250));
}

TEST_F(Splash, MissingPictureKeepsTheDesignSizeAndStillContinues) {
    TfmSplash splash;
    QSize sizeDuringCallback;
    splash.SetCallback([&](TfmSplash* sender) { sizeDuringCallback = sender->size(); });
    // Nothing was written to this test's new folder, so the picture can't be loaded.
    splash.Execute(FFolder + "Splash.bmp");
    EXPECT_EQ(sizeDuringCallback, TfmSplash::DesignSize);
    EXPECT_TRUE(splash.Done());

    TfmSplash withoutCallback;
    // With no callback set, Execute must still end by itself, or the test would hang here.
    withoutCallback.Execute(FFolder + "Splash.bmp");
    EXPECT_TRUE(withoutCallback.Done());
}

} // namespace
