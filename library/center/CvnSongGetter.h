#pragma once

#include "audio/CvnSongData.h"
#include "core/CvnComponent.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCvnLocalManager;
class TCvnMediaCenter;
class TTextEngine;

// Turns one audio file into song data for the library: its type and length,
// a track number and an aliased artist from the file name, song, artist,
// album and release date from its tags; then finds or adds the artist and
// album in the catalogue.
//
// Threads: identification (SetFileName) runs on the tag-reading worker;
// ResolveArtistAlbum runs on the user-interface thread under the library lock.
class TCvnSongGetter : public TCvnComponent {
public:
    TCvnSongGetter();
    ~TCvnSongGetter() override;

    // Empty when the last path given named no existing file.
    const std::string& FileName() const { return FFileName; }
    // Identifies an existing file into Data; a missing one leaves Data as it was.
    void SetFileName(const std::string& path);
    TCvnMediaCenter* MediaCenter() const { return FMediaCenter; }
    // Takes the library's local manager and work path from the media center.
    void SetMediaCenter(TCvnMediaCenter* mediaCenter);
    const TCvnSongData& Data() const { return FData; }
    TCvnSongData& Data() { return FData; }

    // Reads the artist aliases from "ArtistsEx.txt" in the work path: one line
    // per artist, its name, then each alias, joined by FieldSeparator. Without
    // the file no alias is known.
    void LoadArtistAliases();
    // The same from the file's bytes.
    void LoadArtistAliasesFrom(std::string_view text);
    // Fills ArtistId and AlbumId of Data from the catalogue, adding the artist
    // and album when new; an existing album takes Data's release date.
    void ResolveArtistAlbum();
    // Ends the round of the file read last as the tag-reading worker's round
    // ends: empty names take the untitled marks (the song its file name), the
    // artist and album are resolved, and the song is added unless the catalogue
    // holds it already. The new song's id (also set in Data), or 0.
    int32_t AddIdentifiedSong(int32_t fileId);

    // text without the characters of code 32 or less around it, without NULs,
    // each run of line breaks (CR, LF) made one blank, cut to what a record holds.
    static std::string CleanText(std::string_view text);
    // True when text holds only 0..9 (also for empty text).
    static bool IsAllDigits(std::string_view text);
    // The parts of a file name without folder and extension, split at each
    // "," and "-" and trimmed; an empty part is kept, an empty last one is not.
    static std::vector<std::string> SplitFileName(const std::string& path);

private:
    void Identify();
    void ApplyFileNameParts(const std::vector<std::string>& parts);
    void ApplyTags(const TCvnSongData& tags);
    std::string CanonicalArtist(const std::string& alias) const;

    std::string FFileName;
    TCvnMediaCenter* FMediaCenter = nullptr;
    TCvnLocalManager* FLocalMan = nullptr;
    TCvnSongData FData;
    std::unique_ptr<TTextEngine> FArtistAliases;
};
