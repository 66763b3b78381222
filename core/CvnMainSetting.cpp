/*
 * Moves the user's options between an INI file and one object per section. The main object opens
 * the file, lends it to its sections through SectionsFile, and has each one load or save its own
 * keys in turn. The loan ends with that call, so the read and write helpers check for a file each
 * time and fall back on the given default or do nothing. That fallback is also how a load without
 * a file resets the options. The file name has to be set before Load or Save for the disk to be
 * involved.
 */
#include "core/CvnMainSetting.h"

#include "platform/IniFile.h"
#include "platform/UserNotices.h"

#include <memory>
#include <string_view>

namespace {

// The options file's keys, each named with its section: "DisplayMode" is how
// the library lists songs in one section and how Now Playing does in another.
constexpr std::string_view LibrarysDisplayModeKey = "DisplayMode";
constexpr std::string_view ScanQuickSearchedKey = "QuickSearched";
// Spelled so in existing options files.
constexpr std::string_view ScanMyComputerScannedKey = "MyComputerScaned";
constexpr std::string_view ScanLastPathKey = "LastPath";
constexpr std::string_view ScanSkipLastKey = "SkipLast";
constexpr std::string_view ScanRemoteDiskScannedKey = "RemoteDiskScanned";
constexpr std::string_view PlaybackRepeatedKey = "Repeated";
constexpr std::string_view PlaybackShuffledKey = "Shuffled";
constexpr std::string_view PlaybackAlwaysOnTopKey = "AlwaysOnTop";
constexpr std::string_view PlaylistsDisplayModeKey = "DisplayMode";
constexpr std::string_view PlaylistsSortModeKey = "SortMode";
constexpr std::string_view PlaylistsShowModeKey = "ShowMode";
constexpr std::string_view PlaylistsSongDisplayTypeKey = "SongDisplayType";
constexpr std::string_view PlaylistsPlayPanelVisibledKey = "PlayPanelVisibled";
constexpr std::string_view MyHabitsMaxRecentlyPlayedSongCountKey = "MaxRecentlyPlayedSongCount";
constexpr std::string_view MyHabitsMaxTopHitsSongCountKey = "MaxTopHitsSongCount";
constexpr std::string_view MyHabitsMaxTopHitsArtistCountKey = "MaxTopHitsArtistCount";

// Hands the sections an open options file for the duration of one Load or
// Save, and takes it back on every way out.
class SectionsFile {
public:
    // The file may be null while loading: the sections then read their defaults.
    SectionsFile(const std::array<TCvnSettingObject*, 6>& sections, platform::IniFile* file)
        : FSections(sections) {
        for (TCvnSettingObject* section : FSections)
            section->SetIniFile(file);
    }
    // The file can be a local of Load or Save, so a pointer left in a section would dangle once
    // they return.
    ~SectionsFile() {
        for (TCvnSettingObject* section : FSections)
            section->SetIniFile(nullptr);
    }
    // A copy's destructor would take the file away from the sections while the first object still
    // lends it.
    SectionsFile(const SectionsFile&) = delete;
    SectionsFile& operator=(const SectionsFile&) = delete;

private:
    std::array<TCvnSettingObject*, 6> FSections;
};

} // namespace

// The name is stored before the hook runs, so an override can already read the new one. The hook
// is called even when the name has not changed.
void TCvnSettingObject::SetOptionsFileName(const std::string& name) {
    FOptionsFileName = name;
    if (name.empty())
        OptionsFileCleared();
    else
        OptionsFileAssigned();
}

int32_t TCvnSettingObject::ReadInteger(std::string_view key, int32_t defaultValue) const {
    return FIniFile != nullptr ? FIniFile->ReadInteger(FSection, key, defaultValue) : defaultValue;
}

std::string TCvnSettingObject::ReadString(std::string_view key, const std::string& defaultValue) const {
    return FIniFile != nullptr ? FIniFile->ReadString(FSection, key, defaultValue) : defaultValue;
}

