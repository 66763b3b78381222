#pragma once

#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/widgets/CvnUltraTreeShowControl.h"
#include "ui/browser/CvnUltraTreeShowDragSource.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowResource.h"
#include "ui/browser/CvnUltraTreeShowSelItems.h"
#include "ui/browser/NodeList.h"

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

class QScrollBar;

// The part of the browser that the last press hit.
enum class TCvnUltraTreeShowArea {
    mlaWorkArea,
    mlaDir,
    mlaDirTitle,
    mlaDirActBtn,
    mlaFile,
    mlaArtist,
    mlaArtistTitle,
    mlaAlbum,
    mlaAlbumTitle,
    mlaAbmActBtn,
    mlaAlbumCover,
    mlaSong,
    mlaNone
};

class TCvnUltraTreeShow;
using TCvnNodeSelEvent = std::function<void(TCvnUltraTreeShow* sender, TCvnUltraTreeShowObject* selected)>;
using TCvnSongSelEvent = std::function<void(TCvnUltraTreeShow* sender, TCvnUltraTreeShowSong* selSong)>;

// The library browser: the library as a list of folder nodes with their files
// (folder mode) or of artist nodes with their albums (artist mode), laid out
// one below the other, scrolled by a vertical bar and painted into the
// control's buffer. The songs manager builds and edits the node lists, then
// runs Resize() (which lays everything out) and repaints; layout happens
// nowhere else. The browser owns every node; removing one leaves no reference
// to it behind. User-interface thread only.
class TCvnUltraTreeShow : public TCvnUltraTreeShowControl {
public:
    using TNotifyEvent = std::function<void(TCvnUltraTreeShow* sender)>;

    // Width of the vertical scroll bar at the right edge.
    static constexpr int ScrollBarWidth = 17;
    // Background of the parts of the view that no node covers.
    static constexpr TColor32 EmptyColor = 0xFFBFBFBF;
    // Pixels one wheel step scrolls.
    static constexpr int WheelStep = 64;
    // The rubber band: filled in this colour at alpha 100, outlined in white at alpha 200.
    static constexpr TColor32 BandColor = 0xFFBFBFBF;
    // A pressed file is dragged once the pointer moves more than this from the press.
    static constexpr int DragThreshold = 5;

    explicit TCvnUltraTreeShow(QWidget* parent = nullptr);
    ~TCvnUltraTreeShow() override;

    const std::string& WorkPath() const { return FRes.WorkPath(); }
    void SetWorkPath(const std::string& path) { FRes.SetWorkPath(path); }
    // The image folder; setting it loads every browser image.
    const std::string& ImageWorkPath() const { return FRes.ImageWorkPath(); }
    void SetImageWorkPath(const std::string& path) {
        FRes.SetImageWorkPath(path);
        ++FImagesLoaded;
    }
    const TCvnUltraTreeShowResource& Res() const { return FRes; }

    TCvnUltraTreeShowMode ShowMode() const { return FShowMode; }
    // Also tells the image set; does not lay out.
    void SetShowMode(TCvnUltraTreeShowMode mode);

    // Scroll offsets: client = content - (VisiblePosX, VisiblePosY).
    int VisiblePosX() const { return FVisiblePosX; }
    void SetVisiblePosX(int v) { FVisiblePosX = v; }
    int VisiblePosY() const { return FVisiblePosY; }
    // Keeps the offset inside [0, max(0, TotalHeight - Height)] and moves the bar to it.
    void SetVisiblePosY(int v);
    int TotalHeight() const { return FTotalHeight; }
    int CacheUnitHeight() const { return FCacheUnitHeight; }
    bool AntiShowed() const { return FAntiShowed; }
    void SetAntiShowed(bool v) { FAntiShowed = v; }
    // When false the buffer keeps its last picture.
    bool Showing() const { return FShowing; }
    void SetShowing(bool v) { FShowing = v; }
    bool UseDragMode() const { return FUseDragMode; }
    void SetUseDragMode(bool v) { FUseDragMode = v; }

    // The node area: the control less the scroll bar, set by each resize.
    int ClientAreaLeft() const { return FClientAreaLeft; }
    int ClientAreaTop() const { return FClientAreaTop; }
    int ClientAreaWidth() const { return FClientAreaWidth; }
    int ClientAreaHeight() const { return FClientAreaHeight; }
    int TrueShowPosX() const { return FVisiblePosX + FClientAreaLeft; }
    int TrueShowPosY() const { return FVisiblePosY + FClientAreaTop; }

    TCvnUltraTreeShowArea Area() const { return FArea; }
    void SetArea(TCvnUltraTreeShowArea area) { FArea = area; }

