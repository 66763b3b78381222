#pragma once

#include "audio/SongType.h"

#include <QDate>
#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The records that carry one folder, file, artist, album, song or list entry
// between the library's stores and their users, each with the exact text form
// it has in its store: fields joined by FieldSeparator, ids as FormatIdKey,
// numbers as plain decimal. The field orders differ from record to record and
// are part of the stored files, so never reorder them.
//
// FromText consumes the text field by field; a missing field reads as empty.
// It returns false when an id, number or date field cannot be read (fields
// read before it keep their new values): callers treat such a stored entry as
// unreadable and skip it. Records are plain values, safe on any thread.

// Marks stored in place of a missing artist or album name. Records, keys and
// lists always hold the mark itself; only text that is shown goes through
// DisplayName.
inline constexpr std::string_view UntitledArtistMark{"UntitledArtist%%__\xFF\xFF\xFF\xFF", 22};
inline constexpr std::string_view UntitledAlbumMark{"UntitledAlbum%%__\xFF\xFF\xFF\xFF", 21};
inline constexpr std::string_view UntitledArtistText{"Untitled Artist"};
inline constexpr std::string_view UntitledAlbumText{"Untitled Album"};

// The text to show for a stored artist or album name: the untitled marks
// become "Untitled Artist" / "Untitled Album", every other name is unchanged.
std::string DisplayName(std::string_view storedName);

// Longest text one record field may hold: a record with all its fields at
// this length still fits in one store entry.
inline constexpr size_t MaxStoredFieldLength = 4096;

// True when text can be stored as one field of a record or a store key: no
// field separator (it would split the record differently on the next read),
// no CR or LF (the text form of a store is line based), no NUL, and no more
// than MaxStoredFieldLength bytes.
bool IsStorableField(std::string_view text);

// text cut to MaxStoredFieldLength bytes at a UTF-8 character boundary, for
// names and titles that enter from outside; true when it was cut.
bool CutToStoredField(std::string& text);

// The release date of an album that has none.
QDate NoReleaseDate();
// The time an artist-songs entry stores for its release date: NoReleaseDate
// in place of an invalid one.
QDateTime StoredReleaseDate(const QDateTime& released);

// One audio file of the library (value of FileIdsCache).
class TCvnSongFileDetail {
public:
    int32_t FileId() const { return FFileId; }
    void SetFileId(int32_t v) { FFileId = v; }
    int32_t DirId() const { return FDirId; }
    void SetDirId(int32_t v) { FDirId = v; }
    // Without its folder.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(std::string v) { FFileName = std::move(v); }
    // Milliseconds.
    int32_t SongLength() const { return FSongLength; }
    void SetSongLength(int32_t v) { FSongLength = v; }
    TCvnSongType SongType() const { return FSongType; }
    void SetSongType(TCvnSongType v) { FSongType = v; }

    // DirId, FileName, SongLength, SongType. FromText leaves FileId, which is the store key.
    std::string ToText() const;
    void AppendText(std::string& out) const;
    // The text of a record of these fields, appended to out.
    static void AppendRecord(std::string& out, int32_t dirId, std::string_view fileName, int32_t songLength,
                             TCvnSongType songType);
    bool FromText(std::string text);

private:
    int32_t FFileId = 0;
    int32_t FDirId = 0;
    std::string FFileName;
    int32_t FSongLength = 0;
    TCvnSongType FSongType = TCvnSongType::mafNone;
};

// One library folder (value of DirIdsCache).
class TCvnDirectoryDetail {
public:
    int32_t DirId() const { return FDirId; }
    void SetDirId(int32_t v) { FDirId = v; }
    const std::string& DirTitle() const { return FDirTitle; }
    void SetDirTitle(std::string v) { FDirTitle = std::move(v); }
    // The full path, ending with "/".
    const std::string& Directory() const { return FDirectory; }
    void SetDirectory(std::string v) { FDirectory = std::move(v); }

    // DirTitle, Directory. FromText leaves DirId.
    std::string ToText() const;
    void AppendText(std::string& out) const;
    bool FromText(std::string text);

private:
    int32_t FDirId = 0;
    std::string FDirTitle;
    std::string FDirectory;
};

// One album (value of AlbumIdsCache). Only the date of ReleaseDate is stored.
class TCvnAlbumDetail {
public:
    int32_t AlbumId() const { return FAlbumId; }
    void SetAlbumId(int32_t v) { FAlbumId = v; }
    const std::string& AlbumName() const { return FAlbumName; }
    void SetAlbumName(std::string v) { FAlbumName = std::move(v); }
    // Number of the cover picture, 0 for none.
    int32_t CoverId() const { return FCoverId; }
    void SetCoverId(int32_t v) { FCoverId = v; }
    const QDate& ReleaseDate() const { return FReleaseDate; }
    void SetReleaseDate(QDate v) { FReleaseDate = v; }
    int32_t ResAlbumId() const { return FResAlbumId; }
    void SetResAlbumId(int32_t v) { FResAlbumId = v; }
    int32_t ArtistId() const { return FArtistId; }
    void SetArtistId(int32_t v) { FArtistId = v; }
    const std::string& Genres() const { return FGenres; }
    void SetGenres(std::string v) { FGenres = std::move(v); }

