/*
 * Keeps a list of shared folders and mirrors it into another program's settings. Load and Save
 * open an ini file under the work path and leave the conversion to LoadFrom and SaveTo. Adding,
 * removing, importing and exporting work on numbered registry values and don't touch that file, so
 * a changed list has to be saved separately. A folder's number is its item's Id when a single one
 * is added or removed, and its place in the list when all are exported.
 */
#include "library/handoffs/CvnShareKazaa.h"

#include "core/CvnUtils.h"
#include "platform/IniFile.h"
#include "platform/MountTable.h"
#include "platform/Registry.h"
#include "platform/TextParsing.h"
#include "platform/UserNotices.h"

#include <filesystem>
#include <map>

namespace {

using platform::RegistryHive;
using platform::RegistryKey;

bool IsExistingFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

std::string ContentKeyPath() {
    return std::string(TCvnShareKazaa::ClientKey) + std::string(TCvnShareKazaa::ContentKey);
}

// The client's key, created when missing: sharing works whether or not the client is installed.
std::optional<RegistryKey> OpenClientContent() {
    return RegistryKey::Open(RegistryHive::CurrentUser, ContentKeyPath(), true);
}

std::string ItemKey(int32_t index) {
    return "Item" + std::to_string(index);
}

std::string WithoutPrefix(std::string value) {
    if (value.starts_with(TCvnShareKazaa::PathPrefix))
        value.erase(0, TCvnShareKazaa::PathPrefix.size());
    return value;
}

std::string ClientValue(const TCvnShareDirItem& item) {
    return std::string(TCvnShareKazaa::PathPrefix) + item.Directory();
}

} // namespace

TCvnShareKazaa::TCvnShareKazaa() {
    SetSoftName("Kazaa Media Desktop");
}

std::string TCvnShareKazaa::ClientValueName(int number) {
    return "Dir" + std::to_string(number);
}

std::string TCvnShareKazaa::ShareFilePath() const {
    return WorkPath() + std::string(ShareFileName);
}

bool TCvnShareKazaa::GetInstalled() {
    // Registry keys alone don't count as an installation: the ExeDir value must also name a folder
    // that still exists.
    if (!RegistryKey::Open(RegistryHive::LocalMachine, MachineKey, false))
        return false;
    const auto install = RegistryKey::Open(RegistryHive::LocalMachine,
                                           std::string(MachineKey) + std::string(InstallKey), false);
    if (!install)
        return false;
    const std::string folder = install->ReadString("ExeDir");
    return !folder.empty() && IsExistingFolder(AddTrailingBackslash(folder));
}

void TCvnShareKazaa::Load() {
    std::error_code error;
    // With no file the list keeps what it holds; the clearing is left to LoadFrom.
    if (!std::filesystem::exists(ShareFilePath(), error))
        return;
    LoadFrom(platform::IniFile(ShareFilePath()));
}

// The items the file holds, by index below its Count; the first of two keys
// for one index wins, as a lookup by name would find it. The walk is over the
// file's lines, not up to Count, which a damaged file may set to billions.
std::map<int32_t, std::string> TCvnShareKazaa::StoredItems(const platform::IniFile& file) {
    const int32_t count = file.ReadInteger(ShareSection, "Count", 0);
    std::map<int32_t, std::string> items;
    for (auto& [key, value] : file.Entries(ShareSection)) {
        if (key.size() <= 4 || !platform::EqualsIgnoringAsciiCase(std::string_view(key).substr(0, 4), "Item"))
            continue;
        const auto index = platform::ParseInt32(std::string_view(key).substr(4));
        // The number must be spelled as ItemKey spells it: "Item007" parses as 7 but is refused,
        // while "item7" passes because the prefix is rebuilt. With no Count the bound is 0 and
        // nothing is taken.
        if (index && *index >= 0 && *index < count && ItemKey(*index) == "Item" + key.substr(4))
            items.try_emplace(*index, std::move(value));
    }
    return items;
}

