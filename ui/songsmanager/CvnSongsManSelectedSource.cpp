/*
 * Answers which artists or folders are selected, from the library tree when it is the active
 * control and otherwise from the media browser. TreeActive makes that choice afresh on each call,
 * so a count and the lookups after it belong together while the active control stays the same.
 */
#include "ui/songsmanager/CvnSongsManSelectedSource.h"

#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/browser/CvnUltraTreeShow.h"

bool TCvnSongsManSelectedSource::TreeActive() const {
    return FSongsMan->ActiveControl() == TCvnSongsManActiveControl::acTree && FSongsMan->TreeLib() != nullptr;
}

int TCvnSongsManSelectedSource::SelectedCount() const {
    // The browser counts as one even when it has nothing selected; the lookup then answers null.
    return TreeActive() ? FSongsMan->TreeLib()->SelectedCount() : 1;
}

TCvnUltraTreeShowArtist* TCvnSongsManSelectedSource::SelectedArtist(int index) const {
    if (TreeActive()) {
        const TTreeNode* node = FSongsMan->TreeLib()->Selected(index);
        return node != nullptr ? FSongsMan->BrowserArtistOf(node) : nullptr;
    }
    const TCvnUltraTreeShow* browser = FSongsMan->MediaBrowser();
    if (browser == nullptr || FSongsMan->ShowType() != TCvnCatalogShowType::mstMyArtists)
        return nullptr;
    return browser->SelArtist();
}

TCvnUltraTreeShowDirectory* TCvnSongsManSelectedSource::SelectedDirectory(int index) const {
    if (TreeActive()) {
        const TTreeNode* node = FSongsMan->TreeLib()->Selected(index);
        return node != nullptr ? FSongsMan->BrowserFolderOf(node) : nullptr;
    }
    const TCvnUltraTreeShow* browser = FSongsMan->MediaBrowser();
    return browser != nullptr ? browser->SelDir() : nullptr;
}
