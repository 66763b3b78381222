/*
 * Exercises the list of shared folders that is kept in step with the Kazaa client's registry
 * values and saved in ShareMan.dat. Tests change the list through the fixture or directly, then
 * compare the places that must agree: the items in memory, the client's values Dir0, Dir1 and on,
 * and the saved file. A restart is played by a second manager on the same work folder. Several
 * tests count on the registry holding no Kazaa key when they begin.
 */
#include "library/handoffs/CvnShareMan.h"

#include "core/CvnUtils.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <filesystem>

namespace {

using platform::RegistryHive;
using platform::RegistryKey;
namespace fs = std::filesystem;

// The client keeps its shared folders under this key as values Dir0, Dir1 and on. A value written
// by this program is the folder path behind the prefix 012345:.
constexpr std::string_view ContentKey = "Software\\Kazaa\\LocalContent";

class ShareMan : public testing::Test {
protected:
    ShareMan() : FWork(corvane_test::MakeTempFolder()) { FShares.SetWorkPath(FWork); }

    // The folder is really created, because loading and importing test whether a folder exists.
    // The path ends with a slash, the form the list is expected to give back.
    std::string Folder(const std::string& name) {
        const std::string path = FWork + "music/" + name + "/";
        fs::create_directories(path);
        return path;
    }
    TCvnShareKazaa& Kazaa() { return *FShares.Kazaa(); }
    TCvnShareDirs& Dirs() { return *Kazaa().Dirs(); }

    // The songs manager's toggle of one folder.
    void Toggle(const std::string& folder, int32_t dirId) {
        // A negative index means the folder is not shared yet, so one call shares it and the next
        // unshares it. dirId counts only when sharing.
        const int32_t index = Dirs().IndexOf(folder);
        if (index < 0) {
            TCvnShareDirItem* item = Dirs().Add();
            item->SetDirId(dirId);
            item->SetDirectory(folder);
            Kazaa().AddDirToClient(*item);
        } else {
            TCvnShareDirItem* item = Dirs().Item(index);
            // The client's value goes while the item still has its Id; Delete then renumbers the
            // items behind it, and item must not be used after that.
            Kazaa().RemoveDirFromClient(*item);
            Dirs().Delete(*item);
        }
        FShares.Save();
    }

    // Shares the folders in order, with DirIds from 1.
    void ShareInOrder(const std::vector<std::string>& folders) {
        for (size_t i = 0; i < folders.size(); ++i)
            Toggle(folders[i], static_cast<int32_t>(i + 1));
    }

    // The share list as the next start loads it.
    std::unique_ptr<TCvnShareMan> Restarted() const {
        auto shares = std::make_unique<TCvnShareMan>();
        shares->SetWorkPath(FWork);
        shares->Load();
        return shares;
    }

    // The last argument true creates the key if it is absent, so a test that checks for a missing
    // key has to do so before calling this.
    static RegistryKey ClientKey() { return *RegistryKey::Open(RegistryHive::CurrentUser, ContentKey, true); }

    // Counts up from Dir0 and stops at the first number without a value, so values behind a gap
    // are not returned: with only Dir1 present the result is empty.
    static std::vector<std::string> ClientValues() {
        std::vector<std::string> values;
        const RegistryKey key = ClientKey();
        for (int number = 0; key.ValueExists("Dir" + std::to_string(number)); ++number)
            values.push_back(key.ReadString("Dir" + std::to_string(number)));
        return values;
    }

    std::string ShareFile() const { return FWork + "ShareMan.dat"; }

