/*
 * Drives a TCvnMediaCenter over a fake play core and checks which list entry plays, which handlers
 * run and in what order. A test fills the Now Playing list from temporary files, gives a command
 * or ends a song, then compares two strings: the letters of the handlers and the names of the
 * songs started. The end of a song passes through a queue, so a test calls Complete on the core
 * and then Drain on the test UI before the next song can start. Tables of cases cover navigation,
 * failing songs and a deleted playing entry; single tests cover the rest.
 */
#include "library/center/CvnMediaCenter.h"

#include "core/CvnNotifyMan.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/lists/CvnMyHabitsManager.h"

#include "FakePlayCore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using corvane_test::FakePlayCore;
using corvane_test::MakeTempFolder;
using corvane_test::TestUi;
using corvane_test::WriteFile;

// A media center over a fake play core whose Now Playing list holds catalogued
// files a.mp3, b.mp3, ... of a fresh work path. Events are written to FEvents:
// N for OnPlayNext, D for OnPlayDone, A for OnAfterPlay.
class MediaCenterFixture : public testing::Test {
protected:
    // The core is handed over to the media center, so its raw pointer is taken before the move.
    // The work path has to be set before OpenLib, which makes its folder beneath that path.
    MediaCenterFixture() : FWork(MakeTempFolder()) {
        auto core = std::make_unique<FakePlayCore>();
        FCore = core.get();
        FCenter = std::make_unique<TCvnMediaCenter>(std::move(core));
        FCenter->SetWorkPath(FWork);
        FCenter->OpenLib();
        FCenter->OnPlayNext = [this](TCvnMediaCenter* sender) { Note(sender, 'N'); };
        FCenter->OnPlayDone = [this](TCvnMediaCenter* sender) { Note(sender, 'D'); };
        FCenter->OnAfterPlay = [this](TCvnMediaCenter* sender) { Note(sender, 'A'); };
    }

    // Entries named in order; a name starting with "-" is catalogued but missing on disk.
    void Fill(const std::vector<std::string>& names) {
        // Entries are appended, so a second call makes the list longer instead of replacing it.
        // The first character is read without a check, so a name must not be empty.
        for (const std::string& name : names) {
            const bool missing = name.front() == '-';
            const std::string path = FWork + "music/" + (missing ? name.substr(1) : name);
            // The file exists while it is being catalogued and a missing one is removed
            // afterwards. That leaves an entry with a valid file id whose path leads nowhere, as
            // when a song has vanished from the disk.
            WriteFile(path, "not really sound");
            const int32_t fileId = FCenter->Lib()->LocalMan()->AddFileByPath(path);
            // A failed ASSERT returns from this helper alone; the calling test runs on with a
            // shorter list.
            ASSERT_GT(fileId, 0);
            if (missing)
                std::filesystem::remove(path);
            FCenter->Lib()->Playlist()->AddItem()->SetFileId(fileId);
        }
    }

    TCvnPlaylistManager& List() { return *FCenter->Lib()->Playlist(); }
    // Joins the names of the started songs without their extensions: a.mp3 and then c.mp3 give
    // "ac". With names of one letter the length of the result is also the number of songs started,
    // which the test of the deleted entry relies on.
    std::string Played() const {
        std::string played;
        for (const std::string& name : FCore->Played)
            played += name.substr(0, name.find('.'));
        return played;
    }

    std::string FWork;
    // Owned by FCenter, so it dangles as soon as FCenter is reset.
    FakePlayCore* FCore = nullptr;
    std::unique_ptr<TCvnMediaCenter> FCenter;
    std::string FEvents;

private:
    void Note(TCvnMediaCenter* sender, char event) {
        EXPECT_EQ(sender, FCenter.get());
        FEvents += event;
    }
};

enum class Command { First, Next, Previous, Current };

