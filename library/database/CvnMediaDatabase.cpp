/*
 * Keeps the music library in one SQLite file: it builds the SQL texts from constant table and
 * column names, opens the file, creates the tables and indexes, and prepares the statements once
 * per connection. Open comes first; Connect only reopens after that. Changes go through
 * Transaction, which gathers them in one pending write that lasts until Commit or Disconnect, with
 * a savepoint around each operation. Files and songs are held twice, in a plain table and in a
 * wide MyFull table that repeats names from related rows, so renames, deletes and album updates
 * change both inside one operation. The Read methods walk a table in id order and hand the rows to
 * a callback.
 */
#include "library/database/CvnMediaDatabase.h"

#include "audio/CvnSongData.h"
#include "core/UltraText.h"
#include "library/records/LibraryRecords.h"
#include "library/records/RecordText.h"
#include "library/database/UltraTableModule.h"
#include "platform/DebugLog.h"
#include "platform/ProgramPaths.h"

#include <filesystem>
#include <limits>
#include <span>
#include <system_error>

namespace {

using platform::SqliteStatement;

// Table and column names; statements are built from these and nothing else.
namespace Table {
// These names are stored in the library file itself, so a changed text no longer matches the
// tables of a library that already exists.
constexpr std::string_view Playlist = "Playlist";
constexpr std::string_view MyFiles = "MyFiles";
constexpr std::string_view MyFolders = "MyFolders";
constexpr std::string_view MyFullFiles = "MyFullFiles";
constexpr std::string_view MySongs = "MySongs";
constexpr std::string_view MyArtists = "MyArtists";
constexpr std::string_view MyAlbums = "MyAlbums";
constexpr std::string_view MyFullSongs = "MyFullSongs";
constexpr std::string_view ResArtists = "ResArtists";
constexpr std::string_view ResAlbums = "ResAlbums";
constexpr std::string_view ResSongs = "ResSongs";
constexpr std::string_view AlbumCovers = "AlbumCovers";
} // namespace Table

namespace Col {
// A column's name is also the name of its parameter: FileId is bound as :FileId. The same constant
// therefore serves the table definition, the SQL text, the bind and the read.
constexpr std::string_view PlaylistId = "PlaylistId";
constexpr std::string_view Title = "Title";
constexpr std::string_view FileId = "FileId";
constexpr std::string_view FileName = "FileName";
constexpr std::string_view SongType = "SongType";
constexpr std::string_view SongLength = "SongLength";
constexpr std::string_view FolderId = "FolderId";
constexpr std::string_view Directory = "Directory";
constexpr std::string_view DirTitle = "DirTitle";
constexpr std::string_view SongId = "SongId";
constexpr std::string_view SongName = "SongName";
constexpr std::string_view ArtistId = "ArtistId";
constexpr std::string_view ArtistName = "ArtistName";
constexpr std::string_view AlbumId = "AlbumId";
constexpr std::string_view AlbumName = "AlbumName";
constexpr std::string_view ReleaseDate = "ReleaseDate";
constexpr std::string_view Genres = "Genres";
constexpr std::string_view CoverId = "CoverId";
constexpr std::string_view ResSongId = "ResSongId";
constexpr std::string_view ResArtistId = "ResArtistId";
constexpr std::string_view ResAlbumId = "ResAlbumId";
constexpr std::string_view Image = "Image";
} // namespace Col

using enum TFieldType;
// Goes with the text columns, while the other kinds carry 0. SQLite itself does not cut text to a
// declared length.
constexpr int StringSize = 200;

// In these lists ftAutoInc marks the table's own key, and an ftInteger id refers to a row kept
// elsewhere. InsertText takes its columns from here too, so a column added to a list must also be
// bound wherever that table is filled.
constexpr TUltraTableStructs PlaylistColumns[] = {{Col::PlaylistId, ftAutoInc, 0},
                                                  {Col::Title, ftString, StringSize},
                                                  {Col::FileId, ftInteger, 0},
                                                  {Col::SongId, ftInteger, 0}};
// FileName holds the bare name. The directory is kept once, in the MyFolders row that FolderId
// points to.
constexpr TUltraTableStructs MyFilesColumns[] = {{Col::FileId, ftAutoInc, 0},
                                                 {Col::FileName, ftString, StringSize},
                                                 {Col::SongType, ftInteger, 0},
                                                 {Col::SongLength, ftInteger, 0},
                                                 {Col::FolderId, ftInteger, 0}};
constexpr TUltraTableStructs MyFoldersColumns[] = {{Col::FolderId, ftAutoInc, 0},
                                                   {Col::Directory, ftString, StringSize},
                                                   {Col::DirTitle, ftString, StringSize}};
// A file together with its folder's title and directory, so one row tells the whole path. FileId
// is a plain integer here because the id was already given out by MyFiles.
constexpr TUltraTableStructs MyFullFilesColumns[] = {
    {Col::FileId, ftInteger, 0},           {Col::FileName, ftString, StringSize},
    {Col::SongType, ftInteger, 0},         {Col::SongLength, ftInteger, 0},
    {Col::FolderId, ftInteger, 0},         {Col::DirTitle, ftString, StringSize},
    {Col::Directory, ftString, StringSize}};
// One row ties a file to an artist and an album. AddSong treats the three ids ArtistId, AlbumId
// and FileId together as the song's identity.
constexpr TUltraTableStructs MySongsColumns[] = {
    {Col::SongId, ftAutoInc, 0},     {Col::SongName, ftString, StringSize}, {Col::SongType, ftInteger, 0},
    {Col::SongLength, ftInteger, 0}, {Col::ArtistId, ftInteger, 0},         {Col::AlbumId, ftInteger, 0},
    {Col::FileId, ftInteger, 0},     {Col::ResSongId, ftInteger, 0}};
constexpr TUltraTableStructs MyArtistsColumns[] = {
    {Col::ArtistId, ftAutoInc, 0}, {Col::ArtistName, ftString, StringSize}, {Col::ResArtistId, ftInteger, 0}};
// CoverId is 0 for an album without a cover.
constexpr TUltraTableStructs MyAlbumsColumns[] = {
    {Col::AlbumId, ftAutoInc, 0},      {Col::AlbumName, ftString, StringSize},
    {Col::ReleaseDate, ftDateTime, 0}, {Col::Genres, ftString, StringSize},
    {Col::ArtistId, ftInteger, 0},     {Col::CoverId, ftInteger, 0},
    {Col::ResAlbumId, ftInteger, 0}};
// A song together with its artist's and album's data. SongId is copied from MySongs, and the
// repeated names and album fields must be changed along with MyArtists and MyAlbums.
constexpr TUltraTableStructs MyFullSongsColumns[] = {{Col::SongId, ftInteger, 0},
                                                     {Col::SongName, ftString, StringSize},
                                                     {Col::SongType, ftInteger, 0},
                                                     {Col::SongLength, ftInteger, 0},
                                                     {Col::FileId, ftInteger, 0},
                                                     {Col::ResSongId, ftInteger, 0},
                                                     {Col::ArtistId, ftInteger, 0},
                                                     {Col::ArtistName, ftString, StringSize},
                                                     {Col::ResArtistId, ftInteger, 0},
                                                     {Col::AlbumId, ftInteger, 0},
                                                     {Col::AlbumName, ftString, StringSize},
                                                     {Col::CoverId, ftInteger, 0},
                                                     {Col::ReleaseDate, ftDateTime, 0},
                                                     {Col::Genres, ftString, StringSize},
                                                     {Col::ResAlbumId, ftInteger, 0}};
constexpr TUltraTableStructs ResArtistsColumns[] = {{Col::ArtistId, ftAutoInc, 0},
                                                    {Col::ArtistName, ftString, StringSize}};
constexpr TUltraTableStructs ResAlbumsColumns[] = {{Col::AlbumId, ftAutoInc, 0},
                                                   {Col::AlbumName, ftString, StringSize},
                                                   {Col::ReleaseDate, ftDateTime, 0},
                                                   {Col::Genres, ftString, StringSize}};
constexpr TUltraTableStructs ResSongsColumns[] = {{Col::SongId, ftAutoInc, 0},
                                                  {Col::SongName, ftString, StringSize},
                                                  {Col::ArtistId, ftInteger, 0},
                                                  {Col::AlbumId, ftInteger, 0}};
// AddAlbum finds an album's cover here by ResAlbumId, not by the album's own id.
constexpr TUltraTableStructs AlbumCoversColumns[] = {
    {Col::CoverId, ftAutoInc, 0}, {Col::ResAlbumId, ftInteger, 0}, {Col::Image, ftGraphic, 0}};

// Pairs a table's name with its column list, so that creating the tables and building the insert
// texts work from the same definition.
struct TableDefinition {
    std::string_view Name;
    // A view of one of the constant arrays above, which last as long as the program; nothing is
    // copied.
    std::span<const TUltraTableStructs> Columns;
};

// In the order in which they are created.
constexpr TableDefinition Tables[] = {
    {Table::Playlist, PlaylistColumns},     {Table::MyFiles, MyFilesColumns},
    {Table::MyFolders, MyFoldersColumns},   {Table::MyFullFiles, MyFullFilesColumns},
    {Table::MySongs, MySongsColumns},       {Table::MyArtists, MyArtistsColumns},
    {Table::MyAlbums, MyAlbumsColumns},     {Table::MyFullSongs, MyFullSongsColumns},
    {Table::ResArtists, ResArtistsColumns}, {Table::ResAlbums, ResAlbumsColumns},
    {Table::ResSongs, ResSongsColumns},     {Table::AlbumCovers, AlbumCoversColumns}};

// The duplicate-song look-up, and every column an update, delete or select
// filters on that is not its table's own key.
struct IndexDefinition {
    // Must be unique in the library file. Because indexes are made with IF NOT EXISTS, changing
    // the columns under an old name has no effect on a library that already has that index.
    std::string_view Name;
    std::string_view Table;
    // Goes into the CREATE INDEX text between the brackets as it stands, so several columns are
    // separated by commas.
    std::string_view Columns;
};
// The order inside the three-column index matters: deleting an artist's songs can use its leading
// ArtistId, but AlbumId comes second, so deleting an album's songs needs IxMySongsAlbum.
constexpr IndexDefinition Indexes[] = {
    {"IxMySongsArtistAlbumFile", Table::MySongs, "ArtistId, AlbumId, FileId"},
    {"IxMySongsAlbum", Table::MySongs, "AlbumId"},
    {"IxMyFilesFolder", Table::MyFiles, "FolderId"},
    {"IxMyAlbumsArtist", Table::MyAlbums, "ArtistId"},
    {"IxMyFullFilesFolder", Table::MyFullFiles, "FolderId"},
    {"IxMyFullFilesFile", Table::MyFullFiles, "FileId"},
    {"IxMyFullSongsSong", Table::MyFullSongs, "SongId"},
    {"IxMyFullSongsArtist", Table::MyFullSongs, "ArtistId"},
    {"IxMyFullSongsAlbum", Table::MyFullSongs, "AlbumId"},
    {"IxAlbumCoversResAlbum", Table::AlbumCovers, "ResAlbumId"}};

// Looks the table up by the text of its name; with so few tables a plain walk is enough.
std::span<const TUltraTableStructs> ColumnsOf(std::string_view table) {
    for (const TableDefinition& definition : Tables) {
        if (definition.Name == table)
            return definition.Columns;
    }
    // An unknown table gives no columns. InsertText would then build "() VALUES ()", which SQLite
    // refuses to prepare, so the mistake shows when the library is opened.
    return {};
}

// Writes "column = :column" pairs with the joint between them. ArtistId and AlbumId with " AND "
// give "ArtistId = :ArtistId AND AlbumId = :AlbumId"; one column gives no joint at all, which is
// why single keys pass an empty one.
std::string Joined(std::initializer_list<std::string_view> columns, std::string_view joint) {
    std::string text;
    for (std::string_view column : columns) {
        // Text is empty only before the first column, so the joint never leads or trails.
        if (!text.empty())
            text += joint;
        text += column;
        text += " = :";
        text += column;
    }
    return text;
}

// Every column of the table, each given by the parameter of its own name.
std::string InsertText(std::string_view table) {
    // Both lists grow in the same loop, which keeps each value under its column. MyFolders gives
    // "INSERT INTO MyFolders (FolderId, Directory, DirTitle) VALUES (:FolderId, :Directory,
    // :DirTitle)".
    std::string names;
    std::string values;
    for (const TUltraTableStructs& column : ColumnsOf(table)) {
        if (!names.empty()) {
            names += ", ";
            values += ", ";
        }
        names += column.Name;
        values += ':';
        values += column.Name;
    }
    return "INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + values + ")";
}

