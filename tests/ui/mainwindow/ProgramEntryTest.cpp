#include "ui/ProgramEntry.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

using corvane_test::MakeTempFolder;
using corvane_test::WriteFile;

class InstanceLock : public testing::Test {
protected:
    ~InstanceLock() override { ReleaseInstanceMutex(); }
    std::string FWork = MakeTempFolder();
};

TEST_F(InstanceLock, ASecondStartFindsTheFirstUntilItHasEnded) {
    ASSERT_FALSE(IsAnotherInstanceRunning(FWork));
    EXPECT_TRUE(IsAnotherInstanceRunning(FWork)) << "the lock is held";

    ReleaseInstanceMutex();
    EXPECT_FALSE(IsAnotherInstanceRunning(FWork)) << "a start after the exit runs";
}

TEST_F(InstanceLock, ALockLeftByAProcessThatDiedIsTakenOver) {
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(gone.waitForFinished(30000));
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
    EXPECT_FALSE(IsAnotherInstanceRunning(FWork + "file/"));
}

} // namespace
