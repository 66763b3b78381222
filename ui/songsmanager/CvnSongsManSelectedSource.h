#pragma once

class TCvnSongsManager;
class TCvnUltraTreeShowArtist;
class TCvnUltraTreeShowDirectory;

// The artists or folders that a command for "the selection" acts on: the
// selected tree nodes when the user worked in the tree last (several, in the
// order they were selected), else the one the browser has selected. Callers
// loop over 0 .. count - 1 and skip the none answers. User-interface thread only.
class TCvnSongsManSelectedSource {
public:
    explicit TCvnSongsManSelectedSource(TCvnSongsManager* songsMan) : FSongsMan(songsMan) {}

    TCvnSongsManager* SongsMan() const { return FSongsMan; }
    void SetSongsMan(TCvnSongsManager* songsMan) { FSongsMan = songsMan; }

    int SelectedArtistCount() const { return SelectedCount(); }
    // Tree: the node's browser artist while the artists view shows it; a plain id is none.
    TCvnUltraTreeShowArtist* SelectedArtist(int index) const;
    int SelectedDirectoryCount() const { return SelectedCount(); }
    // Tree: the node's browser folder while the folders view shows it; a plain id is none.
    TCvnUltraTreeShowDirectory* SelectedDirectory(int index) const;

private:
    bool TreeActive() const;
    int SelectedCount() const;

    TCvnSongsManager* FSongsMan;
};
