/*
 * Drives TCvnPlayWithManager against a fake Winamp transport and compares the messages that reach
 * the player. The fixture opens a library in a temp folder, and its helpers catalogue files, open
 * the manager, queue file ids and play. Answers come through callbacks, which for an open manager
 * arrive from the UI queue, so the helpers run that queue until an answer is there. The order is
 * Open, Clear, AddFile, Play; a closed manager hands out no file to fill and sends nothing.
 */
#include "library/handoffs/CvnPlayWithManager.h"

#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"

#include "FakePlayCore.h"
#include "FakeWinampTransport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using corvane_test::FakeWinampTransport;

// A play-with manager over a fake player, handing files of a fresh library.
class PlayWithManager : public testing::Test {
protected:
    PlayWithManager() : FWork(corvane_test::MakeTempFolder()) {
        FCenter = std::make_unique<TCvnMediaCenter>(std::make_unique<corvane_test::FakePlayCore>());
        FCenter->SetWorkPath(FWork);
        FCenter->OpenLib();
        auto transport = std::make_unique<FakeWinampTransport>();
        // Taken before the transport is moved away. From then on the API object inside FManager
        // owns it, so FPlayer is valid only while that object lives.
        FPlayer = transport.get();
        // Process id and counter keep the names apart, both between tests of one run and between
        // test processes running side by side.
        static int count = 0;
        FManager = std::make_unique<TCvnPlayWithManager>(std::make_unique<TCvnWinampAPI>(
            std::move(transport),
            "CvnPlayWithTest." + std::to_string(::getpid()) + "." + std::to_string(++count)));
        FManager->SetMediaCenter(FCenter.get());
    }

    // A catalogued file of the library, its id.
    int32_t CatalogFile(const std::string& name) {
        const std::string path = FWork + "music/" + name;
        corvane_test::WriteFile(path, "not really sound");
        return FCenter->Lib()->LocalMan()->AddFileByPath(path);
    }

    // Opens the manager (the answer comes through the window's queue); whether it opened.
    bool Open() {
        std::optional<TWLaunch> launched;
        FManager->Open([&launched](TWLaunch answer) { launched = answer; });
        EXPECT_FALSE(launched.has_value()) << "told before the window's queue ran";
        EXPECT_TRUE(
            corvane_test::TestUi().RunUntil([&] { return launched.has_value(); }, corvane_test::kHangGuard));
        // An optional without a value does not equal wlRunning, so a wait that ran out also counts
        // as not opened.
        return launched == TWLaunch::wlRunning;
    }

    // Plays what was added; the error the manager told.
    std::string Play() {
        std::optional<std::string> told;
        FManager->Play([&told](const std::string& error) { told = error; });
        EXPECT_TRUE(
            corvane_test::TestUi().RunUntil([&] { return told.has_value(); }, corvane_test::kHangGuard));
        return told.value_or("(not told)");
    }

    // The songs manager's calling order for every play-with action.
    void PlayWith(const std::vector<int32_t>& fileIds) {
        // AddFile returns null on a closed manager, so the loop below may run only after a
        // successful Open.
        if (!Open())
            return;
        FManager->Clear();
        for (const int32_t id : fileIds)
            FManager->AddFile()->SetFileId(id);
        EXPECT_EQ(Play(), "");
    }

    std::string Enqueued(const std::string& name) const { return "copydata 100 " + FWork + "music/" + name; }

    std::string FWork;
    // Members are destroyed in reverse order of declaration, so FManager goes before the FCenter
    // it points to.
    std::unique_ptr<TCvnMediaCenter> FCenter;
    FakeWinampTransport* FPlayer;
    std::unique_ptr<TCvnPlayWithManager> FManager;
};

TEST_F(PlayWithManager, ReplacesThePlayersListWithTheFilesStillThereAndPlaysTheFirst) {
    const int32_t first = CatalogFile("first.mp3");
    const int32_t second = CatalogFile("second.mp3");
    const int32_t third = CatalogFile("third ü.mp3");
    std::filesystem::remove(FWork + "music/second.mp3");

    // Ids 0 and 987654 name no catalogued file and the second song is gone from disk, so three of
    // the five ids are passed over without ending the action.
    PlayWith({first, 0, second, 987654, third});

    EXPECT_EQ(FPlayer->Actions(),
              (std::vector<std::string>{"command 40047", "user 0 101", Enqueued("first.mp3"),
                                        Enqueued("third ü.mp3"), "user 0 121", "user 0 102"}))
        << "stop, clear, the files on disk once each, list position 0, play";
}

TEST_F(PlayWithManager, ListIsReplacedAtEachActionAndKeptUntilTheNextClear) {
    const int32_t first = CatalogFile("first.mp3");
    const int32_t second = CatalogFile("second.mp3");
    PlayWith({first});
    FPlayer->Sent.clear();
    PlayWith({second});
    EXPECT_EQ(FPlayer->Actions(),
              (std::vector<std::string>{"command 40047", "user 0 101", Enqueued("second.mp3"), "user 0 121",
                                        "user 0 102"}));
    EXPECT_EQ(FManager->Winamp()->FileCount(), 1);
}

TEST_F(PlayWithManager, WithoutAPlayerNothingIsOpenedOrSent) {
    FPlayer->Present = false;
    PlayWith({CatalogFile("first.mp3")});
    EXPECT_FALSE(FManager->Opened());
    EXPECT_EQ(FManager->AddFile(), nullptr);
    EXPECT_TRUE(FPlayer->Sent.empty());
}

TEST_F(PlayWithManager, PlayerClosedSinceOpenEndsTheActionWithTheBridgesError) {
    ASSERT_TRUE(Open());
    FManager->AddFile()->SetFileId(CatalogFile("first.mp3"));
    // The player vanishes after Open, so Play has to look for it again, and before the stop and
    // clear commands go out.
    FPlayer->Present = false;
    EXPECT_EQ(Play(), "Could not find winamp window");
    EXPECT_TRUE(FPlayer->Sent.empty());
}

TEST_F(PlayWithManager, ChangingThePlayerTypeClosesUntilTheNextOpen) {
    // The second round opens while the type is still pwtNone from the first, then switches back to
    // pwtWinamp.
    for (const TCvnPlayWithType type : {TCvnPlayWithType::pwtNone, TCvnPlayWithType::pwtWinamp}) {
        ASSERT_TRUE(Open());
        FManager->SetPlayWithType(type);
        EXPECT_FALSE(FManager->Opened());
        EXPECT_EQ(FManager->PlayWithType(), type);
        bool told = false;
        FManager->Play([&told](const std::string& error) { told = error.empty(); });
        EXPECT_TRUE(told) << "a closed manager answers at once";
        // Runs whatever is still queued, so that a message sent late would be caught as well.
        corvane_test::TestUi().Drain();
        EXPECT_TRUE(FPlayer->Sent.empty()) << "a closed manager sends nothing";
    }
}

} // namespace
