/*
 * Shows the program's name, version, system and memory beside a picture, with a link below. The
 * constructor lays out the widgets and leaves the facts blank; Execute fills them in and then runs
 * the dialog until it is closed. MemoryText and SystemVersionText turn raw values into the lines
 * shown. A click on the link goes to the OnLinkActivated callback.
 */
#include "ui/dialogs/fmAbout.h"

#include "platform/Opener.h"
#include "platform/ProgramPaths.h"
#include "platform/SystemInfo.h"
#include "ui/dialogs/DialogFields.h"
#include "ui/widgets/SkinImage.h"

#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

#ifndef CORVANE_VERSION
#error "the build names the program's version in CORVANE_VERSION"
#endif

using ui::ToQString;

TfmAbout::TfmAbout(const std::string& programFolder, QWidget* parent)
    : QDialog(parent), Image(new QLabel(this)), labelFileVersion(new QLabel(this)),
      labelWindowsVersion(new QLabel(this)), labelWindowsMemory(new QLabel(this)),
      labelWebSite(new QLabel(this)) {
    setWindowTitle(QStringLiteral("About Corvan Jukebox"));

    Image->setFixedWidth(ImageWidth);
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QImage picture =
        ui::LoadSkinImage(platform::WithTrailingSlash(programFolder) + "Images/", "About.bmp");
    // Without a picture the label stays empty but keeps its fixed width, so the text does not
    // shift.
    if (!picture.isNull()) {
        Image->setPixmap(QPixmap::fromImage(picture));
        Image->setMinimumHeight(picture.height());
    }

    auto* productName = new QLabel(QStringLiteral("Corvane Jukebox"), this);
    QFont nameFont = productName->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    productName->setFont(nameFont);

    auto* facts = new QFormLayout;
    facts->addRow(QStringLiteral("Version:"), labelFileVersion);
    facts->addRow(labelWindowsVersion);
    facts->addRow(QStringLiteral("Memory Available to Linux:"), labelWindowsMemory);
    // Wide enough for a usual system name and kernel on one line; longer ones wrap.
    labelWindowsVersion->setWordWrap(true);
    labelWindowsVersion->setMinimumWidth(380);

    labelWebSite->setTextFormat(Qt::RichText);
    labelWebSite->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(labelWebSite, &QLabel::linkActivated, this, [this] {
        // Looked up at the click, so the callback may be set after construction; until then the
        // link does nothing.
        if (OnLinkActivated)
            OnLinkActivated();
    });
    SetLink("");

    QDialogButtonBox* buttons = ui::NewOkButtonBox(this);

    auto* text = new QVBoxLayout;
    text->addWidget(productName);
    text->addSpacing(8);
    text->addLayout(facts);
    text->addSpacing(8);
    text->addWidget(labelWebSite);
    text->addStretch(1);
    text->addWidget(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(Image);
    text->setContentsMargins(0, 12, 12, 12);
    layout->addLayout(text, 1);
    // The dialog keeps to its layout's size: the user cannot resize it, and it adapts when Fill or
    // SetLink changes the texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// A page that IsWebAddress turns down is replaced by HelpLinkText. The text is escaped because the
// label reads it as HTML, where a & in an address has a meaning of its own.
void TfmAbout::SetLink(const std::string& page) {
    const std::string shown = platform::IsWebAddress(page) ? page : HelpLinkText;
    // The target travels in OnLinkActivated: the label's own href only makes the text a link.
    labelWebSite->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(ToQString(shown).toHtmlEscaped()));
}

bool TfmAbout::Execute() {
    // Filled before exec, which returns only when the dialog closes; the values are read afresh at
    // each showing.
    Fill();
    exec();
    return true;
}

void TfmAbout::Fill() {
    labelWindowsVersion->setText(
        ToQString(SystemVersionText(platform::OperatingSystemName(), platform::KernelRelease())));
    labelWindowsMemory->setText(ToQString(MemoryText(platform::PhysicalMemoryBytes())));
    labelFileVersion->setText(QStringLiteral(CORVANE_VERSION));
}

std::string TfmAbout::MemoryText(uint64_t bytes) {
    constexpr double BytesPerMegabyte = 1048576.0;
    // Tenths of a megabyte, rounded as the rest of the program rounds (halves to even).
    const auto tenths =
        static_cast<uint64_t>(std::nearbyint(static_cast<double>(bytes) / BytesPerMegabyte * 10));
    // Any tenth left over counts as a whole megabyte. 1572864 bytes are 1.5 MB, so 15 tenths,
    // shown as 2 MB; 1088576 bytes are about 1.04 MB, which rounds to 10 tenths and shows as 1 MB.
    const uint64_t megabytes = tenths / 10 + (tenths % 10 != 0 ? 1 : 0);
    return std::to_string(megabytes) + " MB";
}

std::string TfmAbout::SystemVersionText(const std::string& systemName, const std::string& kernelRelease) {
    return systemName + " ( Linux " + kernelRelease + " )";
}
