// The main window's library commands, the Track Properties dialog they open,
// and the Options dialog with the workers held around it.

#include "core/CvnMainSetting.h"
#include "platform/DebugLog.h"
#include "ui/CvnPlayPanel.h"
#include "ui/CvnLibraryActions.h"
#include "ui/CvnOptionsSequence.h"
#include "ui/CvnSongsManager.h"
#include "ui/CvnUltraPlaylist.h"
#include "ui/OptionsLibraryCommands.h"
#include "ui/fmCorvaneJukebox.h"
#include "ui/fmCvnOptions.h"
#include "ui/fmSongProperties.h"

#include <QAction>

#include <exception>

namespace {

// The Options dialog's library commands, answered by the songs manager.
class SongsManagerLibraryCommands : public OptionsLibraryCommands {
public:
    // Keeps a reference and owns nothing, so the songs manager must outlive the object.
    // ShowOptions makes one on its stack for the time the dialog is up.
    explicit SongsManagerLibraryCommands(TCvnSongsManager& manager) : FManager(manager) {}
    int64_t LibrarySize() override { return FManager.LibrarySize(); }
    int LibraryFileCount() const override { return FManager.LibraryFileCount(); }
    void ClearLibrarys() override { FManager.ClearLibrarys(); }
    void ClearInvalidData() override { FManager.ClearInvalidData(); }

private:
    TCvnSongsManager& FManager;
};

} // namespace

// Needs FSongsManager and FPrompts to exist already, since both are dereferenced here. The Track
// Properties callback is set before Bind, so a bound action finds it in place.
void TfmCorvaneJukebox::ConnectLibraryActions() {
    FLibraryActions = std::make_unique<TCvnLibraryActions>(*FSongsManager, *FPrompts);
    FLibraryActions->OnShowTrackProperties = [this](int32_t fileId, int32_t songId) {
        ShowTrackProperties(fileId, songId);
    };
    FLibraryActions->Bind(FActList);
    connect(ActGlobalOptions, &QAction::triggered, this, [this] {
        // An error must not cross Qt's event loop; the workers are resumed already.
        try {
            ShowOptions();
        } catch (const std::exception& error) {
            platform::DebugLog(std::string("Options: ") + error.what());
        }
    });
}

// FLocalMan and the parent window are handed over on the first call alone. Later calls reuse the
// same dialog and pass it just the new ids.
void TfmCorvaneJukebox::ShowTrackProperties(int32_t fileId, int32_t songId) {
    // Made on first use and kept.
    if (!FTrackProperties)
        FTrackProperties = std::make_unique<TfmSongProperties>(FLocalMan, this);
    FTrackProperties->Execute(fileId, songId);
}

// The order of the locals matters: the dialog holds a pointer to commands, and the callbacks in
// sequence refer to the dialog. Destruction runs backwards, so each goes before what it points to.
void TfmCorvaneJukebox::ShowOptions() {
    SongsManagerLibraryCommands commands(*FSongsManager);
    TfmCvnOptions dialog(this);
    dialog.SetSongsManager(FSongsManager.get());
    dialog.SetLibraryCommands(&commands);
    dialog.SetConfirm([this](const QString& question) { return FPrompts->Confirm(question.toStdString()); });
    TCvnOptionsSequence sequence;
    sequence.PauseAllThreads = [this] { FSongsManager->PauseAllThreads(); };
    sequence.ResumeAllThreads = [this] { FSongsManager->ResumeAllThreads(); };
    sequence.Execute = [&dialog] { return dialog.Execute(); };
    sequence.ThreadResumed = [&dialog] { return dialog.ThreadResumed(); };
    // These are the steps for an accepted dialog; RunOptionsSequence decides when to call them.
    sequence.Accepted = [this] {
        FPlayPanel->ShowPlayModes();
        // The mode is read back from the playlist after ShowPlayModes, so the checked menu entry
        // matches the list on screen. Anything but plsmTextList checks the button mode.
        const bool textList = MyUltraPlaylist->ShowMode() == TCvnUltraPlaylistShowMode::plsmTextList;
        (textList ? actPLShowTextMode : actPLShowButtonMode)->setChecked(true);
        // StoreSettings comes before Save, the order that Shutdown uses too. A failed write is
        // only logged, and the scan options are still saved after it.
        StoreSettings();
        if (!FSettings->Save())
            platform::DebugLog("Options: the options file could not be written");
        FSongsManager->SaveScanOptions();
    };
    RunOptionsSequence(sequence);
}
