/*
 * Refills a reusable track dialog from library records, for one file and, when given, one song.
 * Each showing keeps a fixed order: the fields are cleared, the file part is written, then the
 * song part, and last the widths are fitted to the new texts. The song record leads on to its
 * artist and album by id, and an id that is not positive leaves the matching fields empty.
 */
#include "ui/dialogs/fmSongProperties.h"

#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "platform/LegacyText.h"
#include "ui/dialogs/DialogFields.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

using ui::NewReadOnlyField;
using ui::ToQString;

TfmSongProperties::TfmSongProperties(TCvnLocalManager* library, QWidget* parent)
    : QDialog(parent), edFileName(NewReadOnlyField(this)), edSongName(NewReadOnlyField(this)),
      edArtistName(NewReadOnlyField(this)), edAlbumName(NewReadOnlyField(this)),
      edReleaseDate(NewReadOnlyField(this)), edGenres(NewReadOnlyField(this)),
      edTrackLength(NewReadOnlyField(this)), FLibrary(library) {
    setWindowTitle(QStringLiteral("Track Properties"));

    auto* location = new QFormLayout;
    location->addRow(QStringLiteral("Location:"), edFileName);

    auto* information = new QGroupBox(QStringLiteral("Information:"), this);
    auto* details = new QFormLayout(information);
    details->addRow(QStringLiteral("Title:"), edSongName);
    details->addRow(QStringLiteral("Artist:"), edArtistName);
    details->addRow(QStringLiteral("Album:"), edAlbumName);
    details->addRow(QStringLiteral("Release Date:"), edReleaseDate);
    details->addRow(QStringLiteral("Genres:"), edGenres);
    details->addRow(QStringLiteral("Track Length:"), edTrackLength);

    QDialogButtonBox* buttons = ui::NewOkButtonBox(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(location);
    layout->addWidget(information);
    layout->addWidget(buttons);
    // A fixed border: the dialog takes the size its fields need at each showing.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmSongProperties::Execute(int32_t fileId, int32_t songId) {
    if (FLibrary == nullptr)
        return;
    Fill(fileId, songId);
    exec();
}

void TfmSongProperties::Fill(int32_t fileId, int32_t songId) {
    // Clearing comes before the early return, so an invalid file id cannot leave the previous
    // track's details on show.
    ClearFields();
    if (FLibrary == nullptr || fileId < 1)
        return;
    FillFile(fileId);
    if (songId >= 1)
        FillSong(songId);
    FitFieldsToText();
}

// Gives the seven fields one common minimum width. A longest text of 400 pixels gives 412, one of
// 100 is raised to 300 and one of 700 is held at 640.
void TfmSongProperties::FitFieldsToText() {
    int widest = 0;
    for (QLineEdit* field : Fields())
        widest = std::max(widest, field->fontMetrics().horizontalAdvance(field->text()));
    // Beyond the widest a screen comfortably shows, a field scrolls its text instead.
    const int width = std::clamp(widest + FieldTextSlack, MinFieldWidth, MaxFieldWidth);
    for (QLineEdit* field : Fields())
        field->setMinimumWidth(width);
}

// ClearFields and FitFieldsToText both work from this list, so a new field must be added here or
// it keeps its old text.
std::array<QLineEdit*, 7> TfmSongProperties::Fields() const {
    return {edFileName, edSongName, edArtistName, edAlbumName, edReleaseDate, edGenres, edTrackLength};
}

void TfmSongProperties::ClearFields() {
    for (QLineEdit* field : Fields())
        field->clear();
}

void TfmSongProperties::FillFile(int32_t fileId) {
    TCvnSongFileDetail file;
    FLibrary->GetFileDetail(fileId, file);
    TCvnDirectoryDetail folder;
    // No separator is put between folder and file name below, so the folder text must bring its
    // own.
    FLibrary->GetDirDetail(file.DirId(), folder);
    // Paths are the system's bytes, shown like any other legacy text.
    edFileName->setText(ToQString(platform::LegacyToUtf8(folder.Directory() + file.FileName())));
    // Setting the text leaves the cursor at the end, which would scroll a long path to its tail;
    // this shows its start.
    edFileName->setCursorPosition(0);
    edTrackLength->setText(ToQString(MillisecondsToTimeText(file.SongLength())));
}

void TfmSongProperties::FillSong(int32_t songId) {
    TCvnSongDetail song;
    FLibrary->GetSongDetail(songId, song);
    edSongName->setText(ToQString(song.SongName()));
    if (song.ArtistId() > 0)
        edArtistName->setText(ToQString(FLibrary->GetArtistName(song.ArtistId())));
    // Release date and genres come from the album record, so a song without an album leaves three
    // fields blank.
    if (song.AlbumId() > 0) {
        TCvnAlbumDetail album;
        FLibrary->GetAlbumDetail(song.AlbumId(), album);
        edAlbumName->setText(ToQString(DisplayName(album.AlbumName())));
        edReleaseDate->setText(ToQString(TCvnLocalManager::ReleaseDateToText(album.ReleaseDate())));
        edGenres->setText(ToQString(album.Genres()));
    }
}
