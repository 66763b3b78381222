/*
 * Exercises the player's life from loading the kit to shutdown, and the way notifications become
 * events. The kit comes from a folder or, under StaticKitScope, from linked code whose entry
 * points can be hidden or replaced; that has to happen before Initialize. Commands go to the kit,
 * which answers by posting to the UI queue, so events arrive when a test runs that queue. Notify
 * and DispatchMessage bypass the kit and feed a message in directly. Unload counts show who still
 * holds the library.
 */
#include "audio/xaudio/XAPlayer.h"

#include "KitFixtures.h"
#include "platform/ProgramPaths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace corvane_test;
using namespace fixtures;
using namespace std::chrono_literals;

namespace {

int gPrioritiesSet = 0;
// Counts the call and passes it on, so the player still gets its priority. The counter is global
// because the kit takes a plain function pointer, which can carry no state; the test resets it
// first.
int CountingSetPriority(XA_Player* player, int priority) {
    ++gPrioritiesSet;
    return player_set_priority(player, priority);
}

} // namespace

TEST(XAPlayer, MissingKitIsSilentAndEveryCommandIsANoOp) {
    RecordingMessageBox box;
    TXAPlayer player;
    // The fresh folder holds no kit. Initialize fails without a message, unlike the version
    // mismatch, which is shown to the user.
    player.SetWorkPath(MakeTempFolder());
    EXPECT_FALSE(player.Initialize());
    EXPECT_EQ(player.DLLHandle(), 0u);
    EXPECT_TRUE(box.errors.empty());
    // A command without a kit returns 0, the same as one that was sent. Callers cannot tell from
    // the result whether anything happened.
    EXPECT_EQ(player.InputOpen(DataPath("audio/tone.mp3")), 0);
    EXPECT_EQ(player.Play(), 0);
    EXPECT_EQ(player.GetProc("player_new"), nullptr);
    // The condition is never true, so this runs the queue for the full 50 ms and gives a late
    // message time to show up.
    TestUi().RunUntil([] { return false; }, 50ms);
    EXPECT_EQ(TestUi().PendingCount(), 0u);
}

TEST(XAPlayer, AnotherApiVersionIsRefusedWithTheVersionsShown) {
    RecordingMessageBox box;
    TXAPlayer player;
    player.SetWorkPath(CORVANE_TEST_KIT39_DIR);
    EXPECT_FALSE(player.Initialize());
    ASSERT_EQ(box.errors.size(), 1u);
    EXPECT_EQ(box.errors[0],
              "XAudio decoder API version mismatch:\nVersion expected: 03.08\nVersion found: 03.09");
    // After a refusal the library is not kept, and later commands do nothing.
    EXPECT_EQ(player.DLLHandle(), 0u);
    EXPECT_EQ(player.Play(), 0);
}

TEST(XAPlayer, AKitWithoutAVersionEntryPointCountsAsVersionZero) {
    StaticKitScope kit;
    kit.Hide("xaudio_get_version");
    RecordingMessageBox box;
    TXAPlayer player;
    EXPECT_FALSE(player.Initialize());
    ASSERT_EQ(box.errors.size(), 1u);
    EXPECT_NE(box.errors[0].find("Version found: 00.00"), std::string::npos);
    EXPECT_EQ(kit.unloads, 2); // the instance's reference and the binding's
}

// The kit built beside the program carries the version word the player
// requires, so it loads without a complaint.
TEST(XAPlayer, LoadsTheKitFromTheWorkPathAndReportsItsNotifications) {
    RecordingMessageBox box;
    TXAPlayer player;
    player.SetWorkPath(platform::ProgramFolder());
    ASSERT_TRUE(player.Initialize()) << (box.errors.empty() ? "" : box.errors[0]);
    EXPECT_NE(player.DLLHandle(), 0u);
    EXPECT_TRUE(player.Initialize()); // at once, the second time
    uint32_t range = 0;
    player.OnInputPosition = [&](TXAPlayer* sender, uint32_t offset, uint32_t r) {
        EXPECT_EQ(sender, &player);
        // Nothing is played, so every position reported after opening must have offset 0.
        EXPECT_EQ(offset, 0u);
        range = r;
    };
    EXPECT_EQ(player.InputOpen(DataPath("audio/tone.mp3")), 0);
    // The kit's answer is only posted, so the queue has to run for the event to be raised. Five
    // seconds is the limit, not the expected time.
    ASSERT_TRUE(TestUi().RunUntil([&] { return range > 0; }, 5s));
    EXPECT_NEAR(range, 1000, 80);
    EXPECT_TRUE(box.errors.empty());
    player.Shutdown();
    EXPECT_EQ(player.DLLHandle(), 0u);
}