// The key must not be among the changed columns, since both would share one parameter. SongName
// with key SongId gives "UPDATE MySongs SET SongName = :SongName WHERE SongId = :SongId".
std::string UpdateText(std::string_view table, std::initializer_list<std::string_view> columns,
                       std::string_view key) {
    return "UPDATE " + std::string(table) + " SET " + Joined(columns, ", ") + " WHERE " + Joined({key}, "");
}

// Removes as many rows as match: one when the key is the table's own, and a whole group for a key
// such as ArtistId in MySongs.
std::string DeleteText(std::string_view table, std::string_view key) {
    return "DELETE FROM " + std::string(table) + " WHERE " + Joined({key}, "");
}

// Rows in the order of their ids, first to last.
std::string SelectText(std::string_view table, std::string_view idColumn,
                       std::initializer_list<std::string_view> keys = {}) {
    // All columns are fetched, so readers find theirs by name and do not depend on the order in
    // the table.
    std::string text = "SELECT * FROM " + std::string(table);
    // Without keys the whole table is read; with several, a row must match them all.
    if (keys.size() > 0)
        text += " WHERE " + Joined(keys, " AND ");
    return text + " ORDER BY " + std::string(idColumn);
}

// The file belongs to this one program (a second instance never starts), so
// it is locked once for the whole connection instead of around every
// operation, and read through a memory map. WAL lets a commit write only the
// changed pages, and NORMAL still keeps every committed operation whole after
// a crash of the program. Each operation runs in a savepoint, whose undo
// journal would otherwise be a temporary file written page by page; in memory
// it costs no system call.
const std::string ConnectionSettings =
    "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
    "PRAGMA mmap_size=268435456; PRAGMA temp_store=MEMORY;";
