/*
 * Checks the debug log's switch: lines sent before a file is named leave no trace, later lines
 * land in that file one per line, and naming another file moves the lines that follow. The enabled
 * state belongs to the whole process, so the first test needs a process where nothing has turned
 * the log on yet.
 */
#include "platform/DebugLog.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(DebugLog, SilentUntilEnabledThenWritesTheCategoryAndTheFile) {
    const std::string file = corvane_test::MakeTempFolder() + "debug.log";
    DebugLog("before");
    EXPECT_FALSE(DebugLogEnabled());
    EXPECT_FALSE(lcCorvane().isDebugEnabled());
    EnableDebugLog(file);
    EXPECT_TRUE(lcCorvane().isDebugEnabled());
    EXPECT_STREQ(lcCorvane().categoryName(), "Corvane Jukebox");
    DebugLog("first line");
    DebugLog("second \xE4\xB8\xAD");
    EXPECT_EQ(corvane_test::ReadFile(file), "first line\nsecond \xE4\xB8\xAD\n");
}

TEST(DebugLog, EnablingAgainWithAnotherFileMovesTheLinesThere) {
    const std::string folder = corvane_test::MakeTempFolder();
    EnableDebugLog(folder + "first.log");
    DebugLog("to the first");
    EnableDebugLog(folder + "second.log");
    DebugLog("to the second");
    // Naming the file already in use must keep what it holds, so both lines are expected.
    EnableDebugLog(folder + "second.log");
    DebugLog("still the second");
    EXPECT_EQ(corvane_test::ReadFile(folder + "first.log"), "to the first\n");
    EXPECT_EQ(corvane_test::ReadFile(folder + "second.log"), "to the second\nstill the second\n");
}

} // namespace