void TCvnShareKazaa::LoadFrom(const platform::IniFile& file) {
    Dirs()->Clear();
    // The map runs in index order, so the saved order returns whatever the order of the lines.
    // Gaps close up: Item0 and Item2 alone become two adjacent entries.
    for (auto& [index, rest] : StoredItems(file)) {
        if (rest.empty())
            continue;
        std::string idText;
        SplitFirstField(FieldSeparator, rest, idText);
        // Only Save writes the file, with 8-digit ids: anything else is damage, and the item is dropped.
        const auto dirId = platform::ParseInt32(idText);
        if (!dirId)
            continue;
        // A folder removed from its drive goes; one whose drive is unplugged
        // stays in its place, or every later item would take another's Id.
        const bool there = IsExistingFolder(rest);
        const bool driveMissing = !there && platform::IsOnMissingDrive(*platform::CurrentMounts(), rest);
        if (!there && !driveMissing)
            continue;
        TCvnShareDirItem* item = Dirs()->Add();
        item->SetDirId(*dirId);
        item->SetDirectory(rest);
        item->SetDriveMissing(driveMissing);
    }
}

void TCvnShareKazaa::Save() {
    platform::IniFile file(ShareFilePath());
    SaveTo(file);
    platform::Notices().NoteSave(platform::SaveKind::ShareList, file.Close());
}

void TCvnShareKazaa::SaveTo(platform::IniFile& file) const {
    // Keys of a longer earlier list aren't deleted here: after going from five items to three,
    // Item3 and Item4 may remain, and StoredItems skips them as not below Count.
    file.WriteInteger(ShareSection, "Count", Dirs()->Count());
    for (int32_t index = 0; index < Dirs()->Count(); ++index) {
        const TCvnShareDirItem* item = Dirs()->Item(index);
        file.WriteString(ShareSection, ItemKey(index),
                         FormatIdKey(item->DirId()) + std::string(FieldSeparator) + item->Directory());
    }
}

void TCvnShareKazaa::AddDirToClient(const TCvnShareDirItem& item) {
    if (auto key = OpenClientContent())
        key->WriteString(ClientValueName(item.Id()), ClientValue(item));
}

// The item must still have the Id its value was written under.
void TCvnShareKazaa::RemoveDirFromClient(const TCvnShareDirItem& item) {
    auto key = OpenClientContent();
    if (!key)
        return;
    // With Dir0 to Dir3 and Id 1, Dir1 is deleted, Dir2's value moves to Dir1, Dir3's to Dir2, and
    // the leftover Dir3 goes last. For the highest number the loop finds nothing and this delete
    // is the whole job.
    key->DeleteValue(ClientValueName(item.Id()));
    // The client numbers its folders without gaps: the ones above move down by one.
    int last = -1;
    for (int number = item.Id() + 1;; ++number) {
        const std::string value = key->ReadString(ClientValueName(number));
        if (value.empty())
            break;
        key->WriteString(ClientValueName(number - 1), value);
        last = number;
    }
    if (last >= 0)
        key->DeleteValue(ClientValueName(last));
}

void TCvnShareKazaa::ExportAllToClient() {
    // Returning before the key is opened keeps an empty list from creating it.
    if (Dirs()->Count() == 0)
        return;
    auto key = OpenClientContent();
    if (!key)
        return;
    for (int32_t index = 0; index < Dirs()->Count(); ++index)
        key->WriteString(ClientValueName(index), ClientValue(*Dirs()->Item(index)));
}

void TCvnShareKazaa::ImportFromClient() {
    const auto key = OpenClientContent();
    if (!key)
        return;
    // Unlike the renumbering in RemoveDirFromClient, this doesn't stop at a gap: all numbers below
    // MaxClientDirs are tried. The folders found join those already listed.
    for (int number = 0; number < MaxClientDirs; ++number) {
        const std::string value = key->ReadString(ClientValueName(number));
        if (value.empty())
            continue;
        const std::string path = WithoutPrefix(value);
        if (!IsExistingFolder(path))
            continue;
        TCvnShareDirItem* item = Dirs()->Add();
        item->SetDirectory(path);
    }
}

void TCvnShareKazaa::RemoveOwnFromClient() {
    // Both keys are opened without creating them, since a missing key leaves nothing to remove.
    if (Dirs()->Count() == 0 || !RegistryKey::Open(RegistryHive::CurrentUser, ClientKey, false))
        return;
    auto key = RegistryKey::Open(RegistryHive::CurrentUser, ContentKeyPath(), false);
    if (!key)
        return;
    for (int number = 0; number < MaxClientDirs; ++number) {
        const std::string value = key->ReadString(ClientValueName(number));
        // The prefix comes off and the trailing separator goes on before the lookup, which is by
        // folder path. Values for folders outside the list stay.
        if (!value.empty() && Dirs()->IndexOf(AddTrailingBackslash(WithoutPrefix(value))) >= 0)
            key->DeleteValue(ClientValueName(number));
    }
}
