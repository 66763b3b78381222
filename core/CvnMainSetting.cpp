#include "core/CvnMainSetting.h"

#include "platform/IniFile.h"

#include <memory>

namespace {

// Hands the sections an open options file for the duration of one Load or
// Save, and takes it back on every way out.
class SectionsFile {
public:
    SectionsFile(const std::array<TCvnSettingObject*, 6>& sections, platform::IniFile* file)
        : FSections(sections) {
        for (TCvnSettingObject* section : FSections)
            section->SetIniFile(file);
    }
    ~SectionsFile() {
        for (TCvnSettingObject* section : FSections)
            section->SetIniFile(nullptr);
    }
    SectionsFile(const SectionsFile&) = delete;
    SectionsFile& operator=(const SectionsFile&) = delete;

private:
    std::array<TCvnSettingObject*, 6> FSections;
};

} // namespace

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

void TCvnLibrarySetting::Load() {
    FDisplayMode =
        ReadEnum("DisplayMode", TCvnSongListDisplayMode::sdmFileName, TCvnSongListDisplayMode::sdmNone);
}

void TCvnLibrarySetting::Save() {
    WriteEnum("DisplayMode", FDisplayMode);
}

// "MyComputerScaned" is spelled so in existing options files.
void TCvnLocalSetting::Load() {
    FQuickSearched = ReadBool("QuickSearched", false);
    FMyComputerScanned = ReadBool("MyComputerScaned", false);
    FLastPath = ReadString("LastPath", "");
    FSkipLast = ReadBool("SkipLast", false);
    FRemoteDiskScanned = ReadBool("RemoteDiskScanned", false);
}

void TCvnLocalSetting::Save() {
    WriteBool("QuickSearched", FQuickSearched);
    WriteBool("MyComputerScaned", FMyComputerScanned);
    WriteString("LastPath", FLastPath);
    WriteBool("SkipLast", FSkipLast);
    WriteBool("RemoteDiskScanned", FRemoteDiskScanned);
}

void TCvnPlayKernelSetting::Load() {
    FRepeated = ReadBool("Repeated", false);
    FShuffled = ReadBool("Shuffled", false);
    FAlwaysOnTop = ReadBool("AlwaysOnTop", false);
}

void TCvnPlayKernelSetting::Save() {
    WriteBool("Repeated", FRepeated);
    WriteBool("Shuffled", FShuffled);
    WriteBool("AlwaysOnTop", FAlwaysOnTop);
}

void TCvnPlaylistSetting::Load() {
    FDisplayMode =
        ReadEnum("DisplayMode", TCvnPlaylistDisplayMode::pdmFileName, TCvnPlaylistDisplayMode::pdmNone);
    FSortMode = ReadEnum("SortMode", TCvnPlaylistSortMode::psmTitle, TCvnPlaylistSortMode::psmNone);
    FShowMode = ReadEnum("ShowMode", TCvnUltraPlaylistShowMode::plsmTextList,
                         TCvnUltraPlaylistShowMode::plsmButtonList);
    FSongDisplayType =
        ReadEnum("SongDisplayType", TCvnSongDisplayType::sdtAutoDetect, TCvnSongDisplayType::sdtFileName);
    FPlayPanelVisibled = ReadBool("PlayPanelVisibled", true);
}

void TCvnPlaylistSetting::Save() {
    WriteEnum("DisplayMode", FDisplayMode);
    WriteEnum("SortMode", FSortMode);
    WriteEnum("ShowMode", FShowMode);
    WriteEnum("SongDisplayType", FSongDisplayType);
    WriteBool("PlayPanelVisibled", FPlayPanelVisibled);
}

int32_t TCvnMyHabitsSetting::ReadCount(std::string_view key, int32_t defaultValue) const {
    const int32_t count = ReadInteger(key, defaultValue);
    return count >= 0 ? count : defaultValue;
}

void TCvnMyHabitsSetting::Load() {
    FMaxRecentlyPlayedSongCount = ReadCount("MaxRecentlyPlayedSongCount", kDefaultRecentlyPlayedSongCount);
    FMaxTopHitsSongCount = ReadCount("MaxTopHitsSongCount", kDefaultTopHitsSongCount);
    FMaxTopHitsArtistCount = ReadCount("MaxTopHitsArtistCount", kDefaultTopHitsArtistCount);
}

void TCvnMyHabitsSetting::Save() {
    WriteInteger("MaxRecentlyPlayedSongCount", FMaxRecentlyPlayedSongCount);
    WriteInteger("MaxTopHitsSongCount", FMaxTopHitsSongCount);
    WriteInteger("MaxTopHitsArtistCount", FMaxTopHitsArtistCount);
}

void TCvnWebSetting::Load() {
    FSupportAddress = ReadString("SupportAddress", "");
    FAboutAddress = ReadString("AboutAddress", "");
}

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
    if (!FOptionsFileName.empty())
        file = std::make_unique<platform::IniFile>(FOptionsFileName);
    const SectionsFile open(Sections(), file.get());
    for (TCvnSettingObject* section : Sections())
        section->Load();
}

bool TCvnMainSetting::Save() {
    if (FOptionsFileName.empty())
        return false;
    // Opening reads the whole file, so what the sections do not write survives.
    platform::IniFile file(FOptionsFileName);
    {
        const SectionsFile open(Sections(), &file);
        for (TCvnSettingObject* section : Sections())
            section->Save();
    }
    return file.Close();
}
