#include "library/center/CvnMediaCenter.h"

#include "audio/CvnFormat.h"
#include "audio/CvnPlayCore.h"
#include "core/CvnNotifyMan.h"
#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnPlayCoreControl.h"
#include "platform/ProgramPaths.h"

#include <QTime>

#include <algorithm>

namespace {
// The shuffle generator: seed := seed * 134775813 + 1 (mod 2^32); a position
// is the high 32 bits of seed * count.
constexpr uint32_t RandomMultiplier = 134775813u;
constexpr int RandomShift = 32;

// The play core keeps its engine and file for a type it does not know, so
// such an entry would play the song before it again.
bool IsPlayableType(const std::string& path) {
    TCvnFormat format;
    format.SetExtension(FileExtension(path));
    return format.SongType() != TCvnSongType::mafNone;
}

} // namespace

// The program's engines load their decoder libraries from the program folder.
TCvnMediaCenter::TCvnMediaCenter() : TCvnMediaCenter(std::make_unique<TCvnPlayCoreControl>()) {
    PlayCore()->SetWorkPath(platform::ProgramFolder());
}

TCvnMediaCenter::TCvnMediaCenter(std::unique_ptr<PlayCoreControl> playCore)
    : FLib(std::make_unique<TCvnMediaLibrarys>()), FPlayCore(std::move(playCore)),
      FNotifyMan(std::make_unique<TCvnNotifyMan>()),
      FRandSeed(static_cast<uint32_t>(QTime::currentTime().msecsSinceStartOfDay())) {
    FPlayCore->SetOnPlayComplete(
        [this] { platform::Ui().Post(FLife.Guard(FOpened.Guard([this] { PlayComplete(); }))); });
    FLib->SetNotifyMan(FNotifyMan.get());
}

// The play core goes first: a late end of song must find nothing to call.
TCvnMediaCenter::~TCvnMediaCenter() {
    FPlayCore.reset();
}

int32_t TCvnMediaCenter::CurrPlayIndex() const {
    return Playlist().CurrIndex();
}

void TCvnMediaCenter::SetCurrPlayIndex(int32_t index) {
    if (index >= 0 && index < Playlist().Count())
        Playlist().SetCurrIndex(index);
}

const TCvnPlaylistManager::TNotifyEvent& TCvnMediaCenter::OnRefreshList() const {
    return Playlist().OnRefreshList;
}

void TCvnMediaCenter::SetOnRefreshList(TCvnPlaylistManager::TNotifyEvent handler) {
    Playlist().OnRefreshList = std::move(handler);
}

void TCvnMediaCenter::OpenLib() {
    FLib->Open();
    FLibOpened = true;
}

void TCvnMediaCenter::StopScan() {
    FLib->LocalMan()->StopScan();
}

int32_t TCvnMediaCenter::RandomPosition(int32_t count) {
    FRandSeed = FRandSeed * RandomMultiplier + 1u;
    return static_cast<int32_t>((static_cast<uint64_t>(FRandSeed) * static_cast<uint32_t>(count)) >>
                                RandomShift);
}

void TCvnMediaCenter::Raise(const TNotifyEvent& event) {
    if (event)
        event(this);
}

void TCvnMediaCenter::PlayFirst() {
    FFailedInRow = 0;
    SelectFirstItem();
    PlayOrPassOn(+1);
}

void TCvnMediaCenter::PlayCurrent() {
    FFailedInRow = 0;
    StopPlayback();
    PlayOrPassOn(+1);
}

void TCvnMediaCenter::Pause() {
    FPlayCore->Pause();
    FPlayState = TCvnPlayState::mpsPause;
}

void TCvnMediaCenter::Resume() {
    FPlayCore->Resume();
    FPlayState = TCvnPlayState::mpsPlaying;
}

// A shuffled start takes another entry than the current one, unless there is no other.
void TCvnMediaCenter::SelectFirstItem() {
    const int32_t count = Playlist().Count();
    if (count == 0) {
        Playlist().SetCurrIndex(-1);
        return;
    }
    int32_t first = 0;
    if (FPlayCore->Shuffled() && count > 1) {
        do
            first = RandomPosition(count);
        while (first == Playlist().CurrIndex());
    }
    Playlist().SetCurrIndex(first);
    Raise(OnPlayNext);
}

