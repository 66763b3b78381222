/*
 * Checks TrayClickActivates over a table of click reason and tray kind. A double click opens the
 * window on both kinds, a plain click only where StatusNotifierTray is set, and right and middle
 * clicks on such a tray open nothing.
 */
#include "ui/CvnTrayIcon.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ClickCase {
    const char* Name;
    QSystemTrayIcon::ActivationReason Reason;
    bool StatusNotifierTray;
    bool Activates;
};

void PrintTo(const ClickCase& value, std::ostream* out) {
    *out << value.Name << (value.StatusNotifierTray ? " on a StatusNotifierItem tray" : " on an XEmbed tray")
         << " -> " << (value.Activates ? "shows the window" : "nothing");
}

class TrayClick : public testing::TestWithParam<ClickCase> {};

TEST_P(TrayClick, OpensTheWindowOnADoubleClickOrWhereNoneIsReported) {
    EXPECT_EQ(TrayClickActivates(GetParam().Reason, GetParam().StatusNotifierTray), GetParam().Activates);
}

// The two Trigger rows differ only in the flag, and it alone turns the result from false to true.
// Names must stay unique and free of spaces, as they end up in the test names.
const ClickCase ClickCases[] = {
    {"DoubleClick", QSystemTrayIcon::DoubleClick, false, true},
    {"DoubleClickSni", QSystemTrayIcon::DoubleClick, true, true},
    {"SingleClick", QSystemTrayIcon::Trigger, false, false},
    {"SingleClickSni", QSystemTrayIcon::Trigger, true, true},
    {"RightClickSni", QSystemTrayIcon::Context, true, false},
    {"MiddleClickSni", QSystemTrayIcon::MiddleClick, true, false},
};

INSTANTIATE_TEST_SUITE_P(TrayIcon, TrayClick, testing::ValuesIn(ClickCases),
                         [](const testing::TestParamInfo<ClickCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