// The switch has no default label, so a compiler warning can point at a command that was added to
// the enum but not here. The last return covers a value outside the enum.
const char* CommandName(Command command) {
    switch (command) {
    case Command::First:
        return "PlayFirst";
    case Command::Next:
        return "PlayNext";
    case Command::Previous:
        return "PlayPrevious";
    case Command::Current:
        return "PlayCurrent";
    }
    return "?";
}

// StartIndex may lie outside the list, as -1 and 3 do in the table. Repeated is copied to the core
// before the command runs, because it decides what follows the last entry.
struct NavigationCase {
    const char* Name;
    std::vector<std::string> Entries;
    int32_t StartIndex;
    bool Repeated;
    Command Action;
    int32_t ExpectedIndex;
    const char* ExpectedEvents;
    const char* ExpectedPlayed;
};

// GoogleTest finds this function through the namespace of the case type and uses it in its
// messages; without it a failing case would be shown as raw bytes.
void PrintTo(const NavigationCase& c, std::ostream* os) {
    *os << c.Name << ": " << testing::PrintToString(c.Entries) << " at " << c.StartIndex
        << (c.Repeated ? ", repeated, " : ", ") << CommandName(c.Action) << " -> " << c.ExpectedIndex
        << ", events \"" << c.ExpectedEvents << "\", played \"" << c.ExpectedPlayed << '"';
}

class MediaCenterNavigation : public MediaCenterFixture,
                              public testing::WithParamInterface<NavigationCase> {};

TEST_P(MediaCenterNavigation, ChoosesTheEntryAndRaisesTheEvents) {
    const NavigationCase& c = GetParam();
    Fill(c.Entries);
    // Set through the list because SetCurrPlayIndex ignores a position outside it, and some cases
    // have to start from one.
    List().SetCurrIndex(c.StartIndex);
    FCore->IsRepeated = c.Repeated;
    switch (c.Action) {
    case Command::First:
        FCenter->PlayFirst();
        break;
    case Command::Next:
        FCenter->PlayNext();
        break;
    case Command::Previous:
        FCenter->PlayPrevious();
        break;
    case Command::Current:
        FCenter->PlayCurrent();
        break;
    }
    EXPECT_EQ(FCenter->CurrPlayIndex(), c.ExpectedIndex);
    EXPECT_EQ(FEvents, c.ExpectedEvents);
    EXPECT_EQ(Played(), c.ExpectedPlayed);
    // The state and the file name follow from the expected songs: an empty text means that nothing
    // plays afterwards, even where the index still holds a position, as with 3 in a list of one.
    const bool playing = *c.ExpectedPlayed != '\0';
    EXPECT_EQ(FCenter->PlayState(), playing ? TCvnPlayState::mpsPlaying : TCvnPlayState::mpsNone);
    EXPECT_EQ(FCenter->FileName().empty(), !playing);
}

