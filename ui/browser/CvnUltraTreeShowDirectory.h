#pragma once

#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowObject.h"
#include "ui/browser/NodeList.h"

#include <QDateTime>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Outside programs a folder is shared with.
enum class TCvnShareDirType : uint8_t { sdtKazaa };

// A set of TCvnShareDirType.
class TCvnShareDirTypes {
public:
    TCvnShareDirTypes() = default;
    TCvnShareDirTypes(std::initializer_list<TCvnShareDirType> types) {
        for (TCvnShareDirType type : types)
            Include(type);
    }
    bool Contains(TCvnShareDirType type) const { return (FBits & Bit(type)) != 0; }
    void Include(TCvnShareDirType type) { FBits |= Bit(type); }
    void Exclude(TCvnShareDirType type) { FBits &= static_cast<uint8_t>(~Bit(type)); }
    bool Empty() const { return FBits == 0; }

private:
    static uint8_t Bit(TCvnShareDirType type) {
        return static_cast<uint8_t>(1u << static_cast<unsigned>(type));
    }
    uint8_t FBits = 0;
};

class TCvnUltraTreeShowDirectory;

// The caption box of a folder: its name, a line with the file count and the
// creation date, the action button at the right and the share mark at the left.
class TCvnUltraTreeShowDirectoryTitle : public TCvnUltraTreeShowTitle {
public:
    explicit TCvnUltraTreeShowDirectoryTitle(TCvnUltraTreeShowDirectory* directory);

    TCvnUltraTreeShowDirectory* Directory() const { return FDirectory; }
    // The action button's place inside the box.
    int ActBtnLeft() const { return FActBtnLeft; }
    int ActBtnTop() const { return FActBtnTop; }
    int InfoFontSize() const { return FInfoFontSize; }
    void SetInfoFontSize(int v) { FInfoFontSize = v; }
    // The share mark's place inside the box; empty until a shared folder is measured.
    QRect ShareIconRect() const { return FShareIconRect; }

    // Places the action button and the text by the images present and the share state.
    void Measure();
    void Paint();
    // The second line: "File Count: %d", with the creation date when there is one.
    std::string InfoText() const;

private:
    TCvnUltraTreeShowDirectory* FDirectory;
    int FActBtnLeft = 0;
    int FActBtnTop = 0;
    int FInfoFontSize = 8;
    QRect FShareIconRect;
    QSize FShareIconSize{32, 32};
};

// A folder node: its caption box, then its files in ColumnCount columns. It
// owns its file nodes. Nodes are made by the browser (InsertDirAfter/Before).
class TCvnUltraTreeShowDirectory : public TCvnUltraTreeShowObject,
                                   public ui::ListLinks<TCvnUltraTreeShowDirectory> {
public:
    // The creation time of a folder never dated; no date is shown for it.
    static const QDateTime& NoCreateTime();

    TCvnUltraTreeShowDirectory(TCvnUltraTreeShow* view, const std::string& caption);
    ~TCvnUltraTreeShowDirectory() override;

    int32_t DirId() const { return FDirId; }
    void SetDirId(int32_t v) { FDirId = v; }
    TCvnUltraTreeShowDirectoryTitle& Title() { return *FTitle; }
    const TCvnUltraTreeShowDirectoryTitle& Title() const { return *FTitle; }

    TCvnUltraTreeShowFile* TopFile() const { return FFiles.Head(); }
    TCvnUltraTreeShowFile* LastFileNode() const { return FFiles.Tail(); }
    TCvnUltraTreeShowFile* BottomFile() const { return FFiles.Tail(); }
    // The files in order.
    const std::vector<TCvnUltraTreeShowFile*>& Files() const { return FFiles.InOrder(); }

    int ColumnCount() const { return FColumnCount; }
    // Also computes ColumnWidth from the node's width; a count below 1 counts as 1.
    void SetColumnCount(int count);
    int ColumnWidth() const { return FColumnWidth; }
    // The number the caption box shows (the songs manager sets it).
    int FileCount() const { return FFileCount; }
    void SetFileCount(int v) { FFileCount = v; }
    const QDateTime& DirCreateTime() const { return FDirCreateTime; }
    void SetDirCreateTime(const QDateTime& v) { FDirCreateTime = v; }
    const TCvnShareDirTypes& ShareTypes() const { return FShareTypes; }
    void SetShareTypes(const TCvnShareDirTypes& v) { FShareTypes = v; }
    bool IsShared() const { return !FShareTypes.Empty(); }
    // Space below each row of files.
    int LineSpace() const { return FLineSpace; }
    void SetLineSpace(int v) { FLineSpace = v; }

    // New file nodes, linked after or before anchor; without an anchor the new
    // node becomes the first file.
    TCvnUltraTreeShowFile* AddFileAfter(TCvnUltraTreeShowFile* anchor, const std::string& caption);
    TCvnUltraTreeShowFile* AddFileBefore(TCvnUltraTreeShowFile* anchor, const std::string& caption);
    // A new file node at its place in caption order (the names' sort order):
    // before the first file whose caption sorts after it, so after equal ones.
    TCvnUltraTreeShowFile* AddFileSorted(const std::string& caption);
    // Unlinks file, takes it out of the browser's selection and frees it.
    void DeleteFile(TCvnUltraTreeShowFile* file);
    // Frees every file node, each leaving the browser's selection first.
    void ClearFiles();

    // The folder's hit test at a content point: its action button or caption
    // box (which set the browser's Area and give no file), else the visible
    // file there, none when there is none.
    TCvnUltraTreeShowFile* FileAtPoint(const QPoint& p);
    // Appends the visible files whose bounds meet band (content coordinates;
    // edges that touch count), measuring them first.
    void FilesMeeting(const TUltraRect& band, std::vector<TCvnUltraTreeShowFile*>& out);

    void Layout() override;
    void LayoutFromHere() override;
    void Paint() override;
    void PaintBackground();
    void AppendItemsInView(std::vector<TCvnUltraTreeShowObject*>& out) const override;

private:
    TCvnUltraTreeShowFile* NewFile(const std::string& caption);

    int32_t FDirId = 0;
    std::unique_ptr<TCvnUltraTreeShowDirectoryTitle> FTitle;
    ui::NodeList<TCvnUltraTreeShowFile> FFiles;
    int FColumnCount = 2;
    int FColumnWidth = 0;
    int FFileCount = 0;
    QDateTime FDirCreateTime = NoCreateTime();
    TCvnShareDirTypes FShareTypes;
    int FLineSpace = 4;
};