    // Folder list.
    TCvnUltraTreeShowDirectory* TopDir() const { return FDirs.Head(); }
    // The first folder that shows in the view, none when none does.
    TCvnUltraTreeShowDirectory* TopShowDir() const;
    TCvnUltraTreeShowDirectory* InsertDirAfter(TCvnUltraTreeShowDirectory* anchor,
                                               const std::string& caption);
    TCvnUltraTreeShowDirectory* InsertDirBefore(TCvnUltraTreeShowDirectory* anchor,
                                                const std::string& caption);
    void LinkDirAfter(TCvnUltraTreeShowDirectory* anchor, TCvnUltraTreeShowDirectory* node);
    void LinkDirBefore(TCvnUltraTreeShowDirectory* anchor, TCvnUltraTreeShowDirectory* node);
    // Takes node out of the list; it stays alive (owned by the browser) for relinking.
    void UnlinkDir(TCvnUltraTreeShowDirectory* node);
    // Frees the folder's files and the folder.
    void DeleteDir(TCvnUltraTreeShowDirectory* node);

    // Artist list. New artists get their ArtistId and ArtistName from the caller.
    TCvnUltraTreeShowArtist* TopArtist() const { return FArtists.Head(); }
    // The first artist that shows in the view, none when none does.
    TCvnUltraTreeShowArtist* TopShowArtist() const;
    TCvnUltraTreeShowArtist* InsertArtistAfter(TCvnUltraTreeShowArtist* anchor);
    TCvnUltraTreeShowArtist* InsertArtistBefore(TCvnUltraTreeShowArtist* anchor);
    void LinkArtistAfter(TCvnUltraTreeShowArtist* anchor, TCvnUltraTreeShowArtist* node);
    void LinkArtistBefore(TCvnUltraTreeShowArtist* anchor, TCvnUltraTreeShowArtist* node);
    // Takes node out of the list; it stays alive (owned by the browser) for relinking.
    void UnlinkArtist(TCvnUltraTreeShowArtist* node);
    // Frees the artist's albums with their songs, and the artist.
    void DeleteArtist(TCvnUltraTreeShowArtist* node);

    // Frees every node of the current mode's list and scrolls to the top; the
    // other mode's list stays.
    void ClearNodes();
    // Keeping a view's nodes while another view is shown: KeepNodes takes the
    // current mode's list out of the browser whole (a list kept before in that
    // mode is freed) and leaves the browser as ClearNodes does, no node
    // selected and no album chosen. RestoreKeptNodes puts the current mode's
    // kept list back in place of an empty one and sets the browser up as
    // Resize does, laying the list out again only when the browser's size or
    // images changed since it was laid out; false when there is none.
    void KeepNodes();
    bool RestoreKeptNodes();
    // Takes a folder list built outside the browser (its nodes made for this
    // browser) as the kept folder list, laid out at the browser's size; the
    // list given is left empty.
    void KeepDirsBuiltAside(ui::NodeList<TCvnUltraTreeShowDirectory>& dirs);
    // The first node of the kept lists; none when none is kept.
    TCvnUltraTreeShowDirectory* KeptTopDir() const { return FKeptDirs.Head(); }
    TCvnUltraTreeShowArtist* KeptTopArtist() const { return FKeptArtists.Head(); }
    // Frees the list kept in mode.
    void DropKeptNodes(TCvnUltraTreeShowMode mode);
    // An artist of the current list has an album chosen (its SelAlbum).
    void NoteAlbumChosen(TCvnUltraTreeShowArtist* artist) { FArtistsWithAlbumChosen.insert(artist); }

    // Hit tests at a content point. FileAtPoint sets Area and SelDir;
    // SongAtPoint sets Area, SelArtist (when an artist is hit) and its SelAlbum.
    TCvnUltraTreeShowFile* FileAtPoint(const QPoint& p);
    TCvnUltraTreeShowDirectory* DirAtPoint(const QPoint& p) const;
    TCvnUltraTreeShowSong* SongAtPoint(const QPoint& p);
    TCvnUltraTreeShowArtist* ArtistAtPoint(const QPoint& p) const;

    // Where the last press, release or double click happened, in client
    // coordinates: handlers hit-test there rather than where the cursor is now.
    QPoint LastPointerPoint() const { return FLastPointerPoint; }
    // The same in content coordinates (scroll offsets added).
    QPoint LastPointerContentPoint() const { return FLastPointerPoint + QPoint(FVisiblePosX, FVisiblePosY); }

    // The rubber band while a left drag from empty space runs, in client coordinates.
    bool BandActive() const { return FBandActive; }
    // The drag of file nodes while one runs, none otherwise.
    const TCvnUltraTreeShowDragSource* DragObject() const { return FDragObject.get(); }

