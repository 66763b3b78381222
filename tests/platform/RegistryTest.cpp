/*
 * Exercises the file-backed registry through its key objects: creating and opening keys, writing,
 * reading and deleting values, and a store that cannot be written. The last argument of Open
 * decides whether a lacking key is created or the open fails. Values are checked through a second
 * key object, so what one key writes has to reach keys opened later.
 */
#include "platform/Registry.h"

#include "platform/ProgramPaths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using platform::RegistryHive;
using platform::RegistryKey;

// The first check needs a registry in which no earlier test has made this key. Creating
// LocalContent then brings its parent into being, which the next open shows.
TEST(Registry, KeysExistOnlyOnceCreatedAndParentsOfCreatedKeysExist) {
    EXPECT_FALSE(RegistryKey::Open(RegistryHive::CurrentUser, "Software\\Kazaa\\", false));
    ASSERT_TRUE(RegistryKey::Open(RegistryHive::CurrentUser, "Software\\Kazaa\\LocalContent", true));

    EXPECT_TRUE(RegistryKey::Open(RegistryHive::CurrentUser, "SOFTWARE\\KAZAA\\", false))
        << "case-insensitive";
    EXPECT_TRUE(RegistryKey::Open(RegistryHive::CurrentUser, "software\\kazaa\\localcontent", false));
    EXPECT_FALSE(RegistryKey::Open(RegistryHive::CurrentUser, "Software\\Kaz", false)) << "whole names only";
    EXPECT_FALSE(RegistryKey::Open(RegistryHive::LocalMachine, "Software\\Kazaa", false))
        << "hives are apart";

    // Only the owner may enter the folder: the permission bits have to be exactly 0700.
    struct stat info {};
    ASSERT_EQ(::stat(platform::RegistryFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(Registry, ValuesRoundTripAnyBytesAndSurviveReopening) {
    // Each pair holds something a text format could lose: UTF-8 letters, blanks at both ends,
    // quotes, line breaks, a trailing backslash and an empty value name.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"Dir0", "012345:/home/u/Música/日本/"},
        {"Blanks", "  quoted \"and\" blank  "},
        {"Breaks", "a\\b\nc\r\nd\\"},
        {"", "/usr/bin/player"},
    };
    {
        // The inner scope ends the writing key before the values are read back.
        auto key = RegistryKey::Open(RegistryHive::CurrentUser, "Software\\Test", true);
        ASSERT_TRUE(key);
        for (const auto& [name, value] : values)
            ASSERT_TRUE(key->WriteString(name, value));
    }
    auto key = RegistryKey::Open(RegistryHive::CurrentUser, "Software\\Test", false);
    ASSERT_TRUE(key);
    for (const auto& [name, value] : values)
        EXPECT_EQ(key->ReadValue(name), value) << "value named \"" << name << "\"";
    EXPECT_EQ(key->ReadString("dir0"), values[0].second) << "names are case-insensitive";
    // ReadValue tells a missing value from an empty one, while ReadString gives an empty string
    // for it.
    EXPECT_FALSE(key->ReadValue("Dir1"));
    EXPECT_EQ(key->ReadString("Dir1"), "");
}

TEST(Registry, DeletedValueIsGoneForLaterKeysAndTheKeyStays) {
    auto key = RegistryKey::Open(RegistryHive::CurrentUser, "Software\\Test", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteString("Dir0", "a"));
    EXPECT_TRUE(key->DeleteValue("DIR0"));
    // The first delete matched in another case, so nothing is left for the second to find and it
    // reports false.
    EXPECT_FALSE(key->DeleteValue("Dir0"));

    auto again = RegistryKey::Open(RegistryHive::CurrentUser, "Software\\Test", false);
    ASSERT_TRUE(again) << "a key without values still exists";
    EXPECT_FALSE(again->ValueExists("Dir0"));
}

TEST(Registry, FailedWriteIsReported) {
    // The registry folder's place is taken by a file, so no hive can be written.
    corvane_test::WriteFile(platform::WorkPath() + "registry", "not a folder");
    EXPECT_FALSE(RegistryKey::Open(RegistryHive::CurrentUser, "Software\\Test", true));
}

} // namespace
