/*
 * Converts the library's records to their stored text and back, and holds the rules for names and
 * dates that go into it. Each ToText or AppendText writes its fields through a RecordWriter in a
 * fixed order, and the matching FromText reads them through a RecordReader in that same order, so
 * the two must change together. FromText fills the record as it reads: when it returns false, some
 * fields may already be new and others old, and the record should not be used.
 */
#include "library/records/LibraryRecords.h"

#include "core/CvnUtils.h"
#include "library/records/RecordText.h"

#include <algorithm>

std::string DisplayName(std::string_view storedName) {
    if (storedName == UntitledArtistMark)
        return std::string(UntitledArtistText);
    if (storedName == UntitledAlbumMark)
        return std::string(UntitledAlbumText);
    return std::string(storedName);
}

// One pass over the bytes: find_first_of would look each byte up in the set
// of line ends with a call of its own, and a database load checks every name.
bool IsStorableField(std::string_view text) {
    // The limit counts bytes, not characters, and a text of exactly MaxStoredFieldLength passes.
    return text.size() <= MaxStoredFieldLength && text.find(FieldSeparator) == std::string_view::npos &&
           std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Returns true only when it shortened the text. It does nothing about separators or line ends, so
// a cut text can still fail IsStorableField.
bool CutToStoredField(std::string& text) {
    if (text.size() <= MaxStoredFieldLength)
        return false;
    size_t end = MaxStoredFieldLength;
    const auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    // A character is at most four bytes: a longer run of continuation bytes is no UTF-8 anyway.
    for (int back = 0; back < 3 && end > 0 && isContinuation(text[end]); ++back)
        --end;
    text.resize(end);
    return true;
}

// Stands in for a missing date. It is a valid date, so once stored it cannot be told from a real 1
// January 1900.
QDate NoReleaseDate() {
    return QDate(1900, 1, 1);
}

std::string TCvnSongFileDetail::ToText() const {
    std::string text;
    AppendText(text);
    return text;
}

void TCvnSongFileDetail::AppendText(std::string& out) const {
    AppendRecord(out, FDirId, FFileName, FSongLength, FSongType);
}

// Works from its arguments alone, so a caller can write the text without filling a record;
// AppendText passes through here, which keeps both forms the same.
void TCvnSongFileDetail::AppendRecord(std::string& out, int32_t dirId, std::string_view fileName,
                                      int32_t songLength, TCvnSongType songType) {
    RecordWriter w(out);
    w.Id(dirId);
    w.Text(fileName);
    w.Number(songLength);
    w.Type(songType);
}

bool TCvnSongFileDetail::FromText(std::string text) {
    RecordReader r(std::move(text));
    if (!r.Id(FDirId))
        return false;
    FFileName = r.Text();
    return r.Number(FSongLength) && r.Type(FSongType);
}

std::string TCvnDirectoryDetail::ToText() const {
    std::string text;
    AppendText(text);
    return text;
}

void TCvnDirectoryDetail::AppendText(std::string& out) const {
    RecordWriter w(out);
    w.Text(FDirTitle);
    w.Text(FDirectory);
}

// Both fields are plain texts with no check on them, so this returns true for every input.
bool TCvnDirectoryDetail::FromText(std::string text) {
    RecordReader r(std::move(text));
    FDirTitle = r.Text();
    FDirectory = r.Text();
    return true;
}

std::string TCvnAlbumDetail::ToText() const {
    std::string text;
    AppendText(text);
    return text;
}

void TCvnAlbumDetail::AppendText(std::string& out) const {
    // An invalid QDate gives 0 for year, month and day, which FromText would refuse, so the
    // substitute date is written instead.
    const QDate date = FReleaseDate.isValid() ? FReleaseDate : NoReleaseDate();
    RecordWriter w(out);
    w.Number(date.year());
    w.Number(date.month());
    w.Number(date.day());
    w.Id(FArtistId);
    w.Text(FAlbumName);
    w.Id(FCoverId);
    w.Text(FGenres);
}

bool TCvnAlbumDetail::FromText(std::string text) {
    RecordReader r(std::move(text));
    // The fallbacks together make NoReleaseDate: with no usable numbers the date is 1 January
    // 1900, and with only the year 1999 it is 1 January 1999. Numbers that form no date, such as
    // 30 February, fail the record before FReleaseDate is touched.
    const int32_t year = r.NumberOr(1900);
    const int32_t month = r.NumberOr(1);
    const int32_t day = r.NumberOr(1);
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    FReleaseDate = date;
    if (!r.Id(FArtistId))
        return false;
    FAlbumName = r.Text();
    if (!r.Id(FCoverId))
        return false;
    FGenres = r.Text();
    // The stored text has no such field, so a value left from earlier use of this object is
    // cleared.
    FResAlbumId = 0;
    return true;
}

std::string TCvnSongDetail::ToText() const {
    std::string text;
    AppendText(text);
    return text;
}

void TCvnSongDetail::AppendText(std::string& out) const {
    AppendRecord(out, FSongName, FFileId, FArtistId, FAlbumId, FSongLength, FSongType);
}

void TCvnSongDetail::AppendRecord(std::string& out, std::string_view songName, int32_t fileId,
                                  int32_t artistId, int32_t albumId, int32_t songLength,
                                  TCvnSongType songType) {
    RecordWriter w(out);
    w.Text(songName);
    w.Id(fileId);
    w.Id(artistId);
    w.Id(albumId);
    w.Number(songLength);
    w.Type(songType);
}

bool TCvnSongDetail::FromText(std::string text) {
    RecordReader r(std::move(text));
    FSongName = r.Text();
    // The && chain runs left to right and stops at the first bad field, so its order is the stored
    // order and cannot be rearranged.
    return r.Id(FFileId) && r.Id(FArtistId) && r.Id(FAlbumId) && r.Number(FSongLength) && r.Type(FSongType);
}

// TFolderFilesIndex::ReadPacked steps through the first five of these fields by position to reach
// the folder id, so a change of order or type here must be made there too.
std::string TCvnFolderFilesListDetail::ToText() const {
    RecordWriter w;
    w.Id(FFileId);
    w.Text(FFileName);
    w.Type(FSongType);
    w.Number(FSongLength);
    w.Id(FDirId);
    w.Text(FDirTitle);
    w.Text(FDirectory);
    return w.Result();
}

bool TCvnFolderFilesListDetail::FromText(std::string text) {
    RecordReader r(std::move(text));
    if (!r.Id(FFileId))
        return false;
    FFileName = r.Text();
    if (!r.Type(FSongType) || !r.Number(FSongLength) || !r.Id(FDirId))
        return false;
    FDirTitle = r.Text();
    FDirectory = r.Text();
    return true;
}

// Turns a pending FCreatedAt, in milliseconds since the epoch, into FReleaseDate on the first call
// and drops it, so later calls return the date directly. Being const does not stop it from writing
// members: use one object from one thread at a time.
const QDateTime& TCvnArtistSongsListDetail::ReleaseDate() const {
    if (FCreatedAt) {
        FReleaseDate = QDateTime::fromMSecsSinceEpoch(*FCreatedAt);
        FCreatedAt.reset();
    }
    return FReleaseDate;
}

QDateTime StoredReleaseDate(const QDateTime& released) {
    return released.isValid() ? released : QDateTime(NoReleaseDate(), QTime(0, 0));
}

std::string TCvnArtistSongsListDetail::ToText() const {
    // The date is taken through ReleaseDate(), not from FReleaseDate, so that a pending FCreatedAt
    // is not missed.
    const QDateTime date = StoredReleaseDate(ReleaseDate());
    RecordWriter w;
    w.Id(FSongId);
    w.Text(FSongName);
    w.Type(FSongType);
    w.Number(FSongLength);
    w.Id(FFileId);
    w.Id(FResSongId);
    w.Id(FArtistId);
    w.Text(FArtistName);
    w.Id(FResArtistId);
    w.Id(FAlbumId);
    w.Text(FAlbumName);
    w.Id(FCoverId);
    w.DateTime(date);
    w.Text(FGenres);
    w.Id(FResAlbumId);
    return w.Result();
}

bool TCvnArtistSongsListDetail::FromText(std::string text) {
    RecordReader r(std::move(text));
    if (!r.Id(FSongId))
        return false;
    FSongName = r.Text();
    if (!r.Type(FSongType) || !r.Number(FSongLength) || !r.Id(FFileId) || !r.Id(FResSongId) ||
        !r.Id(FArtistId))
        return false;
    FArtistName = r.Text();
    if (!r.Id(FResArtistId) || !r.Id(FAlbumId))
        return false;
    FAlbumName = r.Text();
    if (!r.Id(FCoverId))
        return false;
    if (!r.DateTime(FReleaseDate))
        return false;
    // A pending FCreatedAt would make the next ReleaseDate() call overwrite the date just read.
    FCreatedAt.reset();
    FGenres = r.Text();
    return r.Id(FResAlbumId);
}

std::string TCvnPlaylistItem::ToText() const {
    RecordWriter w;
    w.Id(FId);
    w.Id(FFileId);
    w.Id(FSongId);
    w.Type(FSongType);
    w.Number(FSongLength);
    w.Text(FTitle);
    return w.Result();
}

// The title is read only after all five checked fields have passed, so a failed read leaves the
// old FTitle in place.
bool TCvnPlaylistItem::FromText(std::string text) {
    RecordReader r(std::move(text));
    if (!r.Id(FId) || !r.Id(FFileId) || !r.Id(FSongId) || !r.Type(FSongType) || !r.Number(FSongLength))
        return false;
    FTitle = r.Text();
    return true;
}

void TCvnPlaylistItem::AssignTo(TCvnPlaylistItem& target) const {
    target = *this;
}
