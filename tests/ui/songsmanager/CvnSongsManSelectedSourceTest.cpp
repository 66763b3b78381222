/*
 * Checks which folders and artists the manager's selected source answers with, depending on the
 * control that was made active last. The first suite puts one file in each of three folders,
 * selects some folders in the tree and perhaps one in the browser, sets the focus and compares the
 * captions it gets with an ordered list. The second fixture asks the same of artists and moves the
 * focus while it holds one source object. Node lookups work on a filled tree, so each test builds
 * its view before it selects anything.
 */
#include "ui/songsmanager/CvnSongsManSelectedSource.h"

#include "ui/support/SongsManagerFixture.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"

#include <ostream>

using namespace ui_test;
using enum TCvnCatalogShowType;

namespace {

struct SelectedSourceCase {
    const char* name;
    TCvnSongsManActiveControl focus;
    TCvnCatalogShowType view;
    std::vector<std::string> treeSelection; // folder captions, in the order selected
    const char* browserSelection;           // caption of the browser's selected folder, or none
    // The size matters as much as the captions: an empty list expects a count of 0, while {""}
    // expects one answer that is a null folder.
    std::vector<std::string> expected;      // captions of the answers; "" for none
};

void PrintTo(const SelectedSourceCase& c, std::ostream* os) {
    *os << c.name << ": focus " << static_cast<int>(c.focus) << ", view " << static_cast<int>(c.view)
        << ", tree " << testing::PrintToString(c.treeSelection) << ", browser "
        << (c.browserSelection != nullptr ? c.browserSelection : "none") << " -> "
        << testing::PrintToString(c.expected);
}

class SelectedSource : public SongsManagerFixture, public testing::WithParamInterface<SelectedSourceCase> {
protected:
    // Walks the direct children of My Folders and compares captions exactly. The first match wins,
    // and null comes back when no child has that caption.
    TTreeNode* FolderChild(const std::string& caption) {
        for (int i = 0; i < FTree.ChildCount(FManager.MyFoldersNode()); ++i)
            if (FTree.Caption(FTree.Child(FManager.MyFoldersNode(), i)) == caption)
                return FTree.Child(FManager.MyFoldersNode(), i);
        return nullptr;
    }
};

TEST_P(SelectedSource, AnswersFromTheControlWorkedInLast) {
    const SelectedSourceCase& c = GetParam();
    for (const char* folder : {"Alpha", "Beta", "Gamma"})
        AddFile(folder, "song.mp3");
    // My Folders is filled first in every case, because FolderChild can only find nodes that
    // exist. A case about another view switches to it afterwards and still selects folder nodes.
    FManager.SetShowType(mstMyFolders);
    FManager.RefreshMediaBrowser();
    if (c.view != mstMyFolders)
        Show(c.view);
    for (const std::string& caption : c.treeSelection)
        FTree.AddToSelection(FolderChild(caption));
    if (c.browserSelection != nullptr)
        FBrowser.SetSelDir(FManager.BrowserFolderOf(FolderChild(c.browserSelection)));
    FManager.SetActiveControl(c.focus);

    const TCvnSongsManSelectedSource& source = *FManager.SelectedSource();
    std::vector<std::string> answers;
    for (int i = 0; i < source.SelectedDirectoryCount(); ++i) {
        const TCvnUltraTreeShowDirectory* dir = source.SelectedDirectory(i);
        // A null folder is kept as "" so that a missing answer holds its place in the order. Two
        // folders selected under the artists view therefore give {"", ""}.
        answers.push_back(dir != nullptr ? dir->Title().Caption() : "");
    }
    EXPECT_EQ(answers, c.expected);
    EXPECT_EQ(source.SelectedArtistCount(), source.SelectedDirectoryCount());
    for (int i = 0; i < source.SelectedArtistCount(); ++i)
        EXPECT_EQ(source.SelectedArtist(i), nullptr) << "folder nodes and plain ids are no artists";
    // The index used here is one past the last expected answer. With the tree focused that has to
    // be null; with the other controls the index makes no difference. In
    // BrowserWithSelectedFolder, index 1 must give the same "Beta" as index 0.
    EXPECT_EQ(source.SelectedDirectory(static_cast<int>(c.expected.size())),
              c.focus == TCvnSongsManActiveControl::acTree ? nullptr : source.SelectedDirectory(0))
        << "out of range";
}

using enum TCvnSongsManActiveControl;

// TreeNothingSelected has "Beta" selected in the browser and still expects no answer, so a focused
// tree may not fall back to the browser. BrowserWithoutSelection shows the opposite shape: the
// count stays 1 and the single answer is null.
INSTANTIATE_TEST_SUITE_P(
    FocusViewSelection, SelectedSource,
    testing::Values(
        SelectedSourceCase{"TreeFoldersViewInSelectionOrder",
                           acTree,
                           mstMyFolders,
                           {"Gamma", "Alpha", "Beta"},
                           nullptr,
                           {"Gamma", "Alpha", "Beta"}},
        SelectedSourceCase{"TreeNothingSelected", acTree, mstMyFolders, {}, "Beta", {}},
        SelectedSourceCase{
            "TreeArtistsViewHoldsOnlyIds", acTree, mstMyArtists, {"Alpha", "Beta"}, nullptr, {"", ""}},
        SelectedSourceCase{
            "BrowserWithSelectedFolder", acBrowser, mstMyFolders, {"Alpha", "Gamma"}, "Beta", {"Beta"}},
        SelectedSourceCase{"BrowserWithoutSelection", acBrowser, mstMyFolders, {"Alpha"}, nullptr, {""}},
        SelectedSourceCase{
            "NowPlayingFocusAsksTheBrowser", acNowPlaying, mstMyFolders, {}, "Gamma", {"Gamma"}}),
    [](const testing::TestParamInfo<SelectedSourceCase>& info) { return std::string(info.param.name); });

class SelectedArtists : public SongsManagerFixture {};

// Artists selected in the tree come back in selection order while the artists
// view shows them; with the browser focused its selected artist is the answer.
TEST_F(SelectedArtists, TreeGivesBrowserArtistsInSelectionOrderBrowserItsSelectedOne) {
    for (const char* artist : {"Abba", "Beatles", "Cream"})
        AddSong(artist, "Album", "Song", AddFile(artist, "song.mp3"));
    Show(mstMyArtists);
    TTreeNode* root = FManager.MyArtistsNode();
    // The children stand in the order Abba, Beatles, Cream. Picking 2, 0, 1 makes the expected
    // order Cream, Abba, Beatles, which tree order could not produce.
    for (int i : {2, 0, 1})
        FTree.AddToSelection(FTree.Child(root, i));
    FManager.SetActiveControl(TCvnSongsManActiveControl::acTree);
    // The reference is fetched once and used for both halves of the test, so it has to follow the
    // later change of the active control by itself.
    const TCvnSongsManSelectedSource& source = *FManager.SelectedSource();

    ASSERT_EQ(source.SelectedArtistCount(), 3);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(source.SelectedArtist(i)->ArtistName());
    EXPECT_EQ(names, (std::vector<std::string>{"Cream", "Abba", "Beatles"}));
    EXPECT_EQ(source.SelectedDirectory(0), nullptr) << "an artist is no folder";

    FManager.SetActiveControl(TCvnSongsManActiveControl::acBrowser);
    // The three artists are still selected in the tree, yet the browser answers with one slot, and
    // that slot is null until SetSelArtist fills it.
    EXPECT_EQ(source.SelectedArtistCount(), 1);
    EXPECT_EQ(source.SelectedArtist(0), nullptr);
    FBrowser.SetSelArtist(FManager.BrowserArtistOf(FTree.Child(root, 1)));
    EXPECT_EQ(source.SelectedArtist(0)->ArtistName(), "Beatles");
}

} // namespace
