#pragma once

#include "core/UltraGraphicUtils.h"
#include "ui/widgets/BufferFont.h"
#include "ui/browser/NodeList.h"

#include <QRect>

#include <optional>
#include <string>
#include <vector>

class TCvnUltraTreeShow;

namespace ui {

// The bounds of a browser node or caption box in content coordinates.
class NodeBounds {
public:
    int Left() const { return FLeft; }
    void SetLeft(int v) { FLeft = v; }
    int Top() const { return FTop; }
    void SetTop(int v) { FTop = v; }
    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = v; }
    int Height() const { return FHeight; }
    void SetHeight(int v) { FHeight = v; }
    // (Left, Top) to (Left + Width, Top + Height) as a QRect.
    QRect BoundsRect() const { return {FLeft, FTop, FWidth, FHeight}; }

private:
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
};

} // namespace ui

// A node of the library browser: it lays itself out in the browser's content
// coordinates (the whole laid-out list; client = content - scroll offset),
// paints itself into the browser's buffer and answers hit tests. Nodes are
// plain objects owned by the browser or by their parent node.
class TCvnUltraTreeShowObject : public ui::NodeBounds {
public:
    explicit TCvnUltraTreeShowObject(TCvnUltraTreeShow* view) : FView(view) {}
    virtual ~TCvnUltraTreeShowObject() = default;
    TCvnUltraTreeShowObject(const TCvnUltraTreeShowObject&) = delete;
    TCvnUltraTreeShowObject& operator=(const TCvnUltraTreeShowObject&) = delete;

    TCvnUltraTreeShow* View() const { return FView; }

    // The area under the caption box.
    int ClientAreaLeft() const { return FClientAreaLeft; }
    int ClientAreaTop() const { return FClientAreaTop; }
    int ClientAreaWidth() const { return FClientAreaWidth; }
    int ClientAreaHeight() const { return FClientAreaHeight; }

    TColor32 BkColor() const { return FBkColor; }
    void SetBkColor(TColor32 v) { FBkColor = v; }
    TColor32 FocusBkColor() const { return FFocusBkColor; }
    void SetFocusBkColor(TColor32 v) { FFocusBkColor = v; }
    // Kept for callers; painting does not read it.
    bool Focused() const { return FFocused; }
    void SetFocused(bool v) { FFocused = v; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v) { FBorderWidth = v; }

    QRect GetBoundsRect() const { return BoundsRect(); }
    virtual void Paint() {}
    virtual void Layout() {}
    // Lays out this node and every later node of its list.
    virtual void LayoutFromHere() {}
    // Whether the node's bounds meet the view; a node whose width is still 0
    // counts as reaching the view's right edge.
    virtual bool IsVisible() const;
    // Paints the selected look.
    virtual void PaintFocused() {}
    // Appends the selectable nodes under this one (files, songs) whose rows
    // meet the view's rows; the base has none.
    virtual void AppendItemsInView(std::vector<TCvnUltraTreeShowObject*>& /*out*/) const {}

    // The node's top left in client coordinates of the browser.
    QPoint ClientPos() const;

protected:
    // Draws flag (when present) at the node's left, vertically centred, and
    // returns the node's client rectangle right of it, for the text.
    QRect PaintLeadingFlag(const QImage& flag);
    void SetClientArea(int left, int top, int width, int height);
    void GrowBy(int pixels);

private:
    TCvnUltraTreeShow* FView;
    int FClientAreaLeft = 0;
    int FClientAreaTop = 0;
    int FClientAreaWidth = 0;
    int FClientAreaHeight = 0;
    TColor32 FBkColor = 0xFFDFDFDF;
    TColor32 FFocusBkColor = 0xFFD0D0FF;
    bool FFocused = false;
    int FBorderWidth = 12;
};

// The look of a kind of caption box: fonts and colours are the same for every
// box of the kind, so each box refers to its kind's look instead of holding a
// copy (a large library has a box per file). Fields a kind does not set stay
// zero or empty.
struct TCvnUltraTreeShowTitleLook {
    int FontSize = 0;
    TColor32 FontColor = 0;
    std::string FontName;
    TColor32 FocusFontColor = 0;
    TColor32 BkColor = 0;
    TColor32 FocusBkColor = 0;
};

