#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QLineEdit;
class TCvnLocalManager;

// The read-only Track Properties dialog: where a file lies and what the
// library knows of its song. Everything shown comes from the library's
// records; the file itself is not read. Created once and reused, so it is
// refilled before every showing. User-interface thread.
class TfmSongProperties : public QDialog {
    Q_OBJECT
public:
    // library may be null: the dialog then shows nothing.
    explicit TfmSongProperties(TCvnLocalManager* library, QWidget* parent = nullptr);

    // Fills the fields for the file (and its song when songId is 1 or more)
    // and shows the dialog modally; nothing without a library.
    void Execute(int32_t fileId, int32_t songId);
    void Fill(int32_t fileId, int32_t songId);

    QLineEdit* edFileName;
    QLineEdit* edSongName;
    QLineEdit* edArtistName;
    QLineEdit* edAlbumName;
    QLineEdit* edReleaseDate;
    QLineEdit* edGenres;
    QLineEdit* edTrackLength;

    // Fields are as wide as their longest text (within these bounds); the
    // slack covers the field's own text margins.
    static constexpr int MinFieldWidth = 300;
    static constexpr int MaxFieldWidth = 640;
    static constexpr int FieldTextSlack = 12;

private:
    std::array<QLineEdit*, 7> Fields() const;
    void ClearFields();
    void FitFieldsToText();
    void FillFile(int32_t fileId);
    void FillSong(int32_t songId);

    TCvnLocalManager* FLibrary;
};