// Part of the path on disk, spelling included: with another text the program would look for the
// library in a different folder.
const std::string LibraryFolderName = "Librarys/";
const std::string DatabaseFileSuffix = ".sqlite";

// The positions of a read's columns, each found by name once: finding it
// for every field of every row asks SQLite for the name of each column again.
class ColumnPositions {
public:
    // Returns the position of a column, asking the statement only the first time. One object must
    // serve one statement only, because the same column can stand at different positions in
    // different tables.
    int Of(const SqliteStatement& rows, std::string_view name) {
        for (const auto& [known, at] : FFound) {
            // Compares addresses, not letters. A name must therefore be passed as one of the Col
            // constants; equal text stored elsewhere would be looked up again.
            if (known.data() == name.data())
                return at;
        }
        const int at = rows.ColumnIndex(name);
        // The list keeps only a view of the name, so the text behind it has to outlive this
        // object.
        FFound.emplace_back(name, at);
        return at;
    }

private:
    // By the address of the column's name: the names are constants.
    std::vector<std::pair<std::string_view, int>> FFound;
};

// SQLite integers have 64 bits while the ids and lengths here have 32. A value that does not fit
// becomes 0 instead of being cut to an unrelated number: 3000000000 is read as 0.
int32_t Int32At(const SqliteStatement& row, int column) {
    const int64_t value = row.IntAt(column);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(value);
}

// The stored number is checked before the cast, so a negative one or one past mafNone becomes
// mafNone and not a value outside the list.
TCvnSongType SongTypeAt(const SqliteStatement& row, int column) {
    const int64_t ordinal = row.IntAt(column);
    if (ordinal < 0 || ordinal > static_cast<int64_t>(TCvnSongType::mafNone))
        return TCvnSongType::mafNone;
    return static_cast<TCvnSongType>(ordinal);
}

// A tag's date text as the stored date: text that holds no date is 1900-01-01.
std::string StoredDate(const QDate& date) {
    // As UTC: a local time would look the time zone up for every date written.
    return QDateTime(date, QTime(0, 0), Qt::UTC).toString(StoredDateTimeFormat).toStdString();
}