bool TCvnSettingObject::ReadBool(std::string_view key, bool defaultValue) const {
    return FIniFile != nullptr ? FIniFile->ReadBool(FSection, key, defaultValue) : defaultValue;
}

void TCvnSettingObject::WriteInteger(std::string_view key, int32_t value) {
    if (FIniFile != nullptr)
        FIniFile->WriteInteger(FSection, key, value);
}

void TCvnSettingObject::WriteString(std::string_view key, const std::string& value) {
    if (FIniFile != nullptr)
        FIniFile->WriteString(FSection, key, value);
}

void TCvnSettingObject::WriteBool(std::string_view key, bool value) {
    if (FIniFile != nullptr)
        FIniFile->WriteBool(FSection, key, value);
}

// Ordinals 0 to 4 are accepted here; a stored 5 or -1 gives sdmFileName.
void TCvnLibrarySetting::Load() {
    FDisplayMode = ReadEnum(LibrarysDisplayModeKey, TCvnSongListDisplayMode::sdmFileName,
                            TCvnSongListDisplayMode::sdmNone);
}

void TCvnLibrarySetting::Save() {
    WriteEnum(LibrarysDisplayModeKey, FDisplayMode);
}

void TCvnLocalSetting::Load() {
    FQuickSearched = ReadBool(ScanQuickSearchedKey, false);
    FMyComputerScanned = ReadBool(ScanMyComputerScannedKey, false);
    FLastPath = ReadString(ScanLastPathKey, "");
    FSkipLast = ReadBool(ScanSkipLastKey, false);
    FRemoteDiskScanned = ReadBool(ScanRemoteDiskScannedKey, false);
}

void TCvnLocalSetting::Save() {
    WriteBool(ScanQuickSearchedKey, FQuickSearched);
    WriteBool(ScanMyComputerScannedKey, FMyComputerScanned);
    WriteString(ScanLastPathKey, FLastPath);
    WriteBool(ScanSkipLastKey, FSkipLast);
    WriteBool(ScanRemoteDiskScannedKey, FRemoteDiskScanned);
}

// The tray icon option is not touched, so a value set for this run outlives a load.
void TCvnPlayKernelSetting::Load() {
    FRepeated = ReadBool(PlaybackRepeatedKey, false);
    FShuffled = ReadBool(PlaybackShuffledKey, false);
    FAlwaysOnTop = ReadBool(PlaybackAlwaysOnTopKey, false);
}

void TCvnPlayKernelSetting::Save() {
    WriteBool(PlaybackRepeatedKey, FRepeated);
    WriteBool(PlaybackShuffledKey, FShuffled);
    WriteBool(PlaybackAlwaysOnTopKey, FAlwaysOnTop);
}

// The last argument of each ReadEnum is the highest ordinal accepted. A value added to an
// enumeration after it must take its place here, or it would be saved but read back as the
// default: for the song display type, 2 is kept and 3 gives sdtAutoDetect.
void TCvnPlaylistSetting::Load() {
    FDisplayMode = ReadEnum(PlaylistsDisplayModeKey, TCvnPlaylistDisplayMode::pdmFileName,
                            TCvnPlaylistDisplayMode::pdmNone);
    FSortMode = ReadEnum(PlaylistsSortModeKey, TCvnPlaylistSortMode::psmTitle, TCvnPlaylistSortMode::psmNone);
    FShowMode = ReadEnum(PlaylistsShowModeKey, TCvnUltraPlaylistShowMode::plsmTextList,
                         TCvnUltraPlaylistShowMode::plsmButtonList);
    FSongDisplayType = ReadEnum(PlaylistsSongDisplayTypeKey, TCvnSongDisplayType::sdtAutoDetect,
                                TCvnSongDisplayType::sdtFileName);
    FPlayPanelVisibled = ReadBool(PlaylistsPlayPanelVisibledKey, true);
}

