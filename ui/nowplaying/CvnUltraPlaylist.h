#pragma once

#include "core/CvnMainSetting.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"
#include "ui/nowplaying/CvnUltraPlaylistItemProperty.h"
#include "ui/widgets/CvnUltraTreeShowControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCvnUltraPlaylist;

using TCvnUltraPlaylistOverItemEvent =
    std::function<void(TCvnUltraPlaylist* sender, TCvnUltraPlaylistItem* item)>;
using TCvnUltraPlaylistBeforeMovedEvent =
    std::function<void(TCvnUltraPlaylist* sender, int currentIndex, int newIndex)>;
// The caption events are raised with the entry as sender.
using TCvnUltraPlaylistGetSongNameEvent =
    std::function<std::string(const TCvnUltraPlaylistItem* sender, int32_t songId)>;
using TCvnUltraPlaylistGetFileNameEvent =
    std::function<std::string(const TCvnUltraPlaylistItem* sender, int32_t fileId)>;
using TCvnUltraPlaylistGetFileSongIdEvent =
    std::function<int32_t(const TCvnUltraPlaylistItem* sender, int32_t fileId)>;

// The Now Playing control: one entry per song, as a one-column text list
// (number, caption and length) or as a grid of small numbered buttons. It
// highlights the entry under the pointer and the one being played, scrolls by
// rows and lets the user drag an entry to another place. After adding or
// deleting entries the owner runs Resize and repaints. User-interface thread only.
class TCvnUltraPlaylist : public TCvnUltraTreeShowControl {
public:
    using TNotifyEvent = std::function<void(TCvnUltraPlaylist* sender)>;

    // FindDropTarget's answer when a drop moves nothing.
    static constexpr int NoDropTarget = -1;

    explicit TCvnUltraPlaylist(QWidget* parent = nullptr);
    ~TCvnUltraPlaylist() override;

    // Folder of the grid pictures, ending with "/".
    const std::string& ImagePath() const { return FImagePath; }
    void SetImagePath(const std::string& value) { FImagePath = value; }
    // Loads "PlaylistItemBtn.bmp" and "PlaylistItemBtnActive.bmp" from
    // ImagePath; a picture that is absent keeps what was loaded before.
    void LoadItemImages();

    // A new entry at the end, numbered Count + 1. The caller fills it and runs RefreshCaption.
    TCvnUltraPlaylistItem* AddItem();
    // The entry at index, none out of range.
    TCvnUltraPlaylistItem* GetItem(int index) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    // Removes the entry at index (nothing out of range) and renumbers the later
    // ones. Like a move, it leaves PlayIndex to the owner.
    void DeleteItem(int index);
    void Clear();
    // Raised for each entry about to be freed by DeleteItem or Clear, so that
    // holders of an entry can let go of it.
    std::function<void(TCvnUltraPlaylist* sender, TCvnUltraPlaylistItem* item)> OnRemovingItem;

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    int AllRowCount() const { return FAllRowCount; }
    int TopRow() const { return FTopRow; }
    // Scrolls to row value, kept within the rows that exist.
    void SetTopRow(int value);
    void PageUp();
    void PageDown();

    TColor32 BkColor() const { return FBkColor; }
    void SetBkColor(TColor32 value) { FBkColor = value; }
    TCvnUltraPlaylistItemProperty& ItemProperty() { return FItemProperty; }
    const TCvnUltraPlaylistItemProperty& ItemProperty() const { return FItemProperty; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value) { FBorderWidth = value; }

    TCvnUltraPlaylistItem* HotItem() const { return FHotItem; }
    TCvnUltraPlaylistItem* DownItem() const { return FDownItem; }
    TCvnUltraPlaylistItem* SelectedItem() const { return FSelectedItem; }
    void SetSelectedItem(TCvnUltraPlaylistItem* item) { FSelectedItem = item; }

    // The entry being played, -1 for none. Setting it scrolls it into view.
    int PlayIndex() const { return FPlayIndex; }
    void SetPlayIndex(int value);