// Turns the free text of a tag into a date first, then into the one stored format, so that DateAt
// can read it back.
std::string StoredDateOfTag(const std::string& tagDate) {
    TUltraText text;
    text.SetText(tagDate);
    return StoredDate(text.ParseDate());
}

// The date part alone: reading the time as local time would look the time zone up for every row.
QDate DateAt(const SqliteStatement& row, int column) {
    const QDate date = StoredDatePrefix(row.TextAt(column));
    // A row whose date text cannot be read still gives a valid date, the one that stands for no
    // release date.
    return date.isValid() ? date : NoReleaseDate();
}

// The enum's position is what the file stores, and SongTypeAt reads it back. Reordering the song
// types would change the meaning of rows already written.
int64_t TypeNumber(TCvnSongType type) {
    return static_cast<int64_t>(type);
}

// Gives what follows the last slash: "music/a/b.mp3" becomes "b.mp3". A path without a slash is
// returned whole, and one that ends in a slash gives an empty name.
std::string NamePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Sets only the default base name; no file is touched until Open.
TCvnMediaDatabase::TCvnMediaDatabase() : FDBName("CvnMainLibrarys") {}

// The statements go before the connection they were prepared on.
TCvnMediaDatabase::~TCvnMediaDatabase() {
    // Also commits what is still pending, so changes are not lost when the object goes away
    // without an explicit Commit.
    Disconnect();
}

// A file name that has been set is used whole. Otherwise the path is put together: a work path of
// /data/app gives /data/app/Librarys/CvnMainLibrarys.sqlite.
std::string TCvnMediaDatabase::DatabaseFileName() const {
    if (!FFileName.empty())
        return FFileName;
    return platform::WithTrailingSlash(FWorkPath) + LibraryFolderName + FDBName + DatabaseFileSuffix;
}

// Only the first call tries to open. Later calls just report whether there is a connection; a new
// attempt is made through Connect.
bool TCvnMediaDatabase::Open() {
    if (FOpened)
        return Connected();
    // Set before the attempt, so that Connect may try again after a failed first open.
    FOpened = true;
    return OpenConnection();
}

// Does nothing until Open has been called once. Disconnect leaves FOpened set, so this is the way
// back after it.
bool TCvnMediaDatabase::Connect() {
    if (!FOpened || Connected())
        return Connected();
    return OpenConnection();
}

// The order matters: the commit needs the prepared statements, and they must be gone before the
// connection closes. Calling it with nothing open or pending is harmless, which OpenConnection
// relies on when it fails halfway. A failed commit is only logged, and closing goes on.
void TCvnMediaDatabase::Disconnect() {
    if (!Commit())
        platform::DebugLog("the library database could not keep the last changes before it closed");
    // Assigning an empty statement releases the prepared one, since SQLite keeps a connection busy
    // while statements on it remain.
    for (SqliteStatement& statement : FStatements)
        statement = SqliteStatement();
    FConnection.Close();
}

bool TCvnMediaDatabase::OpenConnection() {
    const std::string path = DatabaseFileName();
    // Only the program's own library folder is created; the folder of a file name set from outside
    // must already exist. The error is not looked at, because a missing folder makes the open
    // below fail anyway.
    if (FFileName.empty()) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    }
    // Each step needs the one before it: the journal mode cannot change inside a transaction, so
    // the settings come before the tables are made, and statements can only be prepared against
    // tables that exist.
    if (!FConnection.Open(path) || !FConnection.Execute(ConnectionSettings) || !CreateMissingTables() ||
        !PrepareStatements()) {
        // A failure at any step closes everything again, so a connection is either fully usable or
        // not there at all.
        Disconnect();
        return false;
    }
    return true;
}

// Tables are made in a transaction of their own, after what is pending is kept.
bool TCvnMediaDatabase::CreateMissingTables() {
    // SQLite refuses a BEGIN inside an open transaction, so pending changes are committed first.
    // IMMEDIATE takes the write lock now instead of at the first change.
    if (!Commit() || !FConnection.Execute("BEGIN IMMEDIATE"))
        return false;
    TUltraTableModule module(FConnection);
    bool created = true;
    // After the first failure the remaining tables and indexes are skipped, as created stays
    // false.
    for (const TableDefinition& table : Tables)
        created = created && module.CreateTable(table.Columns, table.Name);
    for (const IndexDefinition& index : Indexes) {
        created = created &&
                  FConnection.Execute("CREATE INDEX IF NOT EXISTS " + std::string(index.Name) + " ON " +
                                      std::string(index.Table) + " (" + std::string(index.Columns) + ")");
    }
    // One answer for both cases: after a rollback the result is false even though the ROLLBACK
    // itself worked, and a failed COMMIT is false too.
    return FConnection.Execute(created ? "COMMIT" : "ROLLBACK") && created;
}