    // year, month, day, ArtistId, AlbumName, CoverId, Genres. FromText reads a year, month
    // or day that is empty or not a number as 1900, 1 or 1, sets ResAlbumId to 0 and
    // leaves AlbumId.
    std::string ToText() const;
    void AppendText(std::string& out) const;
    bool FromText(std::string text);

private:
    int32_t FAlbumId = 0;
    std::string FAlbumName;
    int32_t FCoverId = 0;
    QDate FReleaseDate = NoReleaseDate();
    int32_t FResAlbumId = 0;
    int32_t FArtistId = 0;
    std::string FGenres;
};

// One song (value of SongIdsCache).
class TCvnSongDetail {
public:
    int32_t SongId() const { return FSongId; }
    void SetSongId(int32_t v) { FSongId = v; }
    // The file that holds the song.
    int32_t FileId() const { return FFileId; }
    void SetFileId(int32_t v) { FFileId = v; }
    const std::string& SongName() const { return FSongName; }
    void SetSongName(std::string v) { FSongName = std::move(v); }
    int32_t ArtistId() const { return FArtistId; }
    void SetArtistId(int32_t v) { FArtistId = v; }
    int32_t AlbumId() const { return FAlbumId; }
    void SetAlbumId(int32_t v) { FAlbumId = v; }
    // Milliseconds.
    int32_t SongLength() const { return FSongLength; }
    void SetSongLength(int32_t v) { FSongLength = v; }
    TCvnSongType SongType() const { return FSongType; }
    void SetSongType(TCvnSongType v) { FSongType = v; }

    // SongName, FileId, ArtistId, AlbumId, SongLength, SongType. FromText leaves SongId.
    std::string ToText() const;
    void AppendText(std::string& out) const;
    // The text of a record of these fields, appended to out.
    static void AppendRecord(std::string& out, std::string_view songName, int32_t fileId, int32_t artistId,
                             int32_t albumId, int32_t songLength, TCvnSongType songType);
    bool FromText(std::string text);

private:
    int32_t FSongId = 0;
    int32_t FFileId = 0;
    std::string FSongName;
    int32_t FArtistId = 0;
    int32_t FAlbumId = 0;
    int32_t FSongLength = 0;
    TCvnSongType FSongType = TCvnSongType::mafNone;
};

// One entry of the folder-files list: a file with its folder.
class TCvnFolderFilesListDetail {
public:
    int32_t FileId() const { return FFileId; }
    void SetFileId(int32_t v) { FFileId = v; }
    const std::string& FileName() const { return FFileName; }
    void SetFileName(std::string v) { FFileName = std::move(v); }
    TCvnSongType SongType() const { return FSongType; }
    void SetSongType(TCvnSongType v) { FSongType = v; }
    // Milliseconds.
    int32_t SongLength() const { return FSongLength; }
    void SetSongLength(int32_t v) { FSongLength = v; }
    int32_t DirId() const { return FDirId; }
    void SetDirId(int32_t v) { FDirId = v; }
    const std::string& DirTitle() const { return FDirTitle; }
    void SetDirTitle(std::string v) { FDirTitle = std::move(v); }
    // Ends with "/".
    const std::string& Directory() const { return FDirectory; }
    void SetDirectory(std::string v) { FDirectory = std::move(v); }

    // All seven in the order above: SongType before SongLength, the reverse of
    // TCvnSongFileDetail.
    std::string ToText() const;
    bool FromText(std::string text);

private:
    int32_t FFileId = 0;
    std::string FFileName;
    TCvnSongType FSongType = TCvnSongType::mafNone;
    int32_t FSongLength = 0;
    int32_t FDirId = 0;
    std::string FDirTitle;
    std::string FDirectory;
};