TEST(XAPlayer, TwoInstancesShareOneBindingUntilTheLastUnloads) {
    StaticKitScope kit;
    TXAPlayer first, second;
    ASSERT_TRUE(first.Initialize());
    ASSERT_TRUE(second.Initialize());
    first.Shutdown();
    // An instance holds one reference and the shared binding another. The first shutdown gives
    // back one; the second gives back its own and the binding's, 1 + 2 = 3.
    EXPECT_EQ(kit.unloads, 1);
    int ready = 0;
    second.OnOutputVolume = [&](TXAPlayer*, uint8_t, uint8_t, uint8_t) { ++ready; };
    // The query must still be answered after the other instance has shut down, which shows that
    // the binding outlived it.
    EXPECT_EQ(second.QueryOutputVolume(), 0);
    ASSERT_TRUE(TestUi().RunUntil([&] { return ready > 0; }, 5s));
    second.Shutdown();
    EXPECT_EQ(kit.unloads, 3);
}

TEST(XAPlayer, PriorityThreeIsNotSentAndOthersReachThePlayer) {
    StaticKitScope kit;
    kit.Replace("player_set_priority", reinterpret_cast<void*>(&CountingSetPriority));
    gPrioritiesSet = 0;
    TXAPlayer quiet;
    // Set before Initialize, the priority is only remembered. Initialize passes it on unless it is
    // 3, so the counter stays at 0 here and reaches 1 for the player set to 5.
    quiet.SetPriority(3);
    ASSERT_TRUE(quiet.Initialize());
    EXPECT_EQ(gPrioritiesSet, 0);
    TXAPlayer raised;
    raised.SetPriority(5);
    EXPECT_EQ(raised.Priority(), 5);
    ASSERT_TRUE(raised.Initialize());
    EXPECT_EQ(gPrioritiesSet, 1);
    EXPECT_EQ(raised.Priority(), 5); // asked of the kit
}

TEST(XAPlayer, AMissingEntryPointMakesItsCommandsNoOps) {
    StaticKitScope kit;
    kit.Hide("control_message_send_S");
    TXAPlayer player;
    // Unlike player_delete, this entry point is not required for loading. Initialize succeeds, and
    // commands that need it return 0 without sending anything.
    ASSERT_TRUE(player.Initialize());
    int opened = 0;
    player.OnInputState = [&](TXAPlayer*, uint32_t) { ++opened; };
    EXPECT_EQ(player.InputOpen(DataPath("audio/tone.mp3")), 0);
    TestUi().RunUntil([] { return false; }, 100ms);
    EXPECT_EQ(opened, 0);
}

TEST(XAPlayer, NotificationsRaiseTheirEventsAndUnmappedCodesNothing) {
    StaticKitScope kit;
    TXAPlayer player;
    ASSERT_TRUE(player.Initialize());
    std::vector<std::string> raised;
    player.OnInputPosition = [&](TXAPlayer*, uint32_t o, uint32_t r) {
        raised.push_back("position " + std::to_string(o) + "/" + std::to_string(r));
    };
    player.OnOutputVolume = [&](TXAPlayer*, uint8_t master, uint8_t pcm, uint8_t balance) {
        raised.push_back("volume " + std::to_string(master) + " " + std::to_string(pcm) + " " +
                         std::to_string(balance));
    };
    player.OnOutputPosition = [&](TXAPlayer*, uint32_t, uint32_t) { raised.push_back("output position"); };
    player.OnOutputTimecode = [&](TXAPlayer*, uint8_t, uint8_t, uint8_t, uint8_t) {
        raised.push_back("timecode");
    };
    player.OnFeedbackHandlerState = [&](TXAPlayer*, uint32_t) { raised.push_back("feedback state"); };
    player.OnError = [&](TXAPlayer*, int32_t source, int32_t code, const std::string& msg) {
        raised.push_back("error " + std::to_string(source) + " " + std::to_string(code) + " " + msg);
    };
    // None of these codes has an event, and neither does the message number below. The handlers
    // above would record any that came through.
    for (int code : {97, 99, 130, 72, 160})
        Notify(player, code, 1, 2, 3);
    player.DispatchMessage(0x8FFF, 1, 2);
    EXPECT_TRUE(raised.empty());
    Notify(player, XA_MSG_NOTIFY_INPUT_POSITION, 399, 400);
    Notify(player, XA_MSG_NOTIFY_OUTPUT_VOLUME, 100, 80, 50);
    // The code travels as an unsigned value and must come back signed: -1 is sent as 0xFFFFFFFF
    // and shows as -1 in the text.
    Notify(player, XA_MSG_NOTIFY_ERROR, XA_ERROR_SOURCE_INPUT, uint32_t(XA_ERROR_INPUT_OPEN_FAILED));
    EXPECT_EQ(raised, (std::vector<std::string>{"position 399/400", "volume 100 80 50",
                                                "error 1 -1 cannot open or decode the input"}));
}