    // Pressed nodes and the selection.
    TCvnUltraTreeShowDirectory* SelDir() const { return FSelDir; }
    void SetSelDir(TCvnUltraTreeShowDirectory* node) { FSelDir = node; }
    TCvnUltraTreeShowFile* SelFile() const { return FSelFile; }
    // Also puts the node into the file selection when it is not there yet, then fires OnAfterSel.
    void SetSelFile(TCvnUltraTreeShowFile* node);
    const TCvnUltraTreeShowSelItems& FileSelection() const { return FFileSel; }
    TCvnUltraTreeShowArtist* SelArtist() const { return FSelArtist; }
    void SetSelArtist(TCvnUltraTreeShowArtist* node) { FSelArtist = node; }
    // The SelAlbum of SelArtist; none without SelArtist.
    TCvnUltraTreeShowAlbum* SelAlbum() const {
        return FSelArtist != nullptr ? FSelArtist->SelAlbum() : nullptr;
    }
    TCvnUltraTreeShowSong* SelSong() const { return FSelSong; }
    // Also puts the node into the song selection when it is not there yet,
    // then fires OnAfterSel and OnSongSel.
    void SetSelSong(TCvnUltraTreeShowSong* node);
    const TCvnUltraTreeShowSelItems& SongSelection() const { return FSongSel; }
    // The current mode's selection, for the multi-item actions.
    int SelCount() const;
    TCvnUltraTreeShowObject* SelItem(int index) const;
    int SelIndexOf(const TCvnUltraTreeShowObject* node) const;
    void SelDelete(int index);
    // Empties the current mode's selection and its pressed nodes; no repaint, no event.
    void ClearSelection();
    // A node about to be freed leaves every reference the browser holds to it.
    void ForgetFile(const TCvnUltraTreeShowFile* node);
    void ForgetSong(const TCvnUltraTreeShowSong* node);
    // Chooses the default pictures of albums without a cover; seeded for repeatable views.
    std::mt19937& CoverRandom() { return FCoverRandom; }

    // Lays out every node of the current mode, keeping the scroll ratio.
    void Layout();
    // The resize handling: places the bar, sets the node area, lays out and
    // sets the bar's range. The songs manager runs it after every list edit.
    void Resize() override;
    int GetSmallChange() const;
    int GetLargeChange() const;
    // The scroll bar (the standard one; the skinned bar is never chosen).
    const QScrollBar& ScrollBar() const { return *FScrollBar; }

    TCvnNodeSelEvent OnNodeSelected;
    TCvnSongSelEvent OnSongSel;
    TNotifyEvent OnDirActBtnClick;
    TNotifyEvent OnAbmActBtnClick;
    TNotifyEvent OnRightClick;
    TNotifyEvent OnSelChange;
    TNotifyEvent OnBeforeSel;
    TNotifyEvent OnAfterSel;
    TNotifyEvent OnDirTitleRightClick;
    TNotifyEvent OnArtistTitleRightClick;
    TNotifyEvent OnAlbumCoverRightClick;
    TNotifyEvent OnAlbumTitleRightClick;
    TNotifyEvent OnDblClick;

protected:
    void PaintBuffer() override;
    void wheelEvent(QWheelEvent* event) override;
    void MouseDown(Qt::MouseButton button, const QPoint& p) override;
    void MouseMove(const QPoint& p) override;
    void MouseUp(Qt::MouseButton button, const QPoint& p) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Qt reports the second click of a double click as this event, with no
    // press of its own: it fires OnDblClick and leaves the selection alone.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ScrollBarChanged(int position);
    void SetScrollPosition(int position);
    void UpdateScrollBar();
    int MaxVisiblePosY() const;
    void PaintNodes();
    void PaintSelection();
    // The top-level nodes of the current mode that meet the view's rows.
    std::vector<TCvnUltraTreeShowObject*> VisibleTopNodes() const;
    // What a layout depends on besides the nodes: the node area and the images.
    struct LayoutBasis {
        int Width = -1;
        int Height = -1;
        int ImagesLoaded = 0;
        bool operator==(const LayoutBasis&) const = default;
    };
    // A kept list's layout: the basis it was laid out on and its height.
    struct KeptLayout {
        LayoutBasis Basis;
        int TotalHeight = 0;
    };
    LayoutBasis CurrentLayoutBasis() const { return {FClientAreaWidth, FClientAreaHeight, FImagesLoaded}; }
    // Places the scroll bar and sets the node area by the browser's size.
    void PlaceScrollBar();
    KeptLayout& KeptLayoutOf(TCvnUltraTreeShowMode mode) {
        return mode == TCvnUltraTreeShowMode::usmFolder ? FKeptDirsLayout : FKeptArtistsLayout;
    }
    TCvnUltraTreeShowDirectory* NewDir(const std::string& caption);
    TCvnUltraTreeShowArtist* NewArtist();
    void ForgetDir(const TCvnUltraTreeShowDirectory* node);
    // Frees the artist's albums and forgets it; the caller frees it.
    void ReleaseArtist(TCvnUltraTreeShowArtist* node);
    void FreeDirs(ui::NodeList<TCvnUltraTreeShowDirectory>& dirs);
    void FreeArtists(ui::NodeList<TCvnUltraTreeShowArtist>& artists);
    void ScrollToEmptyTop();
    TCvnUltraTreeShowSelItems& CurrentSelection();
    const TCvnUltraTreeShowSelItems& CurrentSelection() const;
    bool FolderMode() const { return FShowMode == TCvnUltraTreeShowMode::usmFolder; }

