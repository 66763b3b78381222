#pragma once

#include "core/CvnComponent.h"
#include "core/CvnPlaylistSortMode.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class IniFile;
}

// The options file keeps enumerations as their ordinals: never reorder values.
enum class TCvnSongListDisplayMode : uint8_t {
    sdmFileName,
    sdmFileNameSingerTitle,
    sdmSingerTitle,
    sdmSingerTitleFileName,
    sdmNone
};
enum class TCvnPlaylistDisplayMode : uint8_t {
    pdmFileName,
    pdmFileNameSingerTitle,
    pdmSingerTitle,
    pdmSingerTitleFileName,
    pdmNone
};
enum class TCvnUltraPlaylistShowMode : uint8_t { plsmTextList, plsmButtonList };
enum class TCvnSongDisplayType : uint8_t { sdtAutoDetect, sdtSongName, sdtFileName };

// One section of the options file. The file is open only while the main
// settings object loads or saves; at other times reads give the defaults and
// writes do nothing.
class TCvnSettingObject : public TCvnComponent {
public:
    explicit TCvnSettingObject(std::string section) : FSection(std::move(section)) {}

    virtual void Load() {}
    virtual void Save() {}

    const std::string& OptionsFileName() const { return FOptionsFileName; }
    void SetOptionsFileName(const std::string& name);
    platform::IniFile* IniFile() const { return FIniFile; }
    void SetIniFile(platform::IniFile* file) { FIniFile = file; }
    const std::string& Section() const { return FSection; }

protected:
    virtual void OptionsFileAssigned() {}
    virtual void OptionsFileCleared() {}

    virtual int32_t ReadInteger(std::string_view key, int32_t defaultValue) const;
    virtual std::string ReadString(std::string_view key, const std::string& defaultValue) const;
    virtual bool ReadBool(std::string_view key, bool defaultValue) const;
    virtual void WriteInteger(std::string_view key, int32_t value);
    virtual void WriteString(std::string_view key, const std::string& value);
    virtual void WriteBool(std::string_view key, bool value);

    // An enumeration stored as its ordinal; an ordinal outside first..last reads as the default.
    template <typename E> E ReadEnum(std::string_view key, E defaultValue, E lastValue) const {
        const int32_t ordinal = ReadInteger(key, static_cast<int32_t>(defaultValue));
        return ordinal >= 0 && ordinal <= static_cast<int32_t>(lastValue) ? static_cast<E>(ordinal)
                                                                          : defaultValue;
    }
    template <typename E> void WriteEnum(std::string_view key, E value) {
        WriteInteger(key, static_cast<int32_t>(value));
    }

private:
    std::string FOptionsFileName;
    platform::IniFile* FIniFile = nullptr;
    std::string FSection;
};

// Section "Librarys".
class TCvnLibrarySetting : public TCvnSettingObject {
public:
    TCvnLibrarySetting() : TCvnSettingObject("Librarys") {}
    void Load() override;
    void Save() override;

    TCvnSongListDisplayMode DisplayMode() const { return FDisplayMode; }
    void SetDisplayMode(TCvnSongListDisplayMode value) { FDisplayMode = value; }

private:
    TCvnSongListDisplayMode FDisplayMode = TCvnSongListDisplayMode::sdmFileName;
};

// Section "Scan Local Computer": how far the scan of this computer got.
class TCvnLocalSetting : public TCvnSettingObject {
public:
    TCvnLocalSetting() : TCvnSettingObject("Scan Local Computer") {}
    void Load() override;
    void Save() override;

    bool QuickSearched() const { return FQuickSearched; }
    void SetQuickSearched(bool value) { FQuickSearched = value; }
    bool MyComputerScanned() const { return FMyComputerScanned; }
    void SetMyComputerScanned(bool value) { FMyComputerScanned = value; }
    const std::string& LastPath() const { return FLastPath; }
    void SetLastPath(std::string value) { FLastPath = std::move(value); }
    bool SkipLast() const { return FSkipLast; }
    void SetSkipLast(bool value) { FSkipLast = value; }
    bool RemoteDiskScanned() const { return FRemoteDiskScanned; }
    void SetRemoteDiskScanned(bool value) { FRemoteDiskScanned = value; }

private:
    bool FQuickSearched = false;
    bool FMyComputerScanned = false;
    std::string FLastPath;
    bool FSkipLast = false;
    bool FRemoteDiskScanned = false;
};

// Section "Playback".
class TCvnPlayKernelSetting : public TCvnSettingObject {
public:
    TCvnPlayKernelSetting() : TCvnSettingObject("Playback") {}
    void Load() override;
    void Save() override;

    bool Repeated() const { return FRepeated; }
    void SetRepeated(bool value) { FRepeated = value; }
    bool Shuffled() const { return FShuffled; }
    void SetShuffled(bool value) { FShuffled = value; }
    // True until the first Load, which gives false when the file lacks the key.
    bool AlwaysOnTop() const { return FAlwaysOnTop; }
    void SetAlwaysOnTop(bool value) { FAlwaysOnTop = value; }
    // Lives only for this run: never stored.
    bool StartupOnlyTrayIcon() const { return FStartupOnlyTrayIcon; }
    void SetStartupOnlyTrayIcon(bool value) { FStartupOnlyTrayIcon = value; }

private:
    bool FRepeated = false;
    bool FShuffled = false;
    bool FAlwaysOnTop = true;
    bool FStartupOnlyTrayIcon = false;
};

// Section "Playlists": how the Now Playing list is shown.
class TCvnPlaylistSetting : public TCvnSettingObject {
public:
    TCvnPlaylistSetting() : TCvnSettingObject("Playlists") {}
    void Load() override;
    void Save() override;

