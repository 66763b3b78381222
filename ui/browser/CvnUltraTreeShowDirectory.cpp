#include "ui/browser/CvnUltraTreeShowDirectory.h"

#include "ui/browser/CvnUltraTreeShow.h"

#include <QLocale>

#include <algorithm>

namespace {

// Where the caption starts without and with the share mark before it.
constexpr int PlainTextLeft = 20;
constexpr int SharedTextLeft = 32 + 24;
constexpr int CaptionTextTop = 5;
// The action button keeps this much room to the box's right edge.
constexpr int ActBtnRightMargin = 16;

} // namespace

TCvnUltraTreeShowDirectoryTitle::TCvnUltraTreeShowDirectoryTitle(TCvnUltraTreeShowDirectory* directory)
    : TCvnUltraTreeShowTitle(HeadingLook()), FDirectory(directory) {
    SetHeadingSize();
}

void TCvnUltraTreeShowDirectoryTitle::Measure() {
    const QImage& button = FDirectory->View()->Res().Common().DirActBtn();
    if (!button.isNull()) {
        FActBtnTop = ui::RoundHalfEven((Height() - button.height()) / 2.0);
        FActBtnLeft = Width() - button.width() - ActBtnRightMargin;
    }
    SetTextLeft(PlainTextLeft);
    if (FDirectory->IsShared()) {
        FShareIconRect = QRect(QPoint(PlainTextLeft, CaptionTextTop), FShareIconSize);
        SetTextLeft(SharedTextLeft);
    }
    SetTextTop(CaptionTextTop);
}

std::string TCvnUltraTreeShowDirectoryTitle::InfoText() const {
    const QDateTime& created = FDirectory->DirCreateTime();
    QString text = QStringLiteral("File Count: %1").arg(FDirectory->FileCount());
    if (created.date().year() > 1900)
        text += QStringLiteral(", Create Time: %1")
                    .arg(QLocale::system().toString(created.date(), QLocale::LongFormat));
    return text.toStdString();
}

void TCvnUltraTreeShowDirectoryTitle::Paint() {
    TCvnUltraTreeShow* view = FDirectory->View();
    // A long folder path stops short of the action button instead of running under it.
    const TCvnUltraTreeShowResource& res = view->Res();
    const int captionEnd = res.Common().DirActBtn().isNull() ? Width() : FActBtnLeft - CaptionButtonGap;
    const QRect box =
        PaintCaptionAndInfo(*view, view->SelDir() == FDirectory, InfoText(), FInfoFontSize, captionEnd);
    ui::Buffer32& buffer = view->Buffer();
    buffer.Draw(box.x() + FActBtnLeft, box.y() + FActBtnTop, res.Common().DirActBtn());
    if (FDirectory->ShareTypes().Contains(TCvnShareDirType::sdtKazaa))
        buffer.Draw(box.x() + FShareIconRect.left(), box.y() + FShareIconRect.top(),
                    res.Folder().ShareFolder().Kazaa());
}

// Made once: every local time made reads the time-zone file, and a view
// makes one folder node per library folder.
const QDateTime& TCvnUltraTreeShowDirectory::NoCreateTime() {
    static const QDateTime noCreateTime(QDate(1900, 1, 1), QTime(0, 0));
    return noCreateTime;
}

TCvnUltraTreeShowDirectory::TCvnUltraTreeShowDirectory(TCvnUltraTreeShow* view, const std::string& caption)
    : TCvnUltraTreeShowObject(view), FTitle(std::make_unique<TCvnUltraTreeShowDirectoryTitle>(this)) {
    FTitle->SetCaption(caption);
    SetBorderWidth(24);
}

TCvnUltraTreeShowDirectory::~TCvnUltraTreeShowDirectory() = default;

void TCvnUltraTreeShowDirectory::SetColumnCount(int count) {
    FColumnCount = std::max(1, count);
    FColumnWidth = ui::RoundHalfEven(double(Width() - BorderWidth() * (FColumnCount + 1)) / FColumnCount);
}

TCvnUltraTreeShowFile* TCvnUltraTreeShowDirectory::NewFile(const std::string& caption) {
    return FFiles.Adopt(std::make_unique<TCvnUltraTreeShowFile>(this, caption));
}

TCvnUltraTreeShowFile* TCvnUltraTreeShowDirectory::AddFileAfter(TCvnUltraTreeShowFile* anchor,
                                                                const std::string& caption) {
    TCvnUltraTreeShowFile* file = NewFile(caption);
    FFiles.LinkAfter(anchor, file);
    return file;
}

TCvnUltraTreeShowFile* TCvnUltraTreeShowDirectory::AddFileBefore(TCvnUltraTreeShowFile* anchor,
                                                                 const std::string& caption) {
    TCvnUltraTreeShowFile* file = NewFile(caption);
    FFiles.LinkBefore(anchor, file);
    return file;
}

