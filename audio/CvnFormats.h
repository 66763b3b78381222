#pragma once

#include "audio/CvnFormatObject.h"
#include "audio/CvnSongData.h"

#include <memory>
#include <string>
#include <string_view>

class TCvnPlaylistFormat;

// The file-type facade: classifies a file by its extension, makes the format
// group that reads it, and gives the open dialog's filter and the default
// scan extensions. Made per call by the thread that uses it: set FileName,
// call ReadTags and/or ReadLength, read Detail. Never throws on bad files.
class TCvnFormats {
public:
    TCvnFormats();
    ~TCvnFormats();
    TCvnFormats(const TCvnFormats&) = delete;
    TCvnFormats& operator=(const TCvnFormats&) = delete;

    // The group made for the current file; null before a name was set.
    TCvnFormatObject* Item() const { return FItem.get(); }
    // The item's file name; empty without an item or when the file does not exist.
    std::string FileName() const;
    // Makes a fresh item for the name unless it names the current item's file.
    void SetFileName(const std::string& fileName);
    // The item's song data; null without an item.
    TCvnSongData* Detail() const;
    // The item when it is the playlist group, else null.
    TCvnPlaylistFormat* Playlist() const;

    void ReadTags();
    void ReadLength();

    // The open dialog's filter: "description|patterns" pairs joined by "|".
    static std::string Filter();
    // "*" + extension + ";" for every known type from MP3 to OGG.
    static std::string AllExts();
    // The scanner's default extensions: the MP3, Windows Media, Real and OGG groups'.
    static std::string ScanFileExts();

private:
    std::unique_ptr<TCvnFormatObject> FItem;
};

// The group object for a song type: the playlist group for playlists, else
// the group of the type's engine (a plain object when no engine plays it).
std::unique_ptr<TCvnFormatObject> CreateFormatGroup(TCvnSongType songType);

// A Qt file-dialog filter from a "description|patterns" filter: entries
// "Description (*.mp3 *.MP3)" joined by ";;", each pattern in lower and upper
// case because Linux dialogs match case-sensitively.
std::string QtOpenDialogFilter(std::string_view filter);
