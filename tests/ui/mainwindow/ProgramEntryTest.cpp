/*
 * Covers two startup helpers that share no state. The first half takes, releases and takes over
 * the instance lock in a fresh temporary folder. The second compares NormalWindowGeometry with
 * rectangles worked out for several free screen areas and one minimum size.
 */
#include "ui/mainwindow/ProgramEntry.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using corvane_test::MakeTempFolder;
using corvane_test::WriteFile;

class InstanceLock : public testing::Test {
protected:
    // The lock outlives the call that took it, so it is released here to keep it from staying held
    // into the next test.
    ~InstanceLock() override { ReleaseInstanceMutex(); }
    std::string FWork = MakeTempFolder();
};

TEST_F(InstanceLock, ASecondStartFindsTheFirstUntilItHasEnded) {
    // Asking also takes the lock: the first call answers false and holds it, so the same question
    // from this very process then answers true.
    ASSERT_FALSE(IsAnotherInstanceRunning(FWork));
    EXPECT_TRUE(IsAnotherInstanceRunning(FWork)) << "the lock is held";

    ReleaseInstanceMutex();
    EXPECT_FALSE(IsAnotherInstanceRunning(FWork)) << "a start after the exit runs";
}

TEST_F(InstanceLock, ALockLeftByAProcessThatDiedIsTakenOver) {
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(gone.waitForFinished(30000));
    // QProcess reports id 0 once its child has ended, and then the fallback is written, a number
    // above the ids Linux hands out. Either way the lock names a process that is no longer
    // running.
    const qint64 deadPid = gone.processId() != 0 ? gone.processId() : 2147483646;
    // The lock file's own layout: the holder's id, program name and host.
    WriteFile(FWork + InstanceLockName, std::to_string(deadPid) + "\n" +
                                            QCoreApplication::applicationName().toStdString() + "\n" +
                                            QSysInfo::machineHostName().toStdString() + "\n");

    EXPECT_FALSE(IsAnotherInstanceRunning(FWork));
    EXPECT_TRUE(IsAnotherInstanceRunning(FWork)) << "and it is ours now";
}

TEST_F(InstanceLock, AWorkPathThatCannotHoldTheLockStillRuns) {
    WriteFile(FWork + "file", "a regular file where a folder should be");
    // The path leads through a regular file, so no lock can be created there. That must not be
    // mistaken for a running instance, or the program would refuse to start.
    EXPECT_FALSE(IsAnotherInstanceRunning(FWork + "file/"));
}

std::string Text(const QRect& rect) {
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) +
           "x" + std::to_string(rect.height());
}

// Restoring a maximised window returns to this place: it must lie wholly in
// the free area (title bar below the area's top, bottom above the panel), be
// a real window smaller than the area, and never go under the window's minimum.
TEST(NormalWindowGeometry, ThreeQuartersCentredInTheFreeAreaAndNeverBelowTheMinimum) {
    const QSize minimum(800, 600);
    struct Case {
        const char* screen;
        QRect available;
        QRect expected;
    };
    // First row: three quarters of 1280x1000 is 960x750, placed at 0 + (1280 - 960) / 2 = 160 and
    // 24 + (1000 - 750) / 2 = 149. Third row: 768x576 is raised to 800x600 before centring, giving
    // 112 and 84. In the last row centring would give -70 and -40, so the area's own corner 10, 20
    // is kept.
    const Case cases[] = {
        {"1280x1024, panel at the top", {0, 24, 1280, 1000}, {160, 149, 960, 750}},
        {"1920x1080, second monitor on the right", {1920, 0, 1920, 1040}, {2160, 130, 1440, 780}},
        {"1024x768: three quarters under the minimum", {0, 0, 1024, 768}, {112, 84, 800, 600}},
        {"800x600: the minimum fills it", {0, 0, 800, 600}, {0, 0, 800, 600}},
        {"640x480: smaller than the minimum", {10, 20, 640, 480}, {10, 20, 800, 600}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.screen);
        const QRect geometry = NormalWindowGeometry(row.available, minimum);
        EXPECT_EQ(Text(geometry), Text(row.expected));
        // An area smaller than the minimum cannot contain the result, so the last row skips this
        // check.
        if (row.available.width() >= minimum.width() && row.available.height() >= minimum.height()) {
            EXPECT_TRUE(row.available.contains(geometry)) << "the restored window leaves the free area";
        }
    }
}

} // namespace