void TCvnPlaylistSetting::Save() {
    WriteEnum(PlaylistsDisplayModeKey, FDisplayMode);
    WriteEnum(PlaylistsSortModeKey, FSortMode);
    WriteEnum(PlaylistsShowModeKey, FShowMode);
    WriteEnum(PlaylistsSongDisplayTypeKey, FSongDisplayType);
    WriteBool(PlaylistsPlayPanelVisibledKey, FPlayPanelVisibled);
}

// Zero is a valid count and is kept; a stored -1 gives the default, such as 50 for the recently
// played songs. There is no upper limit.
int32_t TCvnMyHabitsSetting::ReadCount(std::string_view key, int32_t defaultValue) const {
    const int32_t count = ReadInteger(key, defaultValue);
    return count >= 0 ? count : defaultValue;
}

void TCvnMyHabitsSetting::Load() {
    FMaxRecentlyPlayedSongCount =
        ReadCount(MyHabitsMaxRecentlyPlayedSongCountKey, kDefaultRecentlyPlayedSongCount);
    FMaxTopHitsSongCount = ReadCount(MyHabitsMaxTopHitsSongCountKey, kDefaultTopHitsSongCount);
    FMaxTopHitsArtistCount = ReadCount(MyHabitsMaxTopHitsArtistCountKey, kDefaultTopHitsArtistCount);
}

void TCvnMyHabitsSetting::Save() {
    WriteInteger(MyHabitsMaxRecentlyPlayedSongCountKey, FMaxRecentlyPlayedSongCount);
    WriteInteger(MyHabitsMaxTopHitsSongCountKey, FMaxTopHitsSongCount);
    WriteInteger(MyHabitsMaxTopHitsArtistCountKey, FMaxTopHitsArtistCount);
}

void TCvnWebSetting::Load() {
    FSupportAddress = ReadString("SupportAddress", "");
    FAboutAddress = ReadString("AboutAddress", "");
}

// Loading, saving and naming the file all go through this list, so a new section must be added
// here as well as as a member, and the array size raised here, in the header and in SectionsFile.
// The pointers lead into this object and live as long as it does.
std::array<TCvnSettingObject*, 6> TCvnMainSetting::Sections() {
    return {&FLibSet, &FLocalSet, &FPlaySet, &FPlaylistSet, &FMyHabitsSet, &FWebSet};
}

void TCvnMainSetting::SetOptionsFileName(const std::string& name) {
    FOptionsFileName = name;
    for (TCvnSettingObject* section : Sections())
        section->SetOptionsFileName(name);
}

void TCvnMainSetting::Load() {
    std::unique_ptr<platform::IniFile> file;
    // Without a name the pointer stays null, and LoadFrom then sets the defaults instead of
    // leaving the old values in place.
    if (!FOptionsFileName.empty())
        file = std::make_unique<platform::IniFile>(FOptionsFileName);
    LoadFrom(file.get());
}

void TCvnMainSetting::LoadFrom(const platform::IniFile* file) {
    // The sections only read through it while loading.
    const SectionsFile open(Sections(), const_cast<platform::IniFile*>(file));
    // The guard above needs its name: an unnamed temporary would be destroyed at once, and the
    // sections would load without a file.
    for (TCvnSettingObject* section : Sections())
        section->Load();
}

bool TCvnMainSetting::Save() {
    // Having no file name is not reported as a failed save; the caller only gets false.
    if (FOptionsFileName.empty())
        return false;
    // Opening reads the whole file, so what the sections do not write survives.
    platform::IniFile file(FOptionsFileName);
    // SaveTo takes the file back from the sections before it returns, so none of them holds it
    // when it is closed below.
    SaveTo(file);
    // Close tells whether the save worked; its result passes through the user notices, and their
    // answer is what the caller gets.
    return platform::Notices().NoteSave(platform::SaveKind::Settings, file.Close());
}

// Each section writes just its own keys into the given file. Closing it is left to the caller,
// which lets an ini held in memory be filled the same way.
void TCvnMainSetting::SaveTo(platform::IniFile& file) {
    const SectionsFile open(Sections(), &file);
    for (TCvnSettingObject* section : Sections())
        section->Save();
}