// The event strings can be read try by try. In MissingFileIsPassedOver, N and D belong to the try
// at b, which gets no A because its file is gone; N, D and A belong to c at index 2, giving NDNDA.
// PlayCurrent chooses no new entry, so it starts with D instead of N. In
// MissingLastWithoutRepeatStops, ND is the try at b and the second D is the stop.
const NavigationCase NavigationCases[] = {
    {"FirstOfEmptyList", {}, 0, true, Command::First, -1, "", ""},
    {"NextInEmptyList", {}, 0, true, Command::Next, -1, "", ""},
    {"FirstOfList", {"a.mp3", "b.mp3"}, 1, true, Command::First, 0, "NA", "a"},
    {"Next", {"a.mp3", "b.mp3"}, 0, true, Command::Next, 1, "NDA", "b"},
    {"NextAfterLastRepeats", {"a.mp3", "b.mp3", "c.mp3"}, 2, true, Command::Next, 0, "NDA", "a"},
    {"NextAfterLastStops", {"a.mp3", "b.mp3", "c.mp3"}, 2, false, Command::Next, -1, "D", ""},
    {"NextAfterEndDoesNothing", {"a.mp3", "b.mp3"}, -1, true, Command::Next, -1, "", ""},
    {"PreviousAtFirstReplaysIt", {"a.mp3", "b.mp3"}, 0, true, Command::Previous, 0, "NDA", "a"},
    {"Previous", {"a.mp3", "b.mp3"}, 1, true, Command::Previous, 0, "NDA", "a"},
    {"Current", {"a.mp3", "b.mp3"}, 1, true, Command::Current, 1, "DA", "b"},
    {"CurrentPastTheListPlaysNothing", {"a.mp3"}, 3, true, Command::Current, 3, "D", ""},
    {"MissingFileIsPassedOver", {"a.mp3", "-b.mp3", "c.mp3"}, 0, true, Command::Next, 2, "NDNDA", "c"},
    {"MissingCurrentPassesOn", {"-a.mp3", "b.mp3"}, 0, true, Command::Current, 1, "DNDA", "b"},
    {"MissingLastWithoutRepeatStops", {"a.mp3", "-b.mp3"}, 0, false, Command::Next, -1, "NDD", ""},
    {"MissingLastWithRepeatWrapsAround", {"a.mp3", "-b.mp3"}, 0, true, Command::Next, 0, "NDNDA", "a"},
    {"AllMissingStopsOnce", {"-a.mp3", "-b.mp3"}, 0, true, Command::First, -1, "NNDD", ""},
};

// GoogleTest builds the test's name from this text, so the names in a table must be unique and are
// best kept to letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, MediaCenterNavigation, testing::ValuesIn(NavigationCases),
                         [](const auto& info) { return std::string(info.param.Name); });

using MediaCenter = MediaCenterFixture;

TEST_F(MediaCenter, ShuffleGeneratorFollowsItsFormulaBitForBit) {
    FCenter->SetRandSeed(12345);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 6; ++i)
        drawn.push_back(FCenter->RandomPosition(10));
    // The draws count positions from 0. The seed left behind is compared as well, because two
    // generators could agree on six small numbers and still differ in their 32-bit state.
    EXPECT_EQ(drawn, (std::vector<int32_t>{3, 2, 0, 5, 6, 3}));
    EXPECT_EQ(FCenter->RandSeed(), 1467157059u);
}

TEST_F(MediaCenter, ShuffledFirstTakesAnotherEntryOrTheOnlyOne) {
    FCore->IsShuffled = true;
    // With one entry there is no other to choose, so the rule of taking a different one has to
    // give way.
    Fill({"a.mp3"});
    FCenter->PlayFirst();
    EXPECT_EQ(FCenter->CurrPlayIndex(), 0);
    EXPECT_EQ(Played(), "a");

    Fill({"b.mp3"});
    for (uint32_t seed : {0u, 1u, 7u, 12345u, 0xFFFFFFFFu}) {
        FCenter->Stop();
        // The list now holds a and b, and b is current, so a at index 0 is the one other choice
        // whatever is drawn. The seeds include both ends of the 32-bit range.
        List().SetCurrIndex(1);
        FCenter->SetRandSeed(seed);
        FCenter->PlayFirst();
        EXPECT_EQ(FCenter->CurrPlayIndex(), 0) << seed;
    }
}

TEST_F(MediaCenter, ShuffledNextDrawsFromTheWholeList) {
    Fill({"a.mp3", "b.mp3", "c.mp3"});
    FCore->IsShuffled = true;
    FCenter->SetRandSeed(0);
    // Seed 0 draws 0, 0, 2, 0 from three entries: the current entry may come again.
    for (int i = 0; i < 4; ++i)
        FCenter->PlayNext();
    // The drawn positions 0, 0, 2, 0 read as a, a, c, a. If PlayNext left out the current entry as
    // PlayFirst does, the second a could not come.
    EXPECT_EQ(Played(), "aaca");
}