// After the end of the list (CurrIndex -1) next and previous do nothing until
// a new start. False when no entry was chosen.
bool TCvnMediaCenter::StepPlayIndex(int32_t delta) {
    if (!Playlist().CanStep() || !MoveIndex(delta))
        return false;
    Raise(OnPlayNext);
    StopPlayback();
    PlayOrPassOn(delta);
    return true;
}

// Chooses the entry delta away (a random one when shuffled); false, with
// CurrIndex -1, when the list is empty or has ended without repeat.
bool TCvnMediaCenter::MoveIndex(int32_t delta) {
    TCvnPlaylistManager& list = Playlist();
    if (list.Count() == 0) {
        list.SetCurrIndex(-1);
        return false;
    }
    if (FPlayCore->Shuffled()) {
        list.SetCurrIndex(RandomPosition(list.Count()));
        return true;
    }
    const int32_t next = list.StepTarget(delta);
    if (next < list.Count()) {
        list.SetCurrIndex(std::max(next, 0));
        return true;
    }
    if (FPlayCore->Repeated()) {
        list.SetCurrIndex(0);
        return true;
    }
    StopPlayback();
    list.SetCurrIndex(-1);
    return false;
}

// Plays the entry at CurrIndex. An entry whose file cannot be opened is not
// played: the walk moves on as a step of delta would, and gives up with a
// stop once as many entries as the list holds have failed.
void TCvnMediaCenter::PlayOrPassOn(int32_t delta) {
    for (int32_t tried = 1; !OpenCurrent(); ++tried) {
        const int32_t index = Playlist().CurrIndex();
        if (index < 0 || index >= Playlist().Count())
            return;
        if (tried >= Playlist().Count()) {
            StopPlayback();
            Playlist().SetCurrIndex(-1);
            return;
        }
        if (!MoveIndex(delta))
            return;
        Raise(OnPlayNext);
        StopPlayback();
    }
    StartPlayback();
}

// True when the entry's file exists and was handed to the play core.
bool TCvnMediaCenter::OpenCurrent() {
    const TCvnPlaylistItem* item = Playlist().GetItem(Playlist().CurrIndex());
    if (!item)
        return false;
    TCvnLocalManager& local = *FLib->LocalMan();
    TCvnSongFileDetail file;
    TCvnDirectoryDetail folder;
    if (!local.GetFileDetail(item->FileId(), file) || !local.GetDirDetail(file.DirId(), folder))
        return false;
    const std::string path = folder.Directory() + file.FileName();
    if (!IsExistingFile(path) || !IsPlayableType(path))
        return false;
    FPlayCore->SetFileName(path);
    FPlayCore->Close();
    FPlayCore->Open();
    FOpened.Next();
    FFileName = path;
    FPlayState = TCvnPlayState::mpsNone;
    return true;
}

void TCvnMediaCenter::StartPlayback() {
    FPlayCore->Play();
    Raise(OnAfterPlay);
    FPlayState = TCvnPlayState::mpsPlaying;
}

void TCvnMediaCenter::StopPlayback() {
    FPlayCore->Stop();
    FPlayCore->Close();
    FOpened.Next();
    FPlayState = TCvnPlayState::mpsNone;
    Raise(OnPlayDone);
    FPlayCore->SetFileName("");
    FFileName.clear();
}

// A song that could not be played is passed over like a missing file. When
// every entry fails (all broken, with repeat on) the walk stops after one
// round instead of going round for ever.
void TCvnMediaCenter::PlayComplete() {
    FPlayState = TCvnPlayState::mpsNone;
    FFailedInRow = FPlayCore->PlayFailed() ? FFailedInRow + 1 : 0;
    if (FFailedInRow > 0 && FFailedInRow >= Playlist().Count()) {
        FFailedInRow = 0;
        StopPlayback();
        Playlist().SetCurrIndex(-1);
        return;
    }
    // A song that ends with no entry to go on to (its own was deleted from an
    // emptied list) still closes, so that nothing shows it as playing.
    if (!StepPlayIndex(+1) && !FFileName.empty())
        StopPlayback();
}