bool TCvnMediaDatabase::PrepareStatements() {
    // Statements are found by position, so this list must stand in exactly the order of the
    // Statement enumerators. A text inserted or moved here without the same change there would
    // make operations run the wrong SQL.
    const std::string texts[StatementCount] = {
        "BEGIN IMMEDIATE",
        "COMMIT",
        "ROLLBACK",
        "SAVEPOINT operation",
        "RELEASE operation",
        "ROLLBACK TO operation",
        InsertText(Table::MyFiles),
        InsertText(Table::MyFolders),
        InsertText(Table::MyFullFiles),
        InsertText(Table::MyArtists),
        SelectText(Table::AlbumCovers, Col::CoverId, {Col::ResAlbumId}),
        InsertText(Table::MyAlbums),
        SelectText(Table::MySongs, Col::SongId, {Col::ArtistId, Col::AlbumId, Col::FileId}),
        InsertText(Table::MySongs),
        InsertText(Table::MyFullSongs),
        UpdateText(Table::MyFolders, {Col::DirTitle}, Col::FolderId),
        UpdateText(Table::MyFullFiles, {Col::DirTitle}, Col::FolderId),
        UpdateText(Table::MyArtists, {Col::ArtistName}, Col::ArtistId),
        UpdateText(Table::MyFullSongs, {Col::ArtistName}, Col::ArtistId),
        UpdateText(Table::MyFiles, {Col::FileName}, Col::FileId),
        UpdateText(Table::MyFullFiles, {Col::FileName}, Col::FileId),
        UpdateText(Table::MySongs, {Col::SongName}, Col::SongId),
        UpdateText(Table::MyFullSongs, {Col::SongName}, Col::SongId),
        UpdateText(Table::MyAlbums, {Col::AlbumName}, Col::AlbumId),
        UpdateText(Table::MyFullSongs, {Col::AlbumName}, Col::AlbumId),
        DeleteText(Table::MyFolders, Col::FolderId),
        DeleteText(Table::MyFullFiles, Col::FolderId),
        DeleteText(Table::MyFiles, Col::FolderId),
        DeleteText(Table::MyArtists, Col::ArtistId),
        DeleteText(Table::MyFullSongs, Col::ArtistId),
        DeleteText(Table::MyAlbums, Col::ArtistId),
        DeleteText(Table::MySongs, Col::ArtistId),
        DeleteText(Table::MyAlbums, Col::AlbumId),
        DeleteText(Table::MyFullSongs, Col::AlbumId),
        DeleteText(Table::MySongs, Col::AlbumId),
        DeleteText(Table::MyFiles, Col::FileId),
        DeleteText(Table::MyFullFiles, Col::FileId),
        DeleteText(Table::MySongs, Col::SongId),
        DeleteText(Table::MyFullSongs, Col::SongId),
        UpdateText(Table::MyAlbums, {Col::AlbumName, Col::ReleaseDate, Col::Genres, Col::CoverId},
                   Col::AlbumId),
        UpdateText(Table::MyFullSongs, {Col::AlbumName, Col::ReleaseDate, Col::Genres, Col::CoverId},
                   Col::AlbumId),
        SelectText(Table::MyFolders, Col::FolderId),
        SelectText(Table::MyFiles, Col::FileId),
        SelectText(Table::MyArtists, Col::ArtistId),
        SelectText(Table::MyAlbums, Col::AlbumId),
        SelectText(Table::MySongs, Col::SongId),
    };
    for (size_t i = 0; i < StatementCount; ++i) {
        // Preparing everything now means a wrong text or missing column is found on opening, not
        // in the middle of a later operation.
        FStatements[i] = FConnection.Prepare(texts[i]);
        // Statements already prepared are left in place; OpenConnection clears them through
        // Disconnect.
        if (!FStatements[i].Valid())
            return false;
    }
    return true;
}

// Hands out the shared prepared statement, ready to bind. There is one per enumerator, so using it
// again restarts it and ends whatever reading was under way on it.
SqliteStatement& TCvnMediaDatabase::Use(Statement statement) {
    SqliteStatement& prepared = FStatements[statement];
    // SQLite does not accept new parameter values on a statement that has been stepped and not
    // reset.
    prepared.Reset();
    return prepared;
}

// Every operation runs inside the save's transaction, which the first one
// opens; a savepoint around it takes back a failed operation alone.
bool TCvnMediaDatabase::Transaction(const std::function<bool()>& work) {
    const auto done = [this](Statement statement) {
        return Use(statement).Step() == SqliteStatement::StepResult::Done;
    };
    // Without a connection the work is not called at all.
    if (!Connected())
        return false;
    // The outer transaction opens with the first change and stays open over later operations, so
    // many additions share one commit. FWriting is set only after BEGIN has worked.
    if (!FWriting) {
        if (!done(BeginWrite))
            return false;
        FWriting = true;
    }
    if (!done(BeginOperation))
        return false;
    // The savepoint is released only if the work succeeded. If the release itself fails, the
    // changes are taken back as well.
    if (work() && done(EndOperation))
        return true;
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so the release after it is
    // needed to remove it. Earlier operations in the same transaction stay pending.
    done(UndoOperation);
    done(EndOperation);
    return false;
}

// Makes all operations since the last commit permanent together. With nothing pending it succeeds
// at once, even without a connection.
bool TCvnMediaDatabase::Commit() {
    if (!FWriting)
        return true;
    // Cleared before the attempt, so whatever the outcome the next operation begins a new
    // transaction.
    FWriting = false;
    if (Connected() && Use(CommitWrite).Step() == SqliteStatement::StepResult::Done)
        return true;
    // A failed COMMIT can leave the transaction open, which would block the next BEGIN. Rolling
    // back ends it and gives up all operations since the last commit.
    if (Connected())
        Use(RollbackWrite).Step();
    return false;
}

// For statements that return no rows. It tells whether the statement ran, not whether it matched
// anything: an update for an unknown id changes no row and still gives true.
bool TCvnMediaDatabase::Run(Statement statement, const std::function<void(SqliteStatement&)>& bind) {
    SqliteStatement& prepared = Use(statement);
    bind(prepared);
    const bool done = prepared.Step() == SqliteStatement::StepResult::Done;
    prepared.Reset();
    return done;
}