    std::string FWork;
    TCvnShareMan FShares;
};

TEST_F(ShareMan, UnsharingTheFirstFolderMovesTheClientsValuesDownWithTheItems) {
    const std::string first = Folder("first");
    const std::string second = Folder("second");
    Toggle(first, 7);
    Toggle(second, 9);
    // Put in as the client's own value, with no item in the list, to show that the renumbering
    // covers values this program did not write.
    ClientKey().WriteString("Dir2", "012345:/srv/client-own/");
    ASSERT_EQ(ClientValues(),
              (std::vector<std::string>{"012345:" + first, "012345:" + second, "012345:/srv/client-own/"}));

    Toggle(first, 7);

    EXPECT_EQ(ClientValues(), (std::vector<std::string>{"012345:" + second, "012345:/srv/client-own/"}));
    EXPECT_FALSE(ClientKey().ValueExists("Dir2"));
    ASSERT_EQ(Dirs().Count(), 1);
    // Id is the place in the list and drops from 1 to 0, while DirId, given on sharing, stays 9 as
    // the saved line shows.
    EXPECT_EQ(Dirs().Item(0)->Id(), 0);
    EXPECT_EQ(Dirs().Item(0)->Directory(), second);
    const platform::IniFile file(ShareFile());
    EXPECT_EQ(file.ReadInteger("KazaaShareDir", "Count", -1), 1);
    EXPECT_EQ(file.ReadString("KazaaShareDir", "Item0", ""),
              "00000009" + std::string(FieldSeparator) + second);
}

TEST_F(ShareMan, LoadDropsVanishedFoldersAndNumbersTheRestFromZero) {
    const std::string kept = Folder("Música 日本");
    const std::string gone = Folder("gone");
    const std::string last = Folder("last");
    ShareInOrder({kept, gone, last});
    // The parent folder still holds the other two, so this counts as a deleted folder and not as a
    // missing drive, whose mount point is empty. DirIds 1 and 3 stay and get the new Ids 0 and 1.
    fs::remove_all(gone);

    const auto loaded = Restarted();
    TCvnShareDirs& dirs = *loaded->Kazaa()->Dirs();
    ASSERT_EQ(dirs.Count(), 2);
    EXPECT_EQ(dirs.Item(0)->Id(), 0);
    EXPECT_EQ(dirs.Item(0)->DirId(), 1);
    EXPECT_EQ(dirs.Item(0)->Directory(), kept) << "non-ASCII paths come back byte for byte";
    EXPECT_EQ(dirs.Item(1)->Id(), 1);
    EXPECT_EQ(dirs.Item(1)->DirId(), 3);
    EXPECT_EQ(dirs.Item(1)->Directory(), last);
    EXPECT_EQ(ClientKey().ReadString("Dir0"), "012345:" + kept);
}

// A folder on an unplugged drive (its mount point left empty) keeps its
// place, Id and line while it is not shared; an unshare of a later folder
// removes that folder's own client value; with the drive back it is shared.
TEST_F(ShareMan, FolderOnAMissingDriveKeepsItsPlaceUntilTheDriveIsBack) {
    const std::string first = Folder("first");
    const std::string mountPoint = FWork + "drive/";
    const std::string onDrive = mountPoint + "music/";
    fs::create_directories(onDrive);
    const std::string last = Folder("last");
    ShareInOrder({first, onDrive, last});
    const std::string saved = corvane_test::ReadFile(ShareFile());
    fs::remove_all(onDrive);

    const auto unplugged = Restarted();
    TCvnShareDirs& dirs = *unplugged->Kazaa()->Dirs();
    ASSERT_EQ(dirs.Count(), 3);
    EXPECT_EQ(dirs.Item(1)->Id(), 1);
    EXPECT_EQ(dirs.Item(1)->Directory(), onDrive);
    EXPECT_EQ(dirs.IndexOf(onDrive), -1) << "not shared while its drive is missing";
    unplugged->Save();
    EXPECT_EQ(corvane_test::ReadFile(ShareFile()), saved);

    TCvnShareDirItem* lastItem = dirs.Item(dirs.IndexOf(last));
    ASSERT_NE(lastItem, nullptr);
    // The missing folder still counts, so last has Id 2 and its value Dir2 goes. Numbering only
    // the shared folders would give 1 and delete the drive's value instead.
    unplugged->Kazaa()->RemoveDirFromClient(*lastItem);
    dirs.Delete(*lastItem);
    unplugged->Save();
    EXPECT_EQ(ClientValues(), (std::vector<std::string>{"012345:" + first, "012345:" + onDrive}));

    fs::create_directories(onDrive);
    // FShares still holds its three old items; loading replaces them with the two that the other
    // manager saved.
    FShares.Load();
    EXPECT_EQ(Dirs().Count(), 2);
    EXPECT_EQ(Dirs().IndexOf(onDrive), 1);
}

TEST_F(ShareMan, LoadWithoutAFileKeepsTheListAndSkipsDamagedItems) {
    Dirs().Add()->SetDirectory(Folder("in-memory"));
    FShares.Load();
    EXPECT_EQ(Dirs().Count(), 1) << "no ShareMan.dat: nothing happens";

    const std::string good = Folder("good");
    // Count=4 covers Item0 to Item3: the id x1 is no number, Item1 is empty and Item3 is absent,
    // which leaves Item2 with DirId 5.
    corvane_test::WriteFile(ShareFile(), "[KazaaShareDir]\nCount=4\nItem0=x1" + std::string(FieldSeparator) +
                                             good + "\nItem1=\nItem2=00000005" + std::string(FieldSeparator) +
                                             good + "\n");
    FShares.Load();
    ASSERT_EQ(Dirs().Count(), 1)
        << "the list is emptied first; a bad id, an empty and a missing item are skipped";
    EXPECT_EQ(Dirs().Item(0)->DirId(), 5);
}

// The items the file holds are read, whatever its Count claims: a crafted
// count costs nothing, and items at or beyond the count stay unread.
TEST_F(ShareMan, HugeCountReadsOnlyTheItemsTheFileHolds) {
    const std::string first = Folder("first");
    const std::string second = Folder("second");
    const std::string sep(FieldSeparator);
    // The lines are out of order and item1 is in lower case, yet it is read as number 1 and listed
    // second. Looking up all 2147483647 numbers of the count would overrun the one-second limit
    // below.
    corvane_test::WriteFile(ShareFile(), "[KazaaShareDir]\nCount=2147483647\nitem1=00000002" + sep + second +
                                             "\nItem0=00000001" + sep + first + "\nItem01=00000009" + sep +
                                             first + "\nItem0=00000008" + sep + second + "\n");
    const auto start = std::chrono::steady_clock::now();
    FShares.Load();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_EQ(Dirs().Count(), 2) << "Item01 is no item key; the first Item0 wins";
    EXPECT_EQ(Dirs().Item(0)->DirId(), 1);
    EXPECT_EQ(Dirs().Item(1)->DirId(), 2);

    corvane_test::WriteFile(ShareFile(), "[KazaaShareDir]\nCount=1\nItem0=00000001" + sep + first +
                                             "\nItem1=00000002" + sep + second + "\n");
    FShares.Load();
    EXPECT_EQ(Dirs().Count(), 1) << "an item beyond the count stays unread";
}

TEST_F(ShareMan, ImportTakesExistingFoldersAndStripsThePrefixOnlyAtTheStart) {
    const std::string prefixed = Folder("prefixed");
    const std::string bare = Folder("bare");
    const std::string inner = Folder("a012345:b");
    // Already in the list as item 0, so finding the same folder in Dir0 shows that the import
    // takes it a second time. The loop below starts at 1 to pass over this one.
    Dirs().Add()->SetDirectory(prefixed);
    RegistryKey key = ClientKey();
    key.WriteString("Dir0", "012345:" + prefixed);
    key.WriteString("Dir1", bare);
    key.WriteString("Dir2", inner);
    key.WriteString("Dir4", "012345:" + FWork + "music/missing/");
    // Dir3 has no value, and Dir2999 lies far behind it: an import that ended at the first gap
    // would miss it.
    key.WriteString("Dir2999", "012345:" + bare);

    Kazaa().ImportFromClient();

    std::vector<std::string> imported;
    for (int32_t i = 1; i < Dirs().Count(); ++i) {
        imported.push_back(Dirs().Item(i)->Directory());
        EXPECT_EQ(Dirs().Item(i)->DirId(), 0);
    }
    EXPECT_EQ(imported, (std::vector<std::string>{prefixed, bare, inner, bare}))
        << "no duplicate test, gaps skipped, up to Dir2999";
}

TEST_F(ShareMan, RemoveOwnDeletesOnlyThisProgramsFoldersAndNeverCreatesTheKey) {
    const std::string own = Folder("own");
    Dirs().Add()->SetDirectory(own);
    Kazaa().RemoveOwnFromClient();
    EXPECT_FALSE(RegistryKey::Open(RegistryHive::CurrentUser, "Software\\Kazaa\\", false));

    RegistryKey key = ClientKey();
    // Written without the last slash and still recognised as this program's folder. Dir1 is not
    // moved down afterwards, unlike with RemoveDirFromClient.
    key.WriteString("Dir0", "012345:" + own.substr(0, own.size() - 1));
    key.WriteString("Dir1", "012345:/srv/theirs/");
    Kazaa().RemoveOwnFromClient();
    EXPECT_EQ(ClientValues(), std::vector<std::string>{}) << "Dir0 went, leaving a gap before Dir1";
    EXPECT_EQ(ClientKey().ReadString("Dir1"), "012345:/srv/theirs/");
}

TEST_F(ShareMan, ExportWritesEveryItemInListOrder) {
    const std::string a = Folder("a");
    const std::string b = Folder("b");
    Kazaa().ExportAllToClient();
    EXPECT_FALSE(RegistryKey::Open(RegistryHive::CurrentUser, "Software\\Kazaa\\", false))
        << "empty list: no key";
    Dirs().Add()->SetDirectory(a);
    Dirs().Add()->SetDirectory(b);
    Kazaa().ExportAllToClient();
    EXPECT_EQ(ClientValues(), (std::vector<std::string>{"012345:" + a, "012345:" + b}));
}

TEST_F(ShareMan, InstalledOnlyWhenTheClientsProgramFolderExists) {
    EXPECT_FALSE(Kazaa().Installed()) << "no machine key";
    auto install = RegistryKey::Open(RegistryHive::LocalMachine, "SOFTWARE\\Kazaa\\CloudLoad", true);
    ASSERT_TRUE(install);
    EXPECT_FALSE(Kazaa().Installed()) << "no ExeDir";
    const std::string folder = Folder("kazaa");
    install->WriteString("ExeDir", folder.substr(0, folder.size() - 1));
    EXPECT_TRUE(Kazaa().Installed());
    // The key and its ExeDir value stay, so the last check turns on the folder alone.
    fs::remove_all(folder);
    EXPECT_FALSE(Kazaa().Installed()) << "program folder gone";
}

TEST(ShareDirs, IndexOfComparesPathsExactlyAndDeleteRenumbers) {
    TCvnShareDirs dirs;
    for (const char* path : {"/m/A/", "/m/a/", "/m/b/"})
        dirs.Add()->SetDirectory(path);
    EXPECT_EQ(dirs.IndexOf("/m/a/"), 1) << "Linux folder names differ by case";
    EXPECT_EQ(dirs.IndexOf("/m/c/"), -1);
    // /m/a/ and /m/b/ move from places 1 and 2 to 0 and 1, and their Ids with them; place 2 is
    // then past the end and gives null.
    dirs.Delete(*dirs.Item(0));
    ASSERT_EQ(dirs.Count(), 2);
    EXPECT_EQ(dirs.Item(1)->Id(), 1);
    EXPECT_EQ(dirs.Item(1)->Directory(), "/m/b/");
    EXPECT_EQ(dirs.Item(2), nullptr);
}

} // namespace
