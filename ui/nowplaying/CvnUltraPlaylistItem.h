#pragma once

#include "ui/Buffer32.h"

#include <QRect>

#include <cstdint>
#include <string>

class TCvnUltraPlaylist;
class TCvnUltraPlaylistItemPropertyValues;

// One entry of the Now Playing control. It holds library ids only; its caption
// comes from the control's events. Owned by the control, which keeps Id equal
// to the entry's position + 1 and sets the bounds by its layout.
class TCvnUltraPlaylistItem {
public:
    explicit TCvnUltraPlaylistItem(TCvnUltraPlaylist& owner) : FOwner(owner) {}

    int Id() const { return FId; }
    void SetId(int value) { FId = value; }
    int32_t FileId() const { return FFileId; }
    void SetFileId(int32_t value) { FFileId = value; }
    // 0 or less: the song is not identified.
    int32_t SongId() const { return FSongId; }
    void SetSongId(int32_t value) { FSongId = value; }
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& value) { FFileName = value; }
    // Milliseconds, shown at the right of a text entry.
    int32_t SongLength() const { return FSongLength; }
    void SetSongLength(int32_t value) { FSongLength = value; }
    const std::string& Caption() const { return FCaption; }

    // The caption by the control's song display type and events, empty
    // without a file.
    std::string ComposeCaption() const;
    void RefreshCaption() { FCaption = ComposeCaption(); }

    // Client coordinates; all zero means the entry is not shown.
    const QRect& BoundsRect() const { return FBounds; }
    void SetBounds(const QRect& bounds) { FBounds = bounds; }
    bool IsHidden() const { return FBounds == QRect(0, 0, 0, 0); }
    bool HasSize() const { return FBounds.width() != 0 || FBounds.height() != 0; }

    // The entry in its place, as a text row or a grid button by the control's mode.
    void PaintEntry(ui::Buffer32& buffer) const;
    // The entry as the floating image of a drag, with its top-left at topLeft.
    void PaintDragImage(ui::Buffer32& buffer, const QPoint& topLeft) const;

private:
    // The look of the entry's state: hot, played or normal.
    const TCvnUltraPlaylistItemPropertyValues& Look() const;
    // Hot and played entries take the active grid picture.
    bool IsActive() const;
    const QImage& GridImage() const;

    void PaintTextEntry(ui::Buffer32& buffer, const QRect& bounds,
                        const TCvnUltraPlaylistItemPropertyValues& look, bool dragged) const;
    void PaintGridEntry(ui::Buffer32& buffer, const QRect& bounds, bool dragged) const;
    void PaintGridLabel(ui::Buffer32& buffer, const QRect& bounds) const;

    TCvnUltraPlaylist& FOwner;
    int FId = 0;
    int32_t FFileId = 0;
    int32_t FSongId = 0;
    std::string FFileName;
    int32_t FSongLength = 0;
    std::string FCaption;
    QRect FBounds{0, 0, 0, 0};
};