// One entry of the artist-songs list: a song with its file, artist and album.
class TCvnArtistSongsListDetail {
public:
    // A new entry's date defaults to now; the catalogue passes the album's date
    // instead, so adding a song costs no clock and time-zone look-up.
    TCvnArtistSongsListDetail() = default;
    explicit TCvnArtistSongsListDetail(QDateTime releaseDate)
        : FReleaseDate(std::move(releaseDate)), FCreatedAt(std::nullopt) {}
    int32_t SongId() const { return FSongId; }
    void SetSongId(int32_t v) { FSongId = v; }
    const std::string& SongName() const { return FSongName; }
    void SetSongName(std::string v) { FSongName = std::move(v); }
    TCvnSongType SongType() const { return FSongType; }
    void SetSongType(TCvnSongType v) { FSongType = v; }
    // Milliseconds.
    int32_t SongLength() const { return FSongLength; }
    void SetSongLength(int32_t v) { FSongLength = v; }
    int32_t FileId() const { return FFileId; }
    void SetFileId(int32_t v) { FFileId = v; }
    int32_t ResSongId() const { return FResSongId; }
    void SetResSongId(int32_t v) { FResSongId = v; }
    int32_t ArtistId() const { return FArtistId; }
    void SetArtistId(int32_t v) { FArtistId = v; }
    const std::string& ArtistName() const { return FArtistName; }
    void SetArtistName(std::string v) { FArtistName = std::move(v); }
    int32_t ResArtistId() const { return FResArtistId; }
    void SetResArtistId(int32_t v) { FResArtistId = v; }
    int32_t AlbumId() const { return FAlbumId; }
    void SetAlbumId(int32_t v) { FAlbumId = v; }
    const std::string& AlbumName() const { return FAlbumName; }
    void SetAlbumName(std::string v) { FAlbumName = std::move(v); }
    int32_t CoverId() const { return FCoverId; }
    void SetCoverId(int32_t v) { FCoverId = v; }
    const QDateTime& ReleaseDate() const;
    void SetReleaseDate(QDateTime v) {
        FReleaseDate = std::move(v);
        FCreatedAt.reset();
    }
    const std::string& Genres() const { return FGenres; }
    void SetGenres(std::string v) { FGenres = std::move(v); }
    int32_t ResAlbumId() const { return FResAlbumId; }
    void SetResAlbumId(int32_t v) { FResAlbumId = v; }

    // All fifteen in the order above, ReleaseDate as "yyyy-MM-dd HH:mm:ss".
    std::string ToText() const;
    bool FromText(std::string text);

private:
    int32_t FSongId = 0;
    std::string FSongName;
    TCvnSongType FSongType = TCvnSongType::mafNone;
    int32_t FSongLength = 0;
    int32_t FFileId = 0;
    int32_t FResSongId = 0;
    int32_t FArtistId = 0;
    std::string FArtistName;
    int32_t FResArtistId = 0;
    int32_t FAlbumId = 0;
    std::string FAlbumName;
    int32_t FCoverId = 0;
    mutable QDateTime FReleaseDate;
    // The clock at construction, until a date is given or first read: most
    // entries are filled from a record at once, and making a local date-time
    // costs a look at the time zone each time, which a walk of a large list
    // would pay per entry.
    mutable std::optional<qint64> FCreatedAt = QDateTime::currentMSecsSinceEpoch();
    std::string FGenres;
    int32_t FResAlbumId = 0;
};

enum class TCvnAudioItemType : uint8_t { maitFile, maitNone };

// One entry of a playlist; created and freed only by its playlist.
class TCvnPlaylistItem {
public:
    // The list index when it was appended.
    int32_t Id() const { return FId; }
    void SetId(int32_t v) { FId = v; }
    TCvnAudioItemType ItemType() const { return FItemType; }
    void SetItemType(TCvnAudioItemType v) { FItemType = v; }
    TCvnSongType SongType() const { return FSongType; }
    void SetSongType(TCvnSongType v) { FSongType = v; }
    // The library file to play.
    int32_t FileId() const { return FFileId; }
    void SetFileId(int32_t v) { FFileId = v; }
    // 0 when the entry came from a file.
    int32_t SongId() const { return FSongId; }
    void SetSongId(int32_t v) { FSongId = v; }
    // Milliseconds.
    int32_t SongLength() const { return FSongLength; }
    void SetSongLength(int32_t v) { FSongLength = v; }
    // The text shown for the entry.
    const std::string& Title() const { return FTitle; }
    // A title beyond what a record holds is cut, so the entry is always stored.
    void SetTitle(std::string v) {
        CutToStoredField(v);
        FTitle = std::move(v);
    }

    // Id, FileId, SongId, SongType, SongLength, Title; ItemType is not stored. A
    // loaded item keeps the Id it was saved with.
    std::string ToText() const;
    bool FromText(std::string text);
    // Copies every field into target.
    void AssignTo(TCvnPlaylistItem& target) const;

private:
    int32_t FId = 0;
    TCvnAudioItemType FItemType = TCvnAudioItemType::maitFile;
    TCvnSongType FSongType = TCvnSongType::mafNone;
    int32_t FFileId = 0;
    int32_t FSongId = 0;
    int32_t FSongLength = 0;
    std::string FTitle;
};