// The new row's id; 0 unless exactly that one row went in.
int32_t TCvnMediaDatabase::InsertedId(SqliteStatement& insert) {
    // The change count is read before anything else runs on the connection, because it belongs to
    // the latest statement only.
    const bool inserted = insert.Step() == SqliteStatement::StepResult::Done && FConnection.Changes() == 1;
    insert.Reset();
    if (!inserted)
        return 0;
    const int64_t id = FConnection.LastInsertRowId();
    // An id that does not fit 32 bits is answered with 0, which the callers take as failure, so
    // the row is rolled back again.
    return id > 0 && id <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(id) : 0;
}

int32_t TCvnMediaDatabase::AddFile(const TCvnSongFileDetail& file) {
    int32_t fileId = 0;
    const bool added = Transaction([&] {
        SqliteStatement& insert = Use(InsertFile);
        // The id is bound as null for SQLite to assign; InsertedId then reads the number it chose.
        insert.BindNull(Col::FileId);
        insert.Bind(Col::FileName, file.FileName());
        insert.Bind(Col::SongType, TypeNumber(file.SongType()));
        insert.Bind(Col::SongLength, file.SongLength());
        insert.Bind(Col::FolderId, file.DirId());
        fileId = InsertedId(insert);
        return fileId > 0;
    });
    // The id alone is not enough: it is already set if the savepoint fails to close, and the row
    // is then undone. This is why added is asked too.
    return added ? fileId : 0;
}

int32_t TCvnMediaDatabase::AddFolder(const std::string& directory, const std::string& dirTitle) {
    int32_t dirId = 0;
    const bool added = Transaction([&] {
        SqliteStatement& insert = Use(InsertFolder);
        insert.BindNull(Col::FolderId);
        insert.Bind(Col::Directory, directory);
        insert.Bind(Col::DirTitle, dirTitle);
        dirId = InsertedId(insert);
        return dirId > 0;
    });
    return added ? dirId : 0;
}

// Stores the wide copy of a file. The file must already carry the id AddFile returned, since no
// new one is made here.
bool TCvnMediaDatabase::AddFullFile(const std::string& dirTitle, const std::string& directory,
                                    const TCvnSongFileDetail& file) {
    return Transaction([&] {
        return Run(InsertFullFile, [&](SqliteStatement& insert) {
            insert.Bind(Col::FileId, file.FileId());
            insert.Bind(Col::FileName, file.FileName());
            insert.Bind(Col::SongType, TypeNumber(file.SongType()));
            insert.Bind(Col::SongLength, file.SongLength());
            insert.Bind(Col::FolderId, file.DirId());
            insert.Bind(Col::DirTitle, dirTitle);
            insert.Bind(Col::Directory, directory);
        });
    });
}

int32_t TCvnMediaDatabase::AddArtist(const TCvnSongData& data) {
    int32_t artistId = 0;
    const bool added = Transaction([&] {
        SqliteStatement& insert = Use(InsertArtist);
        insert.BindNull(Col::ArtistId);
        insert.Bind(Col::ArtistName, data.ArtistName());
        insert.Bind(Col::ResArtistId, data.ResArtistId());
        artistId = InsertedId(insert);
        return artistId > 0;
    });
    return added ? artistId : 0;
}

// The album takes the cover of its reference album, when it has one.
int32_t TCvnMediaDatabase::AddAlbum(const TCvnSongData& data) {
    int32_t albumId = 0;
    const bool added = Transaction([&] {
        int32_t coverId = 0;
        // An id of 0 or less means no reference album, so no look-up is made and the cover stays
        // 0.
        if (data.ResAlbumId() > 0) {
            SqliteStatement& select = Use(SelectCoverOfResAlbum);
            select.Bind(Col::ResAlbumId, data.ResAlbumId());
            const auto step = select.Step();
            // Only a real error fails the album. Finding no cover is an ordinary case and leaves
            // coverId at 0.
            if (step == SqliteStatement::StepResult::Error)
                return false;
            // Just one row is taken. The select runs in CoverId order, so of several covers the
            // one with the lowest id is used.
            if (step == SqliteStatement::StepResult::Row)
                coverId = Int32At(select, select.ColumnIndex(Col::CoverId));
            // Ends the read before the insert, so the select does not stay open on its row.
            select.Reset();
        }
        SqliteStatement& insert = Use(InsertAlbum);
        insert.BindNull(Col::AlbumId);
        insert.Bind(Col::AlbumName, data.AlbumName());
        insert.Bind(Col::ReleaseDate, StoredDateOfTag(data.ReleaseDate()));
        insert.Bind(Col::Genres, data.Genres());
        insert.Bind(Col::ArtistId, data.ArtistId());
        insert.Bind(Col::CoverId, coverId);
        insert.Bind(Col::ResAlbumId, data.ResAlbumId());
        albumId = InsertedId(insert);
        return albumId > 0;
    });
    return added ? albumId : 0;
}

