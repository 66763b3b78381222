#pragma once

#include "library/handoffs/CvnShareBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {
class IniFile;
}

// The Kazaa Media Desktop binding. The client lists its shared folders as
// values "Dir0", "Dir1", ... of the current user's key "Software\Kazaa\LocalContent",
// each "012345:" followed by a folder path, without gaps in the numbering;
// this program's own list lives in "ShareMan.dat". On Linux the registry is
// the program's own stand-in and nothing else reads the list: the values are
// kept exactly as the client would want them all the same.
class TCvnShareKazaa : public TCvnShareBase {
public:
    static constexpr std::string_view ShareFileName = "ShareMan.dat";
    static constexpr std::string_view ShareSection = "KazaaShareDir";
    static constexpr std::string_view ClientKey = "Software\\Kazaa\\";
    static constexpr std::string_view ContentKey = "LocalContent";
    static constexpr std::string_view MachineKey = "SOFTWARE\\Kazaa\\";
    static constexpr std::string_view InstallKey = "CloudLoad";
    static constexpr std::string_view PathPrefix = "012345:";
    // The client's values are looked for under these numbers only.
    static constexpr int MaxClientDirs = 3000;

    TCvnShareKazaa();

    bool GetInstalled() override;
    void Load() override;
    void Save() override;
    void ImportFromClient() override;
    void ExportAllToClient() override;
    void RemoveOwnFromClient() override;
    void AddDirToClient(const TCvnShareDirItem& item) override;
    void RemoveDirFromClient(const TCvnShareDirItem& item) override;

    static std::string ClientValueName(int number);

    // Load and Save without the file: the share list from an ini's bytes, and into one.
    void LoadFrom(const platform::IniFile& file);
    void SaveTo(platform::IniFile& file) const;

private:
    static std::map<int32_t, std::string> StoredItems(const platform::IniFile& file);
    std::string ShareFilePath() const;
};
