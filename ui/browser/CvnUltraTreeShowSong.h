#pragma once

#include "ui/CvnUltraTreeShowObject.h"
#include "ui/CvnUltraTreeShowResource.h"
#include "ui/NodeList.h"

#include <cstdint>
#include <string>

class TCvnUltraTreeShowAlbum;

// A song line of an album: a type flag and the song's name in one of the
// album's two columns. The album places it; its width follows its text and is
// measured only when first needed (painted or hit), since measuring every song
// of a large library at layout would take long.
class TCvnUltraTreeShowSong : public TCvnUltraTreeShowObject, public ui::ListLinks<TCvnUltraTreeShowSong> {
public:
    explicit TCvnUltraTreeShowSong(TCvnUltraTreeShowAlbum* album);

    TCvnUltraTreeShowAlbum* Album() const { return FAlbum; }
    int32_t FileId() const { return FFileId; }
    void SetFileId(int32_t v) { FFileId = v; }
    // The key of the song selection.
    int32_t SongId() const { return FSongId; }
    void SetSongId(int32_t v) { FSongId = v; }
    const std::string& SongName() const { return FSongName; }
    void SetSongName(std::string v) { FSongName = std::move(v); }
    TCvnUltraTreeShowItemType ItemType() const { return FItemType; }
    void SetItemType(TCvnUltraTreeShowItemType v) { FItemType = v; }

    // Puts the song at (left, top) with its width left to be measured.
    void Place(int left, int top, int height);
    // Width of the flag and the name in bold, plus 8, at most the column less its gap.
    void Measure();
    // Measures the song when its width is still 0.
    void EnsureMeasured();

    void Paint() override;
    void PaintFocused() override;

private:
    const QImage& Flag() const;
    void PaintNameInRect(const QRect& rect);

    TCvnUltraTreeShowAlbum* FAlbum;
    int32_t FFileId = 0;
    int32_t FSongId = 0;
    std::string FSongName;
    TCvnUltraTreeShowItemType FItemType = TCvnUltraTreeShowItemType::uitSong;
};
