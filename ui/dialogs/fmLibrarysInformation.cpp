/*
 * Shows five library counts in a modal box of read-only fields, grouped under artists and
 * directories. The constructor only lays out empty fields; Execute copies the stored counts into
 * them through Fill and then blocks in exec until the box is closed.
 */
#include "ui/dialogs/fmLibrarysInformation.h"

#include "ui/dialogs/DialogFields.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

using ui::NewReadOnlyField;

TfmLibrarysInformation::TfmLibrarysInformation(QWidget* parent)
    : QDialog(parent), edArtistCount(NewReadOnlyField(this)), edAlbumCount(NewReadOnlyField(this)),
      edTrackCount(NewReadOnlyField(this)), edDirectoryCount(NewReadOnlyField(this)),
      edFileCount(NewReadOnlyField(this)) {
    setWindowTitle(QStringLiteral("Librarys Information"));

    auto* artists = new QGroupBox(QStringLiteral("Artists"), this);
    auto* artistRows = new QFormLayout(artists);
    artistRows->addRow(QStringLiteral("Artist Count:"), edArtistCount);
    artistRows->addRow(QStringLiteral("Album Count:"), edAlbumCount);
    artistRows->addRow(QStringLiteral("Track Count:"), edTrackCount);

    auto* directories = new QGroupBox(QStringLiteral("Directories"), this);
    auto* directoryRows = new QFormLayout(directories);
    directoryRows->addRow(QStringLiteral("Directory Count:"), edDirectoryCount);
    directoryRows->addRow(QStringLiteral("File Count:"), edFileCount);

    // Both groups line their fields up on one column.
    const int labelWidth = fontMetrics().horizontalAdvance(QStringLiteral("Directory Count:")) + 4;
    // The width is a minimum, so a wider label would still get its room. Rows without a label
    // widget are skipped.
    for (QFormLayout* rows : {artistRows, directoryRows})
        for (int row = 0; row < rows->rowCount(); ++row)
            if (QLayoutItem* label = rows->itemAt(row, QFormLayout::LabelRole); label && label->widget())
                label->widget()->setMinimumWidth(labelWidth);

    QDialogButtonBox* buttons = ui::NewOkButtonBox(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(artists);
    layout->addWidget(directories);
    layout->addWidget(buttons);
    // Ties the box to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Filling before every showing lets one box be shown again with new counts.
void TfmLibrarysInformation::Execute() {
    Fill();
    exec();
}

// Counts changed while the box is open appear only after another call.
void TfmLibrarysInformation::Fill() {
    edArtistCount->setText(QString::number(FArtistCount));
    edAlbumCount->setText(QString::number(FAlbumCount));
    edTrackCount->setText(QString::number(FTrackCount));
    edDirectoryCount->setText(QString::number(FDirectoryCount));
    edFileCount->setText(QString::number(FFileCount));
}
