#include "support/TrialSteps.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvane_test {
namespace {

using namespace std::chrono_literals;

std::string SocketOf(const std::string& display) {
    return "/tmp/.X11-unix/X" + display.substr(1);
}

// Two trials may run at once on one machine: each server finds its own free
// display, draws a readable screen, and leaves nothing behind when it stops.
TEST(XServer, TwoServersTakeTheirOwnDisplaysAndGoAwayWithTheTest) {
    const std::string logs = ArtifactFolder("XServer");
    std::string first;
    {
        XServer one(logs + "xvfb-1.log", 640, 480);
        XServer two(logs + "xvfb-2.log", 640, 480);
        ASSERT_TRUE(one.Ready()) << one.Error();
        ASSERT_TRUE(two.Ready()) << two.Error();
        EXPECT_NE(one.Display(), two.Display());
        first = one.Display();
        const QImage screen = one.Screenshot();
        ASSERT_FALSE(screen.isNull());
        EXPECT_EQ(screen.size(), QSize(640, 480));
        EXPECT_FALSE(one.FindWindow("No Such Window").has_value());
    }
    EXPECT_TRUE(Eventually("the stopped server's socket goes away", 5s,
                           [&] { return !std::filesystem::exists(SocketOf(first)); }));
}

TEST(XServer, WaitingForAMissingWindowEndsAtItsBound) {
    XServer server(ArtifactFolder("XServer") + "xvfb-3.log", 320, 240);
    ASSERT_TRUE(server.Ready()) << server.Error();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(server.WaitForWindow("Never Shown", 300ms).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

} // namespace
} // namespace corvane_test
