/*
 * Tests the settings store and the user-folder helpers in temporary folders. Values written
 * through one SettingsStore must be read back by a new store on the same file. A store whose path
 * runs through a plain file must report failed writes. UserFolder must build paths under
 * XDG_DATA_HOME and create them, with an extra "emulated" level when that switch is on.
 */
#include "platform/settings_store.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/folders.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

TEST(SettingsStore, ValuesSurviveAReopen) {
    test::TempDir dir;
    const auto file = dir / "settings.ini";
    {
        SettingsStore store(file);
        // A key that was never set reads as empty, which the test checks as false.
        EXPECT_FALSE(store.GetString("LANGUAGE"));
        EXPECT_TRUE(store.SetString("LANGUAGE", "1"));
        EXPECT_TRUE(store.SetInt("SkinIndex", 3));
    }
    SettingsStore reopened(file);
    EXPECT_EQ(reopened.GetString("LANGUAGE"), "1");
    EXPECT_EQ(reopened.GetInt("SkinIndex"), 3);
    EXPECT_FALSE(reopened.GetInt("Missing"));
    reopened.Remove("SkinIndex");
    // A fresh store on the same file shows that the removal was written out, not only dropped from
    // memory.
    EXPECT_FALSE(SettingsStore(file).GetInt("SkinIndex"));
}

TEST(SettingsStore, AStoreThatCannotBeWrittenSaysSo) {
    test::TempDir dir;
    dir.Write("blocker", "not a folder");
    // "blocker" is a plain file, so no folder can hold settings.ini under it and every write must
    // return false.
    SettingsStore store(dir / "blocker" / "settings.ini");
    EXPECT_FALSE(store.SetString("LANGUAGE", "0"));
}

TEST(Folders, UserFolderFollowsXdgDataHomeAndIsCreated) {
    test::TempDir dir;
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    const auto folder = UserFolder("MousePad");
    // The variable is unset straight after the call, so later tests do not inherit the temporary
    // folder.
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(folder, dir.path() / "TALONYX" / "MousePad");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(Folders, EmulatedDevicesKeepTheirFilesApart) {
    test::TempDir dir;
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    UseEmulatedUserFolders(true);
    const auto folder = UserFolder("keyboard");
    // The emulated switch is global, so it is turned off again before the second lookup and before
    // other tests run.
    UseEmulatedUserFolders(false);
    const auto real = UserFolder("keyboard");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(folder, dir.path() / "TALONYX" / "emulated" / "keyboard");
    EXPECT_EQ(real, dir.path() / "TALONYX" / "keyboard");
}

} // namespace
} // namespace talonyx
