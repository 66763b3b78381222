#pragma once

#include "audio/CvnFormat.h"
#include "audio/CvnSongData.h"
#include "platform/ByteStream.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// A group of song types that share an engine: its types, its part of the open
// dialog's filter, and the reading of tags and length into Detail. The plain
// object stands for files of no known type and reads nothing. An item is made
// per file and used by one thread.
class TCvnFormatObject {
public:
    TCvnFormatObject();
    virtual ~TCvnFormatObject();
    TCvnFormatObject(const TCvnFormatObject&) = delete;
    TCvnFormatObject& operator=(const TCvnFormatObject&) = delete;

    TCvnSongType SongType() const { return FSongType; }
    void SetSongType(TCvnSongType songType) { FSongType = songType; }
    bool IsPlaylist() const { return FIsPlaylist; }
    void SetIsPlaylist(bool isPlaylist) { FIsPlaylist = isPlaylist; }
    // The file the item reads; empty when the name given was no readable file.
    const std::string& FileName() const { return FFileName; }
    virtual void SetFileName(const std::string& fileName);
    const std::vector<TCvnFormat>& AudioItems() const { return FAudioItems; }
    TCvnSongData& Detail() { return FDetail; }
    const TCvnSongData& Detail() const { return FDetail; }
    std::string Filter() const { return GetFilter(); }
    std::string Ext() const { return GetExt(); }

    // Forgets the registered types.
    virtual void Clear();
    // "<description> ( <exts> ) |<exts>"; empty when the group has no types.
    virtual std::string GetFilter() const;
    virtual std::string GetGroupDescription() const;
    // "*" + extension + ";" for every registered type, in table order.
    virtual std::string GetExt() const;
    virtual void ReadTags();
    virtual void ReadLength();

protected:
    // Registers the group's types, in table order.
    explicit TCvnFormatObject(std::initializer_list<TCvnSongType> types);
    // The file opened by SetFileName, kept open so each file is opened once;
    // null when there is none.
    platform::ByteStream* Stream() const { return FStream.get(); }

private:
    TCvnSongType FSongType = TCvnSongType::mafNone;
    bool FIsPlaylist = false;
    std::string FFileName;
    std::vector<TCvnFormat> FAudioItems;
    TCvnSongData FDetail;
    std::unique_ptr<platform::ByteStream> FStream;
};

class TCvnMediaPlayerFormat : public TCvnFormatObject {
public:
    TCvnMediaPlayerFormat();
    std::string GetGroupDescription() const override;
};

class TCvnRealPlayerFormat : public TCvnFormatObject {
public:
    TCvnRealPlayerFormat();
    std::string GetGroupDescription() const override;
};

class TCvnFlashFormat : public TCvnFormatObject {
public:
    TCvnFlashFormat();
    std::string GetGroupDescription() const override;
};

// Ogg tags are read by the Ogg player, not here.
class TCvnOggFormat : public TCvnFormatObject {
public:
    TCvnOggFormat();
    std::string GetGroupDescription() const override;
};