// Returns the existing id if this file is already a song of the same artist and album, so adding
// twice makes no second row. Otherwise the song goes into MySongs and MyFullSongs, both or
// neither.
int32_t TCvnMediaDatabase::AddSong(int32_t fileId, const TCvnSongData& data) {
    int32_t songId = 0;
    const bool added = Transaction([&] {
        SqliteStatement& select = Use(SelectSongOfFile);
        select.Bind(Col::ArtistId, data.ArtistId());
        select.Bind(Col::AlbumId, data.AlbumId());
        select.Bind(Col::FileId, fileId);
        const auto step = select.Step();
        if (step == SqliteStatement::StepResult::Error)
            return false;
        // The row found is left as it is; a different name or length in data is not written to it.
        if (step == SqliteStatement::StepResult::Row) {
            songId = Int32At(select, select.ColumnIndex(Col::SongId));
            select.Reset();
            return songId > 0;
        }
        SqliteStatement& insert = Use(InsertSong);
        insert.BindNull(Col::SongId);
        insert.Bind(Col::SongName, data.SongName());
        insert.Bind(Col::SongType, TypeNumber(data.SongType()));
        insert.Bind(Col::SongLength, data.SongLength());
        insert.Bind(Col::ArtistId, data.ArtistId());
        insert.Bind(Col::AlbumId, data.AlbumId());
        insert.Bind(Col::FileId, fileId);
        insert.Bind(Col::ResSongId, data.ResSongId());
        songId = InsertedId(insert);
        // The wide row needs the id just assigned, so it comes second. If it fails, the savepoint
        // takes the MySongs row back too.
        return songId > 0 && Run(InsertFullSong, [&](SqliteStatement& full) {
                   full.Bind(Col::SongId, songId);
                   full.Bind(Col::SongName, data.SongName());
                   full.Bind(Col::SongType, TypeNumber(data.SongType()));
                   full.Bind(Col::SongLength, data.SongLength());
                   full.Bind(Col::FileId, fileId);
                   full.Bind(Col::ResSongId, data.ResSongId());
                   full.Bind(Col::ArtistId, data.ArtistId());
                   full.Bind(Col::ArtistName, data.ArtistName());
                   full.Bind(Col::ResArtistId, data.ResArtistId());
                   full.Bind(Col::AlbumId, data.AlbumId());
                   full.Bind(Col::AlbumName, data.AlbumName());
                   full.Bind(Col::CoverId, data.CoverId());
                   full.Bind(Col::ReleaseDate, StoredDateOfTag(data.ReleaseDate()));
                   full.Bind(Col::Genres, data.Genres());
                   full.Bind(Col::ResAlbumId, data.ResAlbumId());
               });
    });
    return added ? songId : 0;
}

// Runs several statements for one id as a single operation. They must all name their key parameter
// alike, and bindMore adds the values to set; deletes leave it out.
bool TCvnMediaDatabase::ChangeRows(std::initializer_list<Statement> statements, std::string_view parameter,
                                   int32_t id, const std::function<void(SqliteStatement&)>& bindMore) {
    return Transaction([&] {
        for (Statement statement : statements) {
            const bool done = Run(statement, [&](SqliteStatement& change) {
                change.Bind(parameter, id);
                if (bindMore)
                    bindMore(change);
            });
            // Stopping here makes Transaction undo the statements that had already run, so the
            // plain and wide tables keep agreeing.
            if (!done)
                return false;
        }
        return true;
    });
}

// The title is repeated for each file of the folder, so the folder row and the wide file rows
// change together.
bool TCvnMediaDatabase::RenameDirTitle(int32_t dirId, const std::string& title) {
    return ChangeRows({UpdateFolderTitle, UpdateFullFileTitle}, Col::FolderId, dirId,
                      [&](SqliteStatement& update) { update.Bind(Col::DirTitle, title); });
}

bool TCvnMediaDatabase::RenameArtist(int32_t artistId, const std::string& name) {
    return ChangeRows({UpdateArtistName, UpdateFullSongArtist}, Col::ArtistId, artistId,
                      [&](SqliteStatement& update) { update.Bind(Col::ArtistName, name); });
}

bool TCvnMediaDatabase::RenameFile(int32_t fileId, const std::string& path) {
    // Takes a full path or a bare name, as only the last part is stored. The file's FolderId does
    // not change, so this does not move it to another folder.
    const std::string name = NamePart(path);
    return ChangeRows({UpdateFileName, UpdateFullFileName}, Col::FileId, fileId,
                      [&](SqliteStatement& update) { update.Bind(Col::FileName, name); });
}

bool TCvnMediaDatabase::RenameSong(int32_t songId, const std::string& name) {
    return ChangeRows({UpdateSongName, UpdateFullSongName}, Col::SongId, songId,
                      [&](SqliteStatement& update) { update.Bind(Col::SongName, name); });
}

// Changes the name alone; UpdateAlbum also writes the date, genres and cover.
bool TCvnMediaDatabase::RenameAlbum(int32_t albumId, const std::string& name) {
    return ChangeRows({UpdateAlbumName, UpdateFullSongAlbumName}, Col::AlbumId, albumId,
                      [&](SqliteStatement& update) { update.Bind(Col::AlbumName, name); });
}

// Removes the folder and its files from both file tables. Rows in the song tables are not touched.
bool TCvnMediaDatabase::DeleteFolder(int32_t dirId) {
    return ChangeRows({DeleteFolderRow, DeleteFullFilesOfFolder, DeleteFilesOfFolder}, Col::FolderId, dirId);
}

// Takes the artist's albums and songs along. Each of the four tables has its own ArtistId column,
// so no statement depends on rows another one deletes, and their order is free.
bool TCvnMediaDatabase::DeleteArtist(int32_t artistId) {
    return ChangeRows({DeleteArtistRow, DeleteFullSongsOfArtist, DeleteAlbumsOfArtist, DeleteSongsOfArtist},
                      Col::ArtistId, artistId);
}

// The album's songs go with it, while its artist stays even if this was the last album.
bool TCvnMediaDatabase::DeleteAlbum(int32_t albumId) {
    return ChangeRows({DeleteAlbumRow, DeleteFullSongsOfAlbum, DeleteSongsOfAlbum}, Col::AlbumId, albumId);
}

// Songs that carry this FileId stay in the song tables; they are removed through DeleteSong.
bool TCvnMediaDatabase::DeleteFile(int32_t fileId) {
    return ChangeRows({DeleteFileRow, DeleteFullFileRow}, Col::FileId, fileId);
}