TEST_F(MediaCenter, EndOfSongIsPostedAndWalksTheListWithRepeat) {
    Fill({"a.mp3", "b.mp3", "c.mp3"});
    FCenter->PlayFirst();
    for (int i = 0; i < 3; ++i) {
        // Complete leaves the end of the song in the queue, so the number of songs started is
        // still 1, 2 and 3 in the three rounds until Drain runs. The third end goes from c back to
        // a.
        FCore->Complete();
        EXPECT_EQ(FCore->Played.size(), static_cast<size_t>(i + 1)) << "the end of song waits for the queue";
        TestUi().Drain();
    }
    EXPECT_EQ(Played(), "abca");
    EXPECT_EQ(FEvents, "NA"
                       "NDA"
                       "NDA"
                       "NDA");
}

TEST_F(MediaCenter, EndOfSongAfterTheLastStopsOnceWithoutRepeat) {
    Fill({"a.mp3"});
    FCore->IsRepeated = false;
    FCenter->PlayFirst();
    FCore->Complete();
    TestUi().Drain();
    // NA is the start and the single D is the stop. Position -1 then stands for past the end, so
    // the PlayNext below neither starts from the top nor runs a handler.
    EXPECT_EQ(FEvents, "NAD");
    EXPECT_EQ(FCenter->CurrPlayIndex(), -1);
    FCenter->PlayNext();
    EXPECT_EQ(FEvents, "NAD");
    EXPECT_EQ(FCenter->FileName(), "");
}

// ExpectedPlayed may be null too: the shuffled case leaves the order of its songs open and pins
// just the number of ends.
struct FailureCase {
    const char* Name;
    std::vector<std::string> Entries;
    bool Shuffled;
    const char* Broken; // first letters of the entries that cannot be played
    int ExpectedEnds;   // kEndBound: still playing when the test stops ending songs
    const char* ExpectedPlayed;
    const char* ExpectedEvents; // null: not checked
};

constexpr int kEndBound = 20;

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.Name << ": " << testing::PrintToString(c.Entries) << (c.Shuffled ? " shuffled" : "")
        << ", broken \"" << c.Broken << "\" -> " << c.ExpectedEnds << " ends";
}

class MediaCenterFailures : public MediaCenterFixture, public testing::WithParamInterface<FailureCase> {
protected:
    // Ends songs as the engines do, one at a time while a file is open, the
    // broken ones as failures; at most kEndBound of them. Returns how many.
    int EndSongs(const std::string& broken) {
        int ends = 0;
        // An empty file name means that the player has stopped by itself. The bound is needed
        // because, with repeat on, a list with one good song would go round for ever.
        for (; ends < kEndBound && !FCenter->FileName().empty(); ++ends) {
            const std::string name = std::filesystem::path(FCenter->FileName()).filename().string();
            // Set afresh for each song from the first letter of its file name; a value left over
            // from a broken song would make the next good one fail as well.
            FCore->HasFailed = broken.find(name.front()) != std::string::npos;
            FCore->Complete();
            // Without this the posted end would not have run, and the loop would meet the same
            // file again.
            TestUi().Drain();
        }
        return ends;
    }
};

// An unplayable song is passed over like a missing file; a list where every
// entry fails stops after one round even with repeat on, shuffled or not.
TEST_P(MediaCenterFailures, UnplayableSongsArePassedOverAndAnAllBrokenListStopsOnce) {
    const FailureCase& c = GetParam();
    Fill(c.Entries);
    FCore->IsShuffled = c.Shuffled;
    // A fixed seed gives the shuffled case the same order on each run.
    FCenter->SetRandSeed(7);
    FCenter->PlayFirst();
    EXPECT_EQ(EndSongs(c.Broken), c.ExpectedEnds);
    if (c.ExpectedPlayed != nullptr) {
        EXPECT_EQ(Played(), c.ExpectedPlayed);
    }
    if (c.ExpectedEvents != nullptr) {
        EXPECT_EQ(FEvents, c.ExpectedEvents);
    }
    // Fewer ends than the bound means that the list gave up. The second start must last as many
    // ends as the first, so failures met in the first round must not count against it.
    if (c.ExpectedEnds < kEndBound) {
        EXPECT_EQ(FCenter->CurrPlayIndex(), -1);
        EXPECT_EQ(FCenter->PlayState(), TCvnPlayState::mpsNone);
        EXPECT_EQ(FEvents.back(), 'D');
        FCenter->PlayFirst(); // a new start gets a whole round again
        EXPECT_EQ(EndSongs(c.Broken), c.ExpectedEnds);
    }
}

