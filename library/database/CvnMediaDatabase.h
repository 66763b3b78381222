#pragma once

#include "core/CvnComponent.h"
#include "platform/SqliteDatabase.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class TCvnAlbumDetail;
class TCvnDirectoryDetail;
class TCvnSongData;
class TCvnSongDetail;
class TCvnSongFileDetail;

// The catalogue's database back end: twelve tables in one SQLite file under
// WorkPath() + "Librarys/", written beside the catalogue's own stores when the
// container's LocalUseDatabase is on, and read back into the id and name
// stores when they are opened.
//
// "MyFullFiles" and "MyFullSongs" are denormalised copies (a file with its
// folder, a song with its artist and album) kept beside the normalised tables.
// The operations since the last Commit form one transaction, so that a crash
// leaves whole saves only; a failed operation changes nothing and answers 0
// or false. Commit is the library's save point, as the store files' save is.
//
// Threads: any, one at a time: the library lock serialises every call.
class TCvnMediaDatabase : public TCvnComponent {
public:
    TCvnMediaDatabase();
    ~TCvnMediaDatabase() override;

    const std::string& WorkPath() const { return FWorkPath; }
    void SetWorkPath(const std::string& path) { FWorkPath = path; }
    // The database file is DBName + ".sqlite" in WorkPath() + "Librarys/".
    const std::string& DBName() const { return FDBName; }
    void SetDBName(const std::string& name) { FDBName = name; }
    // Another file (":memory:" included) in place of that one, when not empty.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& path) { FFileName = path; }
    std::string DatabaseFileName() const;

    // Once: opens the file, creates the missing tables and prepares every
    // statement. Later calls do nothing. False when the database cannot be used.
    bool Open();
    // Opens the file again after Disconnect.
    bool Connect();
    // Closes the file, keeping the operations since the last Commit; the statements go with it.
    void Disconnect();
    // Makes the operations since the last Commit durable; false (and all of
    // them taken back) when that fails.
    bool Commit();
    bool Connected() const { return FConnection.IsOpen(); }
    // Creates each of the twelve tables and their indexes unless it exists.
    bool CreateMissingTables();

    // The adds answer the new id, 0 when nothing was added.
    int32_t AddFile(const TCvnSongFileDetail& file);
    int32_t AddFolder(const std::string& directory, const std::string& dirTitle);
    int32_t AddArtist(const TCvnSongData& data);
    int32_t AddAlbum(const TCvnSongData& data);
    // The song that the same file already holds for that artist and album
    // answers with its id, and nothing is added.
    int32_t AddSong(int32_t fileId, const TCvnSongData& data);
    // The file (its FileId set) with its folder.
    bool AddFullFile(const std::string& dirTitle, const std::string& directory,
                     const TCvnSongFileDetail& file);

    bool RenameDirTitle(int32_t dirId, const std::string& title);
    bool RenameArtist(int32_t artistId, const std::string& name);
    // Only the name part of path is stored.
    bool RenameFile(int32_t fileId, const std::string& path);
    bool RenameSong(int32_t songId, const std::string& name);
    bool RenameAlbum(int32_t albumId, const std::string& name);

    // A delete also takes the rows that belong to what it deletes (a folder's
    // files, an artist's albums and songs, an album's songs), so that none is
    // read back later pointing at an id that is gone.
    bool DeleteFolder(int32_t dirId);
    bool DeleteArtist(int32_t artistId);
    bool DeleteAlbum(int32_t albumId);
    bool DeleteFile(int32_t fileId);
    bool DeleteSong(int32_t songId);

    // The album's name, release date, genres and cover.
    bool UpdateAlbum(int32_t albumId, const TCvnAlbumDetail& album);

    // Each row of one table, first to last, as the record the catalogue
    // keeps it in (its id field set). Values are as stored: the caller checks them.
    void ReadFolders(const std::function<void(const TCvnDirectoryDetail&)>& take);
    void ReadFiles(const std::function<void(const TCvnSongFileDetail&)>& take);
    void ReadArtists(const std::function<void(int32_t artistId, const std::string& name)>& take);
    void ReadAlbums(const std::function<void(const TCvnAlbumDetail&)>& take);
    void ReadSongs(const std::function<void(const TCvnSongDetail&)>& take);

private:
    // The statements, prepared once per connection.
    enum Statement : size_t {
        BeginWrite,
        CommitWrite,
        RollbackWrite,
        BeginOperation,
        EndOperation,
        UndoOperation,
        InsertFile,
        InsertFolder,
        InsertFullFile,
        InsertArtist,
        SelectCoverOfResAlbum,
        InsertAlbum,
        SelectSongOfFile,
        InsertSong,
        InsertFullSong,
        UpdateFolderTitle,
        UpdateFullFileTitle,
        UpdateArtistName,
        UpdateFullSongArtist,
        UpdateFileName,
        UpdateFullFileName,
        UpdateSongName,
        UpdateFullSongName,
        UpdateAlbumName,
        UpdateFullSongAlbumName,
        DeleteFolderRow,
        DeleteFullFilesOfFolder,
        DeleteFilesOfFolder,
        DeleteArtistRow,
        DeleteFullSongsOfArtist,
        DeleteAlbumsOfArtist,
        DeleteSongsOfArtist,
        DeleteAlbumRow,
        DeleteFullSongsOfAlbum,
        DeleteSongsOfAlbum,
        DeleteFileRow,
        DeleteFullFileRow,
        DeleteSongRow,
        DeleteFullSongRow,
        UpdateAlbumRow,
        UpdateFullSongsOfAlbum,
        SelectFolders,
        SelectFiles,
        SelectArtists,
        SelectAlbums,
        SelectSongs,
        StatementCount
    };

    bool OpenConnection();
    bool PrepareStatements();
    platform::SqliteStatement& Use(Statement statement);
    // Runs work in one transaction: committed when it answers true, else rolled back.
    bool Transaction(const std::function<bool()>& work);
    bool Run(Statement statement, const std::function<void(platform::SqliteStatement&)>& bind);
    int32_t InsertedId(platform::SqliteStatement& insert);
    bool ChangeRows(std::initializer_list<Statement> statements, std::string_view parameter, int32_t id,
                    const std::function<void(platform::SqliteStatement&)>& bindMore = {});
    void ReadRows(Statement select, const std::function<void(platform::SqliteStatement&)>& take);

    std::string FWorkPath;
    std::string FDBName;
    std::string FFileName;
    bool FOpened = false;
    // A transaction is open: operations wait in it for Commit.
    bool FWriting = false;
    platform::SqliteConnection FConnection;
    std::array<platform::SqliteStatement, StatementCount> FStatements;
};
