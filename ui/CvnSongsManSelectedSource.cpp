/*
 * Answers what is selected in the songs manager, whichever control is active. With the tree
 * active, a query goes to its selected node at the given index; otherwise the media browser
 * answers, and the index plays no part.
 */
#include "ui/CvnSongsManSelectedSource.h"

#include "ui/CvnSongsManager.h"
#include "ui/CvnUltraTreeShow.h"

bool TCvnSongsManSelectedSource::TreeActive() const {
    return FSongsMan->ActiveControl() == TCvnSongsManActiveControl::acTree && FSongsMan->TreeLib() != nullptr;
}

int TCvnSongsManSelectedSource::SelectedCount() const {
    // The browser counts as one selection even when it has no selected directory, so a caller must
    // still check the returned pointers for null.
    return TreeActive() ? FSongsMan->TreeLib()->SelectedCount() : 1;
}

TCvnUltraTreeShowArtist* TCvnSongsManSelectedSource::SelectedArtist(int index) const {
    if (TreeActive()) {
        const TTreeNode* node = FSongsMan->TreeLib()->Selected(index);
        return node != nullptr ? node->Data().Artist : nullptr;
    }
    // The browser shows no artist nodes in this build, so it has no selected artist.
    return nullptr;
}

TCvnUltraTreeShowDirectory* TCvnSongsManSelectedSource::SelectedDirectory(int index) const {
    if (TreeActive()) {
        const TTreeNode* node = FSongsMan->TreeLib()->Selected(index);
        return node != nullptr ? node->Data().Dir : nullptr;
    }
    const TCvnUltraTreeShow* browser = FSongsMan->MediaBrowser();
    return browser != nullptr ? browser->SelDir() : nullptr;
}