// Where a good song remains, 20 ends follow the first start, so 21 songs start: "abc" seven times.
// AllBrokenOrMissing reads as NA for a, ND for the missing b, NDA for c, NDA for a again and a
// last D for the stop. The missing file ends no song, so the three ends come from a, c and a.
const FailureCase FailureCases[] = {
    {"OneBroken", {"a.mp3", "b.mp3", "c.mp3"}, false, "b", kEndBound, "abcabcabcabcabcabcabc", nullptr},
    {"AllButOneBroken",
     {"a.mp3", "b.mp3", "c.mp3"},
     false,
     "ab",
     kEndBound,
     "abcabcabcabcabcabcabc",
     nullptr},
    {"AllBroken", {"a.mp3", "b.mp3", "c.mp3"}, false, "abc", 3, "abc", "NANDANDAD"},
    {"AllBrokenOrMissing", {"a.mp3", "-b.mp3", "c.mp3"}, false, "ac", 3, "aca", "NANDNDANDAD"},
    {"AllBrokenShuffled", {"a.mp3", "b.mp3", "c.mp3"}, true, "abc", 3, nullptr, nullptr},
    {"OnlyEntryBroken", {"a.mp3"}, false, "a", 1, "a", "NAD"},
};

INSTANTIATE_TEST_SUITE_P(Table, MediaCenterFailures, testing::ValuesIn(FailureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MediaCenter, LateEndOfSongForAStoppedFileDoesNothing) {
    Fill({"a.mp3", "b.mp3", "c.mp3"});
    FCenter->PlayFirst();
    // The end of a is now waiting in the queue. PlayNext starts b before it runs, so the late end
    // must not act: if it did, c would start and the result would be "abc".
    FCore->Complete();
    FCenter->PlayNext(); // the user was quicker than the queue
    TestUi().Drain();
    EXPECT_EQ(Played(), "ab");

    FCore->Complete();
    // This destroys the core as well, so FCore must not be used from here on.
    FCenter.reset();
    TestUi().Drain(); // the media center is gone: nothing runs
}

TEST_F(MediaCenter, TransportSetsThePlayState) {
    Fill({"a.mp3"});
    FCenter->PlayFirst();
    EXPECT_EQ(FCenter->PlayState(), TCvnPlayState::mpsPlaying);
    EXPECT_EQ(FCenter->FileName(), FWork + "music/a.mp3");
    EXPECT_EQ(FCore->FileName(), FWork + "music/a.mp3");
    FCenter->Pause();
    EXPECT_EQ(FCenter->PlayState(), TCvnPlayState::mpsPause);
    FCenter->Resume();
    EXPECT_EQ(FCenter->PlayState(), TCvnPlayState::mpsPlaying);
    FCenter->Stop();
    EXPECT_EQ(FCenter->PlayState(), TCvnPlayState::mpsNone);
    EXPECT_EQ(FCenter->FileName(), "");
    EXPECT_EQ(FCore->FileName(), "");
    // The first close comes before the open although nothing was playing: starting a song closes
    // whatever was there. Stop sends both stop and close, and the core's file name is empty
    // afterwards.
    const std::vector<std::string> expected = {"close", "open", "play", "pause", "resume", "stop", "close"};
    EXPECT_EQ(FCore->Commands, expected);
}

TEST_F(MediaCenter, CurrPlayIndexTakesOnlyPositionsInsideTheList) {
    Fill({"a.mp3", "b.mp3"});
    FCenter->SetCurrPlayIndex(1);
    EXPECT_EQ(FCenter->CurrPlayIndex(), 1);
    // With two entries, 2 is the first position past the end. A refused value leaves the index at
    // 1; it is not moved to the nearest entry.
    for (int32_t outside : {2, -1, 100})
        FCenter->SetCurrPlayIndex(outside);
    EXPECT_EQ(FCenter->CurrPlayIndex(), 1);
}

TEST_F(MediaCenter, NextFollowsThePlayingEntryThroughEdits) {
    Fill({"a.mp3", "b.mp3", "c.mp3", "d.mp3"});
    List().SetCurrIndex(1);
    FCenter->PlayCurrent();                                       // b
    // The target is counted before the move, so 4, the length of the list, means behind the last
    // entry.
    List().MoveItem(1, 4);                                        // a c d b
    // C++17 runs InsertItem before it evaluates the argument of SetFileId, so index 2 already
    // counts the new entry and means c. Read before the insertion, it would mean d.
    List().InsertItem(0)->SetFileId(List().GetItem(2)->FileId()); // c a c d b
    List().DeleteItem(1);                                         // c c d b
    // The playing b has gone from index 1 to index 3, so the entry before it is d. Had the
    // position stayed at 1, c at index 0 would play.
    FCenter->PlayPrevious();
    EXPECT_EQ(Played(), "bd");
}

// The song of a deleted entry plays on; what follows it is decided by the place
// the entry had, never by the entry that slid into it.
enum class Edit { None, MoveLastToFront, AddEntry };

// Playing is the index that is started and then deleted. After is applied next, and Action last.
struct DeletedPlayingCase {
    const char* Name;
    std::vector<std::string> Entries;
    int32_t Playing;
    Edit After;
    Command Action; // Current: the song ends
    const char* ExpectedPlayed;
};

void PrintTo(const DeletedPlayingCase& c, std::ostream* os) {
    *os << c.Name << ": " << testing::PrintToString(c.Entries) << ", entry " << c.Playing << " deleted, then "
        << (c.Action == Command::Current ? "its end" : CommandName(c.Action)) << " -> \"" << c.ExpectedPlayed
        << '"';
}

class MediaCenterDeletedPlaying : public MediaCenterFixture,
                                  public testing::WithParamInterface<DeletedPlayingCase> {};

TEST_P(MediaCenterDeletedPlaying, GoesOnFromThePlaceOfTheDeletedEntry) {
    const DeletedPlayingCase& c = GetParam();
    Fill(c.Entries);
    List().SetCurrIndex(c.Playing);
    FCenter->PlayCurrent();
    List().DeleteItem(c.Playing);
    // A finished list gives -1 as well, yet here the song is still open and the next command finds
    // its place, so the index alone does not tell the two apart.
    EXPECT_EQ(FCenter->CurrPlayIndex(), -1) << "no entry of the list is playing";
    if (c.After == Edit::MoveLastToFront)
        List().MoveItem(List().Count() - 1, 0);
    if (c.After == Edit::AddEntry)
        Fill({"e.mp3"});
    // Drops the letters left by PlayCurrent, so that those of the step under test remain.
    FEvents.clear();
    if (c.Action == Command::Next)
        FCenter->PlayNext();
    else if (c.Action == Command::Previous)
        FCenter->PlayPrevious();
    else {
        FCore->Complete();
        TestUi().Drain();
    }
    EXPECT_EQ(Played(), c.ExpectedPlayed);
    // One letter means that no song followed the first: the list is empty, and the end brings D
    // without N.
    if (Played().size() == 1) {
        EXPECT_EQ(FEvents, "D") << "the ended song closes";
        EXPECT_EQ(FCenter->FileName(), "");
    } else {
        EXPECT_EQ(FEvents, "NDA");
    }
}

// In PlaceFollowsAMove, deleting b from a, b, c, d leaves a, c, d with the place at 1. Moving d to
// the front gives d, a, c and shifts the place to 2, so c comes next; an unshifted place would
// give a. In LastDeletedRepeatsFromTheTop the place 2 is past the end of a, b, so repeat goes back
// to a.
const DeletedPlayingCase DeletedPlayingCases[] = {
    {"EndOfSongPlaysTheEntryAfter",
     {"a.mp3", "b.mp3", "c.mp3", "d.mp3"},
     1,
     Edit::None,
     Command::Current,
     "bc"},
    {"NextPlaysTheEntryAfter", {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}, 1, Edit::None, Command::Next, "bc"},
    {"PreviousPlaysTheEntryBefore",
     {"a.mp3", "b.mp3", "c.mp3", "d.mp3"},
     1,
     Edit::None,
     Command::Previous,
     "ba"},
    {"PreviousOfTheFirstPlaysTheNewFirst", {"a.mp3", "b.mp3"}, 0, Edit::None, Command::Previous, "ab"},
    {"LastDeletedRepeatsFromTheTop", {"a.mp3", "b.mp3", "c.mp3"}, 2, Edit::None, Command::Current, "ca"},
    {"PlaceFollowsAMove",
     {"a.mp3", "b.mp3", "c.mp3", "d.mp3"},
     1,
     Edit::MoveLastToFront,
     Command::Next,
     "bc"},
    {"OnlyEntryDeletedEndsAndCloses", {"a.mp3"}, 0, Edit::None, Command::Current, "a"},
    {"OnlyEntryDeletedThenAddedPlaysTheNewEntry", {"a.mp3"}, 0, Edit::AddEntry, Command::Current, "ae"},
};

INSTANTIATE_TEST_SUITE_P(Table, MediaCenterDeletedPlaying, testing::ValuesIn(DeletedPlayingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MediaCenter, OpenLibMakesTheLibraryFolderAndPassesTheWorkPathOn) {
    EXPECT_TRUE(FCenter->LibOpened());
    EXPECT_TRUE(std::filesystem::is_directory(FWork + "Librarys"));
    // Opening the library makes the folder but puts nothing into it.
    EXPECT_TRUE(std::filesystem::is_empty(FWork + "Librarys"));

    const std::string other = MakeTempFolder();
    // The library is already open here, so the new path has to travel down to the objects that
    // exist by now, as far as the habits manager.
    FCenter->SetWorkPath(other);
    EXPECT_EQ(FCenter->Lib()->WorkPath(), other);
    EXPECT_EQ(FCenter->Lib()->LocalMan()->WorkPath(), other);
    EXPECT_EQ(FCenter->Lib()->LocalMan()->MyHabits()->WorkPath(), other);
    EXPECT_EQ(FCenter->Lib()->NotifyMan(), FCenter->NotifyMan());
    EXPECT_EQ(FCenter->Lib()->LocalMan()->NotifyMan(), FCenter->NotifyMan());
    FCenter->StopScan(); // no scan running: nothing to wait for
    EXPECT_EQ(FCenter->Lib()->Playlist()->Lib(), FCenter->Lib());
}

TEST_F(MediaCenter, RefreshListHandlerIsTheNowPlayingListsOwn) {
    TCvnPlaylistManager* refreshed = nullptr;
    // The handler is given to the media center but run by the playlist: clearing the list directly
    // calls it, with that list as the sender.
    FCenter->SetOnRefreshList([&](TCvnPlaylistManager* sender) { refreshed = sender; });
    EXPECT_TRUE(static_cast<bool>(FCenter->OnRefreshList()));
    List().Clear();
    EXPECT_EQ(refreshed, &List());
}

} // namespace