    TCvnPlaylistDisplayMode DisplayMode() const { return FDisplayMode; }
    void SetDisplayMode(TCvnPlaylistDisplayMode value) { FDisplayMode = value; }
    TCvnPlaylistSortMode SortMode() const { return FSortMode; }
    void SetSortMode(TCvnPlaylistSortMode value) { FSortMode = value; }
    TCvnUltraPlaylistShowMode ShowMode() const { return FShowMode; }
    void SetShowMode(TCvnUltraPlaylistShowMode value) { FShowMode = value; }
    TCvnSongDisplayType SongDisplayType() const { return FSongDisplayType; }
    void SetSongDisplayType(TCvnSongDisplayType value) { FSongDisplayType = value; }
    bool PlayPanelVisibled() const { return FPlayPanelVisibled; }
    void SetPlayPanelVisibled(bool value) { FPlayPanelVisibled = value; }

private:
    TCvnPlaylistDisplayMode FDisplayMode = TCvnPlaylistDisplayMode::pdmFileName;
    TCvnPlaylistSortMode FSortMode = TCvnPlaylistSortMode::psmTitle;
    TCvnUltraPlaylistShowMode FShowMode = TCvnUltraPlaylistShowMode::plsmTextList;
    TCvnSongDisplayType FSongDisplayType = TCvnSongDisplayType::sdtAutoDetect;
    bool FPlayPanelVisibled = true;
};

// Section "MyHabits": how many entries the habit lists keep.
class TCvnMyHabitsSetting : public TCvnSettingObject {
public:
    static constexpr int32_t kDefaultRecentlyPlayedSongCount = 50;
    static constexpr int32_t kDefaultTopHitsSongCount = 50;
    static constexpr int32_t kDefaultTopHitsArtistCount = 20;

    TCvnMyHabitsSetting() : TCvnSettingObject("MyHabits") {}
    void Load() override;
    void Save() override;

    int32_t MaxRecentlyPlayedSongCount() const { return FMaxRecentlyPlayedSongCount; }
    void SetMaxRecentlyPlayedSongCount(int32_t value) { FMaxRecentlyPlayedSongCount = value; }
    int32_t MaxTopHitsSongCount() const { return FMaxTopHitsSongCount; }
    void SetMaxTopHitsSongCount(int32_t value) { FMaxTopHitsSongCount = value; }
    int32_t MaxTopHitsArtistCount() const { return FMaxTopHitsArtistCount; }
    void SetMaxTopHitsArtistCount(int32_t value) { FMaxTopHitsArtistCount = value; }

private:
    // A negative count reads as the default.
    int32_t ReadCount(std::string_view key, int32_t defaultValue) const;

    int32_t FMaxRecentlyPlayedSongCount = kDefaultRecentlyPlayedSongCount;
    int32_t FMaxTopHitsSongCount = kDefaultTopHitsSongCount;
    int32_t FMaxTopHitsArtistCount = kDefaultTopHitsArtistCount;
};

// Section "Web": the pages behind Help > Product Support and the About box's
// link, each an http or https address that the user writes into the file
// (empty: the program's own help). The program never writes them, so they
// stay as the user left them.
class TCvnWebSetting : public TCvnSettingObject {
public:
    TCvnWebSetting() : TCvnSettingObject("Web") {}
    void Load() override;

    const std::string& SupportAddress() const { return FSupportAddress; }
    void SetSupportAddress(std::string value) { FSupportAddress = std::move(value); }
    const std::string& AboutAddress() const { return FAboutAddress; }
    void SetAboutAddress(std::string value) { FAboutAddress = std::move(value); }

private:
    std::string FSupportAddress;
    std::string FAboutAddress;
};

// The user's options in the options file, one object per section. Load reads
// every section and Save writes them back; sections and keys of the file that
// these objects do not know (the tips section, for one) are kept. User-interface thread.
class TCvnMainSetting : public TCvnComponent {
public:
    TCvnMainSetting() = default;
    TCvnMainSetting(const TCvnMainSetting&) = delete;
    TCvnMainSetting& operator=(const TCvnMainSetting&) = delete;

    const std::string& OptionsFileName() const { return FOptionsFileName; }
    void SetOptionsFileName(const std::string& name);

    // A missing or unreadable file, or no file name, gives every option its default.
    void Load();
    // True when the options reached the file; false without a file name or
    // when it could not be written, and the old file is then left as it was.
    bool Save();
    // Load and Save without the file: from an ini held in memory (none gives
    // the defaults), and into one.
    void LoadFrom(const platform::IniFile* file);
    void SaveTo(platform::IniFile& file);

    TCvnLibrarySetting& LibSet() { return FLibSet; }
    TCvnLocalSetting& LocalSet() { return FLocalSet; }
    TCvnPlayKernelSetting& PlaySet() { return FPlaySet; }
    TCvnPlaylistSetting& PlaylistSet() { return FPlaylistSet; }
    TCvnMyHabitsSetting& MyHabitsSet() { return FMyHabitsSet; }
    TCvnWebSetting& WebSet() { return FWebSet; }

private:
    // In load and save order.
    std::array<TCvnSettingObject*, 6> Sections();

    std::string FOptionsFileName;
    TCvnLibrarySetting FLibSet;
    TCvnLocalSetting FLocalSet;
    TCvnPlayKernelSetting FPlaySet;
    TCvnPlaylistSetting FPlaylistSet;
    TCvnMyHabitsSetting FMyHabitsSet;
    TCvnWebSetting FWebSet;
};
