/*
 * Checks that the hub calls handlers in registration order, each with the sender given at
 * registration, and that an event without a set sender passes itself.
 */
#include "core/CvnNotifyMan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CvnNotifyMan, FiresInRegistrationOrderWithTheirSenders) {
    TCvnNotifyMan hub;
    hub.NotifyAll(); // nothing registered: nothing happens

    std::string calls;
    int senderA = 0;
    int senderB = 0;
    hub.Register(&senderA, [&](void* sender) { calls += sender == &senderA ? "A" : "?"; });
    hub.Register(&senderB, nullptr); // skipped
    hub.Register(&senderB, [&](void* sender) { calls += sender == &senderB ? "B" : "?"; });
    hub.NotifyAll();
    hub.NotifyAll();
    EXPECT_EQ(calls, "ABAB");
    // The null handler still takes a place in the list: three registrations, three entries, though
    // two of them run.
    EXPECT_EQ(hub.FileChanges().size(), 3U);
}

TEST(CvnNotifyMan, EventIsItsOwnSenderUntilSet) {
    TCvnLocalEvent event;
    void* seen = nullptr;
    event.SetHandler([&](void* sender) { seen = sender; });
    event.Fire();
    EXPECT_EQ(seen, &event);
    TCvnEventObj base;
    base.Fire(); // does nothing
}

} // namespace