TCvnUltraTreeShowFile* TCvnUltraTreeShowDirectory::AddFileSorted(const std::string& caption) {
    TCvnUltraTreeShowFile* file = NewFile(caption);
    const std::string& key = file->Title().SortKey();
    TCvnUltraTreeShowFile* greater = TopFile();
    while (greater != nullptr && greater->Title().SortKey() <= key)
        greater = greater->Next();
    if (greater != nullptr)
        FFiles.LinkBefore(greater, file);
    else
        FFiles.LinkAfter(LastFileNode(), file);
    return file;
}

void TCvnUltraTreeShowDirectory::DeleteFile(TCvnUltraTreeShowFile* file) {
    View()->ForgetFile(file);
    FFiles.Delete(file);
}

void TCvnUltraTreeShowDirectory::ClearFiles() {
    FFiles.Clear([this](const TCvnUltraTreeShowFile* file) { View()->ForgetFile(file); });
}

TCvnUltraTreeShowFile* TCvnUltraTreeShowDirectory::FileAtPoint(const QPoint& p) {
    const TCvnUltraTreeShowDirectoryTitle& title = *FTitle;
    const QImage& button = View()->Res().Common().DirActBtn();
    if (!button.isNull() && QRect(title.Left() + title.ActBtnLeft(), title.Top() + title.ActBtnTop(),
                                  button.width(), button.height())
                                .contains(p)) {
        View()->SetArea(TCvnUltraTreeShowArea::mlaDirActBtn);
        return nullptr;
    }
    if (title.BoundsRect().contains(p)) {
        View()->SetArea(TCvnUltraTreeShowArea::mlaDirTitle);
        return nullptr;
    }
    const auto [first, last] = ui::NodesInRows(Files(), p.y(), p.y() + 1);
    for (size_t i = first; i < last; ++i) {
        TCvnUltraTreeShowFile* file = Files()[i];
        // A file not painted yet has no width: measure it, or nothing could hit it.
        file->EnsureMeasured();
        if (file->IsVisible() && file->GetBoundsRect().contains(p))
            return file;
    }
    return nullptr;
}

void TCvnUltraTreeShowDirectory::FilesMeeting(const TUltraRect& band,
                                              std::vector<TCvnUltraTreeShowFile*>& out) {
    ui::AppendNodesMeeting(Files(), band, true, out);
}

void TCvnUltraTreeShowDirectory::Layout() {
    const TCvnUltraTreeShow* view = View();
    SetLeft(view->ClientAreaLeft());
    SetWidth(view->ClientAreaWidth());
    SetColumnCount(FColumnCount);
    const TCvnUltraTreeShowDirectory* prev = Prev();
    SetTop(prev != nullptr ? prev->Top() + prev->Height() : view->ClientAreaTop());

    FTitle->SetLeft(Left());
    FTitle->SetTop(Top());
    FTitle->SetWidth(Width());
    FTitle->Measure();

    const int border = BorderWidth();
    SetClientArea(Left(), Top() + FTitle->Height(), Width(), border);
    SetHeight(FTitle->Height() + border);
    int column = 0;
    for (TCvnUltraTreeShowFile* file = TopFile(); file != nullptr; file = file->Next()) {
        file->SetColumnIndex(column);
        file->Layout();
        if (column == 0)
            GrowBy(file->Height() + FLineSpace);
        if (++column == FColumnCount)
            column = 0;
    }
    GrowBy(border);
}

void TCvnUltraTreeShowDirectory::LayoutFromHere() {
    for (TCvnUltraTreeShowDirectory* dir = this; dir != nullptr; dir = dir->Next())
        dir->Layout();
}

void TCvnUltraTreeShowDirectory::PaintBackground() {
    const TCvnUltraTreeShow* view = View();
    const QRect client(ClientAreaLeft() - view->VisiblePosX(), ClientAreaTop() - view->VisiblePosY(),
                       ClientAreaWidth(), ClientAreaHeight());
    View()->Buffer().FillRect(client, view->SelDir() == this ? FocusBkColor() : BkColor());
}

void TCvnUltraTreeShowDirectory::AppendItemsInView(std::vector<TCvnUltraTreeShowObject*>& out) const {
    const TCvnUltraTreeShow* view = View();
    const auto [first, last] =
        ui::NodesInRows(Files(), view->VisiblePosY(), view->VisiblePosY() + view->height());
    out.insert(out.end(), Files().begin() + static_cast<std::ptrdiff_t>(first),
               Files().begin() + static_cast<std::ptrdiff_t>(last));
}

void TCvnUltraTreeShowDirectory::Paint() {
    PaintBackground();
    FTitle->Paint();
    const TCvnUltraTreeShow* view = View();
    const auto [first, last] =
        ui::NodesInRows(Files(), view->VisiblePosY(), view->VisiblePosY() + view->height());
    for (size_t i = first; i < last; ++i) {
        if (Files()[i]->IsVisible())
            Files()[i]->Paint();
    }
}
