#include "ui/widgets/CoalescedUpdate.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvane_test;

namespace {

constexpr int GapMs = 200;

// Each row: the changes made at given times, and the times at which the
// update runs, while the virtual clock runs on to 1,000 ms.
struct CoalescingCase {
    const char* name;
    std::vector<int64_t> changes;
    std::vector<int64_t> updates;
};

class Coalescing : public testing::TestWithParam<CoalescingCase> {};

TEST_P(Coalescing, ShowsTheFirstChangeAtOnceAndTheLastOneAtTheGapsEnd) {
    const int64_t start = TestUi().NowMs();
    const auto now = [start] { return TestUi().NowMs() - start; };
    std::vector<int64_t> updates;
    TCoalescedUpdate update(GapMs, [&updates, &now] { updates.push_back(now()); });
    for (const int64_t at : GetParam().changes) {
        TestUi().AdvanceBy(at - now());
        update.Changed();
    }
    TestUi().AdvanceBy(1000 - now());
    EXPECT_EQ(updates, GetParam().updates);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Coalescing,
    testing::Values(CoalescingCase{"One", {0}, {0}},
                    // A thousand songs read in a gap cost one repaint, the last one's.
                    CoalescingCase{"BurstInAGap", {0, 1, 2, 3, 199}, {0, 200}},
                    CoalescingCase{"Steady", {0, 50, 100, 150, 250, 300, 350, 450}, {0, 200, 400, 600}},
                    // A change after a quiet gap shows at once again.
                    CoalescingCase{"AfterAQuietGap", {0, 500}, {0, 500}}),
    [](const testing::TestParamInfo<CoalescingCase>& info) { return std::string(info.param.name); });

TEST(CoalescedUpdate, AGapEndingAfterItsOwnerWentDoesNothing) {
    int updates = 0;
    auto update = std::make_unique<TCoalescedUpdate>(GapMs, [&updates] { ++updates; });
    update->Changed();
    update->Changed();
    update.reset();
    TestUi().AdvanceBy(GapMs);
    EXPECT_EQ(updates, 1);
}

} // namespace