    TCvnUltraPlaylistShowMode ShowMode() const { return FShowMode; }
    void SetShowMode(TCvnUltraPlaylistShowMode value);
    // How captions are made; the owner refreshes them after a change.
    TCvnSongDisplayType SongDisplayType() const { return FSongDisplayType; }
    void SetSongDisplayType(TCvnSongDisplayType value) { FSongDisplayType = value; }

    int ClientAreaLeft() const { return FClientArea.left(); }
    int ClientAreaTop() const { return FClientArea.top(); }
    int ClientAreaWidth() const { return FClientArea.width(); }
    int ClientAreaHeight() const { return FClientArea.height(); }

    // Centred on the background when not null; the owner loads it.
    QImage& BackgroundImage() { return FBackgroundImage; }

    // The first shown entry whose bounds hold p.
    TCvnUltraPlaylistItem* ItemAtPoint(const QPoint& p) const;
    // The position before which an entry dropped with its centre at p goes:
    // an entry's index, Count past the last entry, NoDropTarget for none.
    int FindDropTarget(QPoint p) const;

    // The resize handling: client area, the mode's entry defaults and the
    // layout. Runs on every resize; the owner runs it after list changes.
    void Resize() override;

    TCvnUltraPlaylistOverItemEvent OnOverItem;
    // After a wheel step.
    TNotifyEvent OnChanged;
    // Before a drag reorder; the receiver moves its own list the same way.
    TCvnUltraPlaylistBeforeMovedEvent OnBeforeMoved;
    TCvnUltraPlaylistGetSongNameEvent OnGetSongName;
    TCvnUltraPlaylistGetFileNameEvent OnGetFileName;
    TCvnUltraPlaylistGetFileSongIdEvent OnGetFileSongId;

protected:
    void PaintBuffer() override;
    void MouseDown(Qt::MouseButton button, const QPoint& p) override;
    void MouseMove(const QPoint& p) override;
    void MouseUp(Qt::MouseButton button, const QPoint& p) override;
    void MouseLeave() override;
    void wheelEvent(QWheelEvent* event) override;

    // Moves DownItem before the entry at target (Count: to the end), after
    // telling OnBeforeMoved; nothing for NoDropTarget.
    void MoveDownItemBefore(int target);

private:
    bool IsGrid() const { return FShowMode == TCvnUltraPlaylistShowMode::plsmButtonList; }
    void LayoutTextList();
    void LayoutButtonGrid();
    // TopRow back within the rows that exist after the list or the area changed.
    void ClampTopRow();
    void ShiftIds(int fromIndex);
    void Renumber();
    void ForgetItem(const TCvnUltraPlaylistItem* item);

    bool IsDrop(const QPoint& p) const;
    void DropDownItem(const QPoint& p);

    const QRect* DropNeighbour(int i) const;

    std::string FImagePath;
    std::vector<std::unique_ptr<TCvnUltraPlaylistItem>> FItems;
    int FColCount = 0;
    int FRowCount = 0;
    int FAllRowCount = 0;
    int FTopRow = 0;
    TColor32 FBkColor = 0xFFEFEBEF;
    TCvnUltraPlaylistItemProperty FItemProperty;
    int FBorderWidth = 2;
    TCvnUltraPlaylistItem* FHotItem = nullptr;
    TCvnUltraPlaylistItem* FDownItem = nullptr;
    TCvnUltraPlaylistItem* FSelectedItem = nullptr;
    int FPlayIndex = -1;
    TCvnUltraPlaylistShowMode FShowMode = TCvnUltraPlaylistShowMode::plsmTextList;
    TCvnSongDisplayType FSongDisplayType = TCvnSongDisplayType::sdtAutoDetect;
    QRect FClientArea;
    QImage FBackgroundImage;

    // Pointer state: pressed button, press point, the pointer during a drag
    // and the press point's offset from the dragged entry's top-left.
    bool FPressed = false;
    Qt::MouseButton FPressedButton = Qt::NoButton;
    QPoint FPressPoint;
    QPoint FDragPoint;
    QPoint FGrabOffset;
    int FWheelDelta = 0;
};