TEST(XAPlayer, NotificationsAboutAFileClosedSinceRaiseNothing) {
    StaticKitScope kit;
    TXAPlayer player;
    ASSERT_TRUE(player.Initialize());
    std::vector<uint32_t> offsets;
    player.OnInputPosition = [&](TXAPlayer*, uint32_t offset, uint32_t) { offsets.push_back(offset); };
    int volumes = 0;
    player.OnOutputVolume = [&](TXAPlayer*, uint8_t, uint8_t, uint8_t) { ++volumes; };
    // Opening and closing both advance the count: open 1, close 2, open 3. A notification marked 1
    // is therefore stale, 3 belongs to the current file, and 0 is not tied to a file. The queue is
    // not run, so the kit's own messages cannot mix with these.
    player.InputOpen("/nonexistent/a.mp3");
    player.InputClose();
    player.InputOpen("/nonexistent/b.mp3");
    Notify(player, XA_MSG_NOTIFY_INPUT_POSITION, 1, 10, 0, 1); // the first file's
    Notify(player, XA_MSG_NOTIFY_INPUT_POSITION, 2, 10, 0, 3); // the file open now
    Notify(player, XA_MSG_NOTIFY_OUTPUT_VOLUME, 1, 2, 3, 0);   // not about a file
    EXPECT_EQ(offsets, std::vector<uint32_t>{2});
    EXPECT_EQ(volumes, 1);
}

TEST(XAPlayer, ShutdownEndsThePlayerAndDropsWhatItPostedBefore) {
    StaticKitScope kit;
    // Held by pointer so that the player can be destroyed before the queue runs.
    auto player = std::make_unique<TXAPlayer>();
    ASSERT_TRUE(player->Initialize());
    int raised = 0;
    player->OnInputPosition = [&](TXAPlayer*, uint32_t, uint32_t) { ++raised; };
    player->OnInputState = [&](TXAPlayer*, uint32_t) { ++raised; };
    player->InputOpen(DataPath("audio/tone.mp3"));
    player->Play();
    // The kit posts meanwhile; nobody runs the queue.
    for (int i = 0; i < 500 && TestUi().PendingCount() < 3; ++i)
        std::this_thread::sleep_for(10ms);
    player->Shutdown();
    // After Shutdown the number of waiting messages must stay the same, which shows that the kit
    // has stopped posting. Those already queued may remain.
    const size_t queued = TestUi().PendingCount();
    EXPECT_GE(queued, 3u);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(TestUi().PendingCount(), queued); // nothing of the kit runs any more
    // Destroying the player first is the point of the test: the messages still waiting are run
    // afterwards and must not reach its handlers.
    player.reset();
    TestUi().Drain();
    EXPECT_EQ(raised, 0);
}

// A new kit player counts its inputs from the start again; so must we, or
// every notification about its files would look stale.
TEST(XAPlayer, AfterShutdownAndInitializeTheNewFilesNotificationsArrive) {
    StaticKitScope kit;
    TXAPlayer player;
    ASSERT_TRUE(player.Initialize());
    player.InputOpen(DataPath("audio/tone.mp3"));
    // The first file was number 1, and the new kit player calls its first file 1 as well. If the
    // count went on from before, that notification would be dropped and the wait below would time
    // out.
    player.Shutdown();
    ASSERT_TRUE(player.Initialize());
    uint32_t range = 0;
    player.OnInputPosition = [&](TXAPlayer*, uint32_t, uint32_t r) { range = r; };
    EXPECT_EQ(player.InputOpen(DataPath("audio/tone.mp3")), 0);
    EXPECT_TRUE(TestUi().RunUntil([&] { return range > 0; }, 5s));
}

// A kit player that could not be deleted would outlive Shutdown, posting to a
// window that is gone from a library that is unloaded: none is made.
TEST(XAPlayer, AKitWithoutPlayerDeleteGetsNoPlayer) {
    StaticKitScope kit;
    kit.Hide("player_delete");
    TXAPlayer player;
    EXPECT_FALSE(player.Initialize());
    EXPECT_EQ(player.InputOpen(DataPath("audio/tone.mp3")), 0);
    // Shutdown must also work after a failed Initialize. The pause then gives any player left
    // running time to post, and the empty queue shows there is none.
    player.Shutdown();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(TestUi().PendingCount(), 0u);
}
