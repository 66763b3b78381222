/*
 * Shows one tip at a time from a text file, over a skin picture. Execute seeds the random
 * generator, loads the saved options, may decline a start-up showing, then reads the tips and
 * picks one before going modal. The Next Tips button and the check box change the options only in
 * memory; Execute saves them after the dialog has closed. The tips file is read anew for each
 * showing.
 */
#include "ui/dialogs/fmTipsOfDay.h"

#include "core/CvnUtils.h"
#include "platform/ByteStream.h"
#include "platform/LegacyText.h"
#include "platform/ProgramPaths.h"
#include "platform/TextParsing.h"
#include "ui/dialogs/DialogFields.h"
#include "ui/widgets/SkinImage.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <chrono>

namespace {

// Where the controls stand on the picture: the tip text to the right of the
// picture's margin strip, below its heading; the box and buttons along the bottom.
constexpr int TextLeft = 112;
constexpr int TextTop = 58;
constexpr int Margin = 12;
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 28;

} // namespace

// The picture label is created first and so lies beneath the other children. The controls are
// placed only after the size is fixed, because their positions are counted from it.
TfmTipsOfDay::TfmTipsOfDay(const std::string& programFolder, QWidget* parent)
    : QDialog(parent), image(new QLabel(this)), textTips(new QLabel(this)),
      cbShowOnStartup(new QCheckBox(QStringLiteral("Show Tips on Startup"), this)),
      btnNextTips(new QPushButton(QStringLiteral("&Next Tips"), this)),
      btnClose(new QPushButton(QStringLiteral("&Close"), this)) {
    setWindowTitle(QStringLiteral("Tip of the Day"));
    FTips.New("TipsOfDay");

    textTips->setWordWrap(true);
    // Tips are text from a file: never markup that could load anything.
    textTips->setTextFormat(Qt::PlainText);
    textTips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textTips->setAttribute(Qt::WA_TranslucentBackground);
    cbShowOnStartup->setChecked(FSetting.ShowOnStartup());
    btnClose->setDefault(true);

    QSize size = DesignSize;
    const QImage picture =
        ui::LoadSkinImage(platform::WithTrailingSlash(programFolder) + "Images/", "Tips.bmp");
    if (!picture.isNull()) {
        image->setPixmap(QPixmap::fromImage(picture));
        size = picture.size();
    }
    setFixedSize(size);
    PlaceControls();

    connect(btnNextTips, &QPushButton::clicked, this, [this] { ShowTip(PickRandomTip()); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked signal comes from the user and not from setChecked, so the refresh of the box in
    // Execute does not write back to the options.
    connect(cbShowOnStartup, &QCheckBox::clicked, this,
            [this](bool checked) { FSetting.SetShowOnStartup(checked); });
}

TfmTipsOfDay::~TfmTipsOfDay() = default;

// At 420 by 260 the buttons' top is 260 - 12 - 28 = 220, Close starts at 320, Next Tips at 224,
// and the tip text gets 296 by 150 pixels.
void TfmTipsOfDay::PlaceControls() {
    image->setGeometry(rect());
    const int buttonTop = height() - Margin - ButtonHeight;
    btnClose->setGeometry(width() - Margin - ButtonWidth, buttonTop, ButtonWidth, ButtonHeight);
    btnNextTips->setGeometry(btnClose->x() - 8 - ButtonWidth, buttonTop, ButtonWidth, ButtonHeight);
    const int boxHeight = cbShowOnStartup->sizeHint().height();
    cbShowOnStartup->setGeometry(Margin, buttonTop + (ButtonHeight - boxHeight) / 2,
                                 btnNextTips->x() - 2 * Margin, boxHeight);
    textTips->setGeometry(TextLeft, TextTop, width() - TextLeft - Margin, buttonTop - Margin - TextTop);
}

bool TfmTipsOfDay::Execute(bool atStartup) {
    FRandom.seed(
        FSeed.value_or(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())));
    FSetting.Load();
    if (atStartup && !FSetting.ShowOnStartup())
        return false;
    LoadTips();
    // ShowTip leaves the label alone when there are no tips, so old text has to be cleared here.
    textTips->clear();
    cbShowOnStartup->setChecked(FSetting.ShowOnStartup());
    ShowTip(FSetting.FirstShow() ? 0 : PickRandomTip());
    FSetting.SetFirstShow(false);
    exec();
    FSetting.Save();
    return true;
}

void TfmTipsOfDay::LoadTips() {
    // The store is emptied before reading, so a file that cannot be read leaves no tips rather
    // than the former ones.
    FTips.Reset();
    const std::optional<std::string> bytes = platform::ReadWholeFile(FTipsFileName, MaxTipsFileBytes);
    if (!bytes)
        return;
    ReadTipLines(*bytes, FTips);
}

void ReadTipLines(std::string_view bytes, TTextEngine& tips) {
    const std::vector<std::string_view> lines = platform::SplitLines(bytes);
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(lines.size());
    int index = 0;
    // The store cannot hold longer values; a cut tip still keeps its line's place.
    for (const std::string_view line : lines)
        entries.emplace_back(FormatIdKey(index++), line.substr(0, TTextEngine::MaxFieldLength));
    // All at once: one insert per line would move the store's entries for each.
    tips.PutMany(entries);
}

// With five tips and index 2 shown last, the draw is 0 to 3: 0 and 1 stay, 2 and 3 become 3 and 4.
// With no tip or one the result is 0, and a stored index outside the current tips leaves all of
// them eligible.
int TfmTipsOfDay::PickRandomTip() {
    const int count = TipCount();
    int index = 0;
    if (count >= 2) {
        const int last = FSetting.LastShowIndex();
        if (last < 0 || last >= count) {
            index = std::uniform_int_distribution<int>(0, count - 1)(FRandom);
        } else {
            // One of the others, evenly: draw among count - 1 and step over the last.
            index = std::uniform_int_distribution<int>(0, count - 2)(FRandom);
            if (index >= last)
                ++index;
        }
    }
    FSetting.SetLastShowIndex(index);
    return index;
}

void TfmTipsOfDay::ShowTip(int index) {
    if (index < 0 || index >= TipCount())
        return;
    textTips->setText(ui::ToQString(platform::LegacyToUtf8(FTips.GetValueString(index))));
}
