#pragma once

#include <gtest/gtest.h>

namespace ui_test {

// Widgets need one QApplication per process; the test main has already chosen
// the offscreen platform. Created on first use and kept until the binary ends.
void EnsureWidgetApplication();

// Base of tests that create widgets; the application exists before the
// fixture's own members are built.
class WidgetTest : public testing::Test {
protected:
    WidgetTest() { EnsureWidgetApplication(); }
};

} // namespace ui_test
