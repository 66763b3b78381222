#pragma once

#include "audio/CvnFormatObject.h"
#include "platform/ByteStream.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One playlist entry: its file, its title and its length in seconds as the
// playlist states them.
class TCvnPlaylistFormatItem {
public:
    TCvnPlaylistFormatItem() = default;
    TCvnPlaylistFormatItem(std::string fileName, std::string title, int32_t length)
        : FFileName(std::move(fileName)), FTitle(std::move(title)), FLength(length) {}

    const std::string& FileName() const { return FFileName; }
    void SetFileName(std::string v) { FFileName = std::move(v); }
    const std::string& Title() const { return FTitle; }
    void SetTitle(std::string v) { FTitle = std::move(v); }
    int32_t Length() const { return FLength; }
    void SetLength(int32_t v) { FLength = v; }

    bool operator==(const TCvnPlaylistFormatItem&) const = default;

private:
    std::string FFileName;
    std::string FTitle;
    int32_t FLength = 0;
};

// The playlist group: registers M3U, PLS, WPL and RMP, reads extended M3U and
// PLS files into its entries and writes them as PLS. Relative entries are
// taken from the playlist's folder; absolute ones and URLs stay as they are.
// Texts are UTF-8 (playlist bytes are read as legacy text).
class TCvnPlaylistFormat : public TCvnFormatObject {
public:
    TCvnPlaylistFormat();

    std::string GetGroupDescription() const override;

    int AudioCount() const { return static_cast<int>(FItems.size()); }
    std::vector<TCvnPlaylistFormatItem>& Items() { return FItems; }
    const std::vector<TCvnPlaylistFormatItem>& Items() const { return FItems; }

    // Append the entries of FileName read as an extended M3U or a PLS file.
    virtual void ReadM3U();
    virtual void ReadPLS();
    // An M3U from bytes, with relative entries taken from folder ("/" ended).
    void ReadM3U(platform::ByteStream& stream, const std::string& folder);
    // The same for a PLS file.
    void ReadPLS(platform::ByteStream& stream, const std::string& folder);
    // Writes the entries to FileName as a PLS file: the count and the entry
    // keys are replaced, every other key and section is kept. Nothing without
    // a FileName; false when the file could not be written.
    virtual bool WritePLS();
    virtual void ClearItems();

private:
    std::vector<TCvnPlaylistFormatItem> FItems;
};

// The folder of a path with its trailing "/"; empty for a bare name.
std::string FolderOf(std::string_view path);
