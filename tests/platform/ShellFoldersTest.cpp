/*
 * Checks how shell folders are mapped to places on Linux, in three layers. The parser is fed a
 * text directly; the fixture tests then make real folders and a user-dirs.dirs file in the home
 * and ask ShellFolderPath; the last test pins the fixed system folders. The fixture tests share
 * one home, so each has to be cleaned up before the next begins.
 */
#include "platform/ShellFolders.h"

#include "platform/ProgramPaths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace platform;

namespace {

TEST(ShellFolders, UserDirsTextExpandsHomeAndRejectsRelativeValues) {
    // The lines cover a comment, a home-relative value, escaped quotes with a CR LF ending, a
    // relative value, the bare home and a setting that is commented out.
    const std::string text = "# written by xdg-user-dirs-update\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                             "XDG_DOCUMENTS_DIR=\"/data/My \\\"Docs\\\"\"\r\n"
                             "XDG_TEMPLATES_DIR=\"Vorlagen\"\n"
                             "XDG_MUSIC_DIR=\"$HOME\"\n"
                             "#XDG_VIDEOS_DIR=\"$HOME/Videos\"\n";
    const std::string home = "/home/u";
    EXPECT_EQ(UserDirFromText(text, "XDG_DESKTOP_DIR", home), "/home/u/Schreibtisch");
    EXPECT_EQ(UserDirFromText(text, "XDG_DOCUMENTS_DIR", home), "/data/My \"Docs\"");
    // A relative value such as Vorlagen is dropped, not joined to the home.
    EXPECT_EQ(UserDirFromText(text, "XDG_TEMPLATES_DIR", home), "");
    EXPECT_EQ(UserDirFromText(text, "XDG_MUSIC_DIR", home), "/home/u");
    EXPECT_EQ(UserDirFromText(text, "XDG_VIDEOS_DIR", home), "");
    // A name that is merely the beginning of a key must not match it.
    EXPECT_EQ(UserDirFromText(text, "XDG_DESKTOP", home), "");
}

// Works in the home folder that HomeFolder reports and removes what its tests put there. A test
// that makes another folder has to add it to the list in TearDown, or it stays for the tests that
// follow.
class ShellFoldersInHome : public testing::Test {
protected:
    void TearDown() override {
        // The error_code overloads do not throw for file system errors, so a folder the test did
        // not make does no harm here.
        std::error_code error;
        for (const char* name : {"Desktop", "Documents", "Templates", "Dokumente", ".local/share/fonts"})
            std::filesystem::remove_all(FHome + "/" + name, error);
        std::filesystem::remove(UserDirsFile(), error);
    }
    static std::string UserDirsFile() { return XdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs"; }
    void MakeFolder(const std::string& name) { std::filesystem::create_directories(FHome + "/" + name); }

    const std::string FHome = HomeFolder();
};

TEST_F(ShellFoldersInHome, DefaultFoldersCountOnlyWhenTheyExist) {
    MakeFolder("Desktop");
    MakeFolder("Documents");
    MakeFolder(".local/share/fonts");
    EXPECT_EQ(ShellFolderPath(ShellFolder::Desktop), FHome + "/Desktop");
    EXPECT_EQ(ShellFolderPath(ShellFolder::Personal), FHome + "/Documents");
    // Templates was not made, so the answer is empty and not a path that leads nowhere.
    EXPECT_EQ(ShellFolderPath(ShellFolder::Templates), "");
    EXPECT_EQ(ShellFolderPath(ShellFolder::Fonts), FHome + "/.local/share/fonts");
    // These two are expected to be the XDG folders themselves, though the test makes neither.
    EXPECT_EQ(ShellFolderPath(ShellFolder::ApplicationData), XdgFolder("XDG_DATA_HOME", ".local/share"));
    EXPECT_EQ(ShellFolderPath(ShellFolder::Cache), XdgFolder("XDG_CACHE_HOME", ".cache"));
    // These kinds have no counterpart here and give an empty path. The number in the message tells
    // which one failed.
    for (ShellFolder none : {ShellFolder::Cookies, ShellFolder::Favorites, ShellFolder::History,
                             ShellFolder::NetHood, ShellFolder::Programs, ShellFolder::Recent,
                             ShellFolder::SendTo, ShellFolder::StartMenu, ShellFolder::Startup})
        EXPECT_EQ(ShellFolderPath(none), "") << static_cast<int>(none);
}

TEST_F(ShellFoldersInHome, UserDirsFileWinsAndTheHomeItselfIsEmpty) {
    MakeFolder("Desktop");
    MakeFolder("Dokumente");
    MakeFolder("Templates");
    // With the trailing slash the desktop is still the home itself, so it counts as none, even
    // though a Desktop folder exists.
    corvane_test::WriteFile(UserDirsFile(), "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                                            "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(ShellFolderPath(ShellFolder::Desktop), "");
    EXPECT_EQ(ShellFolderPath(ShellFolder::Personal), FHome + "/Dokumente");
    EXPECT_EQ(ShellFolderPath(ShellFolder::Templates), FHome + "/Templates"); // not in the file
}

TEST_F(ShellFoldersInHome, UnreadableUserDirsFileFallsBackToTheDefaults) {
    MakeFolder("Desktop");
    // mkfifo does not create parent folders, so the configuration folder has to exist first.
    std::filesystem::create_directories(std::filesystem::path(UserDirsFile()).parent_path());
    // A named pipe with no writer would block a plain open for ever.
    ASSERT_EQ(::mkfifo(UserDirsFile().c_str(), 0600), 0);
    EXPECT_EQ(ShellFolderPath(ShellFolder::Desktop), FHome + "/Desktop");
    // The pipe has to go first, since opening it for writing would wait for a reader.
    std::filesystem::remove(UserDirsFile());
    // The setting after the 102400 filler bytes names another folder than the default, so it would
    // show if the file were parsed after all.
    corvane_test::WriteFile(UserDirsFile(), std::string(100 * 1024, '#') + "\nXDG_DESKTOP_DIR=\"/\"\n");
    EXPECT_EQ(ShellFolderPath(ShellFolder::Desktop), FHome + "/Desktop") << "far too large to be the file";
}

// These paths end in a slash, unlike those ShellFolderPath gives.
TEST(ShellFolders, SystemFolders) {
    EXPECT_EQ(WindowsFolder(), "/usr/");
    EXPECT_EQ(SystemFolder(), "/usr/lib/");
    EXPECT_EQ(ProgramFilesFolder(), "/opt/");
    EXPECT_EQ(TempFolder(), corvane_test::SandboxRoot() + "/tmp/");
}

} // namespace
