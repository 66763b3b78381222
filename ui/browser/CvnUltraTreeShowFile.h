#pragma once

#include "ui/CvnUltraTreeShowObject.h"
#include "ui/CvnUltraTreeShowResource.h"
#include "ui/NodeList.h"

#include <cstdint>
#include <memory>
#include <string>

class TCvnUltraTreeShowDirectory;
class TCvnUltraTreeShowFile;

// The caption box of a file node; it holds the file's display name.
class TCvnUltraTreeShowFileTitle : public TCvnUltraTreeShowTitle {
public:
    explicit TCvnUltraTreeShowFileTitle(TCvnUltraTreeShowFile* file);
    TCvnUltraTreeShowFile* UFile() const { return FFile; }

private:
    TCvnUltraTreeShowFile* FFile;
};

// A file node: a type flag and a name in one column of its folder. Its width
// follows its text and is measured only when it is first needed (painted or
// hit), since measuring every caption of a large library at layout would take
// long; the layout resets it to 0.
class TCvnUltraTreeShowFile : public TCvnUltraTreeShowObject, public ui::ListLinks<TCvnUltraTreeShowFile> {
public:
    TCvnUltraTreeShowFile(TCvnUltraTreeShowDirectory* directory, const std::string& caption);

    TCvnUltraTreeShowDirectory* Dir() const { return FDir; }
    TCvnUltraTreeShowFileTitle& Title() { return FTitle; }
    const TCvnUltraTreeShowFileTitle& Title() const { return FTitle; }
    int ColumnIndex() const { return FColumnIndex; }
    void SetColumnIndex(int v) { FColumnIndex = v; }
    int32_t FileId() const { return FFileId; }
    void SetFileId(int32_t v) { FFileId = v; }
    TCvnUltraTreeShowItemType ItemType() const { return FItemType; }
    void SetItemType(TCvnUltraTreeShowItemType v) { FItemType = v; }

    // Width of the flag image and the caption in bold, plus 8, at most the column width.
    void Measure();
    // Measures the node when its width is still 0.
    void EnsureMeasured();

    void Layout() override;
    void Paint() override;
    void PaintFocused() override;

private:
    // The flag image of ItemType; null when absent.
    const QImage& Flag() const;
    // The caption inside rect, on one line, vertically centred, clipped.
    void PaintCaptionInRect(const QRect& rect);

    TCvnUltraTreeShowDirectory* FDir;
    TCvnUltraTreeShowFileTitle FTitle;
    int FColumnIndex = 0;
    int32_t FFileId = 0;
    TCvnUltraTreeShowItemType FItemType = TCvnUltraTreeShowItemType::uitFile;
};
