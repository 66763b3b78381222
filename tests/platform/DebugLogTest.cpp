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

} // namespace