    // Pointer handling.
    void PressSelectFolder(const QPoint& content, Qt::KeyboardModifiers modifiers);
    void PressSelectArtist(const QPoint& content, Qt::KeyboardModifiers modifiers);
    // The press rules for a hit node of the current mode's set.
    void PressSelect(TCvnUltraTreeShowSelItems& set, int32_t id, TCvnUltraTreeShowObject* node,
                     Qt::KeyboardModifiers modifiers);
    void DragMoveFolder(const QPoint& p);
    void DragMoveArtist(const QPoint& p);
    // The band reaches p; the selection follows it.
    void MoveBand(const QPoint& p);
    void SelectFilesInRect();
    void SelectSongsInRect();
    // The band in content coordinates, normalized.
    TUltraRect ContentBand() const;
    void PaintRubberBand();
    // The band is switched off and emptied.
    void EndBand();
    void ReleaseFolder(Qt::MouseButton button);
    void ReleaseArtist(Qt::MouseButton button);
    void StartDrag();
    void EndDrag();
    void Fire(const TNotifyEvent& event) {
        if (event)
            event(this);
    }

    TCvnUltraTreeShowResource FRes;
    TCvnUltraTreeShowMode FShowMode = TCvnUltraTreeShowMode::usmFolder;
    ui::NodeList<TCvnUltraTreeShowDirectory> FDirs;
    ui::NodeList<TCvnUltraTreeShowArtist> FArtists;
    ui::NodeList<TCvnUltraTreeShowDirectory> FKeptDirs;
    ui::NodeList<TCvnUltraTreeShowArtist> FKeptArtists;
    KeptLayout FKeptDirsLayout;
    KeptLayout FKeptArtistsLayout;
    // The artists of the current list whose SelAlbum may be set: setting
    // a list aside clears those, never every artist of a large library.
    std::unordered_set<TCvnUltraTreeShowArtist*> FArtistsWithAlbumChosen;
    // The basis of the current list's last layout.
    LayoutBasis FLaidOutOn;
    // Counts the loads of the browser's images, which size parts of the nodes.
    int FImagesLoaded = 0;

    int FVisiblePosX = 0;
    int FVisiblePosY = 0;
    int FTotalHeight = 0;
    int FCacheUnitHeight = 2048;
    bool FAntiShowed = false;
    bool FShowing = true;
    bool FUseDragMode = true;
    int FClientAreaLeft = 0;
    int FClientAreaTop = 0;
    int FClientAreaWidth = 0;
    int FClientAreaHeight = 0;
    TCvnUltraTreeShowArea FArea = TCvnUltraTreeShowArea::mlaNone;

    TCvnUltraTreeShowDirectory* FSelDir = nullptr;
    TCvnUltraTreeShowFile* FSelFile = nullptr;
    TCvnUltraTreeShowSelItems FFileSel;
    TCvnUltraTreeShowArtist* FSelArtist = nullptr;
    TCvnUltraTreeShowSong* FSelSong = nullptr;
    TCvnUltraTreeShowSelItems FSongSel;
    std::mt19937 FCoverRandom{std::random_device{}()};

    // Press state: a press was accepted and not yet released.
    bool FPressed = false;
    Qt::MouseButton FPressButton = Qt::NoButton;
    QPoint FPressPoint;
    QPoint FLastPointerPoint;
    // Modifier keys of the pointer event being handled.
    Qt::KeyboardModifiers FModifiers;
    bool FBandActive = false;
    QPoint FBandEnd;
    std::unique_ptr<TCvnUltraTreeShowDragSource> FDragObject;

    QScrollBar* FScrollBar;
    bool FResizeLock = false;
    bool FPainting = false;
    // Wheel turns add up until they make whole steps (120 units each).
    int FWheelDelta = 0;
};