bool TCvnMediaDatabase::DeleteSong(int32_t songId) {
    return ChangeRows({DeleteSongRow, DeleteFullSongRow}, Col::SongId, songId);
}

bool TCvnMediaDatabase::UpdateAlbum(int32_t albumId, const TCvnAlbumDetail& album) {
    // An invalid date would give empty text, so the no-date value is stored instead. The text is
    // made once and bound to both updates.
    const std::string date =
        StoredDate(album.ReleaseDate().isValid() ? album.ReleaseDate() : NoReleaseDate());
    // The artist and the reference album are not among the columns set, so changing them in album
    // has no effect here.
    return ChangeRows({UpdateAlbumRow, UpdateFullSongsOfAlbum}, Col::AlbumId, albumId,
                      [&](SqliteStatement& update) {
                          update.Bind(Col::AlbumName, album.AlbumName());
                          update.Bind(Col::ReleaseDate, date);
                          update.Bind(Col::Genres, album.Genres());
                          update.Bind(Col::CoverId, album.CoverId());
                      });
}

// Runs on the writing connection, so it also sees changes not yet committed. It reports no
// failure: without a connection take is never called, and an error midway ends the reading like
// the last row does.
void TCvnMediaDatabase::ReadRows(Statement select, const std::function<void(SqliteStatement&)>& take) {
    if (!Connected())
        return;
    SqliteStatement& rows = Use(select);
    // The callback runs while the select is still open. It must not start the same read again,
    // because Use would reset the statement under this loop.
    while (rows.Step() == SqliteStatement::StepResult::Row)
        take(rows);
    rows.Reset();
}

void TCvnMediaDatabase::ReadFolders(const std::function<void(const TCvnDirectoryDetail&)>& take) {
    // Made anew for each read and shared by its rows, so a column is looked up at the first row
    // only.
    ColumnPositions columns;
    ReadRows(SelectFolders, [&](SqliteStatement& row) {
        TCvnDirectoryDetail dir;
        dir.SetDirId(Int32At(row, columns.Of(row, Col::FolderId)));
        dir.SetDirTitle(row.TextAt(columns.Of(row, Col::DirTitle)));
        dir.SetDirectory(row.TextAt(columns.Of(row, Col::Directory)));
        // The object lives only for this call; a callback that wants to keep it has to copy it.
        take(dir);
    });
}

void TCvnMediaDatabase::ReadFiles(const std::function<void(const TCvnSongFileDetail&)>& take) {
    ColumnPositions columns;
    ReadRows(SelectFiles, [&](SqliteStatement& row) {
        TCvnSongFileDetail file;
        file.SetFileId(Int32At(row, columns.Of(row, Col::FileId)));
        file.SetDirId(Int32At(row, columns.Of(row, Col::FolderId)));
        file.SetFileName(row.TextAt(columns.Of(row, Col::FileName)));
        file.SetSongLength(Int32At(row, columns.Of(row, Col::SongLength)));
        // An unknown type number does not drop the file; it arrives as mafNone.
        file.SetSongType(SongTypeAt(row, columns.Of(row, Col::SongType)));
        take(file);
    });
}

// Passes the id and name directly, without a detail object; the artist's ResArtistId is not handed
// on.
void TCvnMediaDatabase::ReadArtists(const std::function<void(int32_t, const std::string&)>& take) {
    ColumnPositions columns;
    ReadRows(SelectArtists, [&](SqliteStatement& row) {
        take(Int32At(row, columns.Of(row, Col::ArtistId)), row.TextAt(columns.Of(row, Col::ArtistName)));
    });
}

void TCvnMediaDatabase::ReadAlbums(const std::function<void(const TCvnAlbumDetail&)>& take) {
    ColumnPositions columns;
    ReadRows(SelectAlbums, [&](SqliteStatement& row) {
        TCvnAlbumDetail album;
        album.SetAlbumId(Int32At(row, columns.Of(row, Col::AlbumId)));
        album.SetAlbumName(row.TextAt(columns.Of(row, Col::AlbumName)));
        // The caller gets a valid date even for a damaged row, with NoReleaseDate standing for
        // none.
        album.SetReleaseDate(DateAt(row, columns.Of(row, Col::ReleaseDate)));
        album.SetGenres(row.TextAt(columns.Of(row, Col::Genres)));
        album.SetArtistId(Int32At(row, columns.Of(row, Col::ArtistId)));
        album.SetCoverId(Int32At(row, columns.Of(row, Col::CoverId)));
        album.SetResAlbumId(Int32At(row, columns.Of(row, Col::ResAlbumId)));
        take(album);
    });
}

// Reads the plain table, so artist and album come as ids only, to be matched with what ReadArtists
// and ReadAlbums gave.
void TCvnMediaDatabase::ReadSongs(const std::function<void(const TCvnSongDetail&)>& take) {
    ColumnPositions columns;
    ReadRows(SelectSongs, [&](SqliteStatement& row) {
        TCvnSongDetail song;
        song.SetSongId(Int32At(row, columns.Of(row, Col::SongId)));
        song.SetSongName(row.TextAt(columns.Of(row, Col::SongName)));
        song.SetFileId(Int32At(row, columns.Of(row, Col::FileId)));
        song.SetArtistId(Int32At(row, columns.Of(row, Col::ArtistId)));
        song.SetAlbumId(Int32At(row, columns.Of(row, Col::AlbumId)));
        song.SetSongLength(Int32At(row, columns.Of(row, Col::SongLength)));
        song.SetSongType(SongTypeAt(row, columns.Of(row, Col::SongType)));
        take(song);
    });
}