// The caption box of a node, in the look of its kind.
class TCvnUltraTreeShowTitle : public ui::NodeBounds {
public:
    virtual ~TCvnUltraTreeShowTitle() = default;
    TCvnUltraTreeShowTitle(const TCvnUltraTreeShowTitle&) = delete;
    TCvnUltraTreeShowTitle& operator=(const TCvnUltraTreeShowTitle&) = delete;

    // The stored text, which may be an untitled mark.
    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string caption);
    // The text shown: an untitled mark becomes its display text.
    std::string DisplayCaption() const;
    // The caption's place in the one sort order of names.
    const std::string& SortKey() const;

    int FontSize() const { return FLook->FontSize; }
    TColor32 FontColor() const { return FLook->FontColor; }
    const std::string& FontName() const { return FLook->FontName; }
    TColor32 FocusFontColor() const { return FLook->FocusFontColor; }
    TColor32 BkColor() const { return FLook->BkColor; }
    TColor32 FocusBkColor() const { return FLook->FocusBkColor; }
    int TextLeft() const { return FTextLeft; }
    void SetTextLeft(int v) { FTextLeft = v; }
    int TextTop() const { return FTextTop; }
    void SetTextTop(int v) { FTextTop = v; }

    // The buffer font for this box: its name, size and colour in the given style.
    ui::BufferFont Font(ui::FontStyles style = {}) const;

protected:
    // Room kept clear between a caption and the action button at the box's right.
    static constexpr int CaptionButtonGap = 8;

    // look outlives the box: each kind keeps its look for the program's life.
    explicit TCvnUltraTreeShowTitle(const TCvnUltraTreeShowTitleLook& look) : FLook(&look) {}
    // The folder and artist boxes: a 50-pixel box with the name in 14 points.
    static const TCvnUltraTreeShowTitleLook& HeadingLook();
    void SetHeadingSize();
    // The look of the folder and artist boxes: the box filled in its pressed or
    // plain colour, the caption in bold at (TextLeft, TextTop), and under it
    // the info line in the plain style at infoFontSize. The caption is clipped
    // and the info line cut with "…" at captionEnd (box coordinates), so that
    // neither runs under a button at the box's right. Returns the box in
    // client coordinates.
    QRect PaintCaptionAndInfo(TCvnUltraTreeShow& view, bool pressed, const std::string& info,
                              int infoFontSize, int captionEnd) const;

private:
    std::string FCaption;
    mutable std::optional<std::string> FSortKey;
    const TCvnUltraTreeShowTitleLook* FLook;
    int FTextLeft = 0;
    int FTextTop = 0;
};

namespace ui {

// The nearest integer, halves to the even neighbour: how the layout's sums round.
int RoundHalfEven(double value);

// Pixel height of a line of text in points: round(points / 0.72).
int LineHeightOfPoints(int points);

// r with its right and bottom as edges (left + width, top + height).
TUltraRect ToUltraRect(const QRect& r);
// Whether two rectangles meet; rectangles that only touch meet too.
bool RectsMeet(const TUltraRect& a, const TUltraRect& b);

// Appends the nodes (laid out top to bottom, as NodesInRows wants them) whose
// bounds meet band (content coordinates; edges that touch count), measuring
// each first; with visibleOnly, only those that show in the view.
template <class Node>
void AppendNodesMeeting(const std::vector<Node*>& nodes, const TUltraRect& band, bool visibleOnly,
                        std::vector<Node*>& out) {
    const auto [first, last] = NodesInRows(nodes, band.Top - 1, band.Bottom + 1);
    for (std::size_t i = first; i < last; ++i) {
        Node* node = nodes[i];
        node->EnsureMeasured();
        if ((!visibleOnly || node->IsVisible()) && RectsMeet(band, ToUltraRect(node->BoundsRect())))
            out.push_back(node);
    }
}

} // namespace ui
