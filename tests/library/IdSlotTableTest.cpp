// The flat table of slots by id answers as a multimap would after any run of
// adds and removes: removing a pair moves back the pairs that probed past
// it, across the end of the table too, and none is lost or left behind.

#include "library/records/IdSlotTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

std::vector<uint32_t> Sorted(std::vector<uint32_t> slots) {
    std::sort(slots.begin(), slots.end());
    return slots;
}

TEST(IdSlotTable, AnswersAsAMultimapThroughAddsAndRemoves) {
    // Few ids for many slots, and tables kept small by removals: long runs
    // of taken pairs that wrap around the end of the table.
    for (const int ids : {3, 40, 5000}) {
        SCOPED_TRACE(ids);
        std::mt19937 random(static_cast<uint32_t>(ids));
        TIdSlotTable table;
        std::map<int32_t, std::multiset<uint32_t>> model;
        std::vector<std::pair<int32_t, uint32_t>> held;
        for (uint32_t step = 0; step < 20000; ++step) {
            if (held.empty() || random() % 3 != 0) {
                const int32_t id = static_cast<int32_t>(random() % static_cast<uint32_t>(ids)) - 1;
                table.Add(id, step);
                model[id].insert(step);
                held.emplace_back(id, step);
            } else {
                const size_t at = random() % held.size();
                const auto [id, slot] = held[at];
                table.Remove(id, slot);
                table.Remove(id, slot); // a second time: no longer held, nothing happens
                model[id].erase(model[id].find(slot));
                held[at] = held.back();
                held.pop_back();
            }
        }
        ASSERT_EQ(table.Count(), held.size());
        for (int32_t id = -1; id < ids; ++id) {
            std::vector<uint32_t> slots;
            table.SlotsOf(id, slots);
            const std::vector<uint32_t> expected(model[id].begin(), model[id].end());
            ASSERT_EQ(Sorted(slots), expected) << "id " << id;
        }
    }
}

TEST(IdSlotTable, AnEmptyOrClearedTableHoldsNothing) {
    TIdSlotTable table;
    std::vector<uint32_t> slots;
    table.SlotsOf(7, slots);
    table.Remove(7, 1);
    table.Add(7, 1);
    table.Clear();
    table.SlotsOf(7, slots);
    table.Remove(7, 1);
    EXPECT_TRUE(slots.empty());
    EXPECT_EQ(table.Count(), 0U);
}

} // namespace
