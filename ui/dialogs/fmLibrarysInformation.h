#pragma once

#include <QDialog>

class QLineEdit;

// The Library Information dialog: how many artists, albums, tracks, folders
// and files the library holds. The caller sets the counts, then executes it;
// it lives for one showing. User-interface thread.
class TfmLibrarysInformation : public QDialog {
    Q_OBJECT
public:
    explicit TfmLibrarysInformation(QWidget* parent = nullptr);

    int ArtistCount() const { return FArtistCount; }
    void SetArtistCount(int value) { FArtistCount = value; }
    int AlbumCount() const { return FAlbumCount; }
    void SetAlbumCount(int value) { FAlbumCount = value; }
    int TrackCount() const { return FTrackCount; }
    void SetTrackCount(int value) { FTrackCount = value; }
    int DirectoryCount() const { return FDirectoryCount; }
    void SetDirectoryCount(int value) { FDirectoryCount = value; }
    int FileCount() const { return FFileCount; }
    void SetFileCount(int value) { FFileCount = value; }

    // Shows the counts set so far in their fields, then the dialog modally.
    void Execute();
    void Fill();

    QLineEdit* edArtistCount;
    QLineEdit* edAlbumCount;
    QLineEdit* edTrackCount;
    QLineEdit* edDirectoryCount;
    QLineEdit* edFileCount;

private:
    int FArtistCount = 0;
    int FAlbumCount = 0;
    int FTrackCount = 0;
    int FDirectoryCount = 0;
    int FFileCount = 0;
};
