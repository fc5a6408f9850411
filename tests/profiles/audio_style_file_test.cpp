/*
 * Tests AudioStyleFile, which reads the user's audio lighting styles with a default file as
 * fallback. A missing user file is created as a copy of the defaults. A save rewrites the style
 * section and keeps members it does not know. A reset writes the defaults back. Malformed values
 * load as fixed results instead of failing, and with neither file present the built-in defaults
 * are used and nothing is written.
 */
#include <gtest/gtest.h>

#include "profiles/audio_style_file.h"
#include "profiles/json_file.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

// The default file is read from the source tree, so the test checks the data that ship with the
// program.
const std::filesystem::path kDefaults =
    std::filesystem::path(TALONYX_SOURCE_DIR) / "DefaultData" / "AudioFile.json";

TEST(AudioStyleFile, AMissingUserFileBecomesACopyOfTheDefaultsAndSavesKeepOtherMembers) {
    test::TempDir dir;
    const auto user = dir / "TALONYX" / "AudioFile.json";
    AudioStyleFile file(kDefaults, user);
    AudioStyleSet set = file.Load();
    EXPECT_EQ(ReadJsonFile(user), ReadJsonFile(kDefaults));
    EXPECT_EQ(set.names[1], "第二组");

    // Something another version wrote beside the styles survives a save.
    Json::Value withExtra = ReadJsonFile(user);
    withExtra["Other"] = 5;
    withExtra["Device"]["More"] = "kept";
    // Extra members go at the top level and inside "Device", so the save must merge into the
    // existing document, not replace the section.
    WriteJsonFile(user, withExtra);
    AudioStyleFile again(kDefaults, user);
    set = again.Load();
    set.selected = 3;
    set.names[3] = "bass";
    set.colours[3] = {1, 2, 3};
    ASSERT_TRUE(again.Save(set));
    const Json::Value saved = ReadJsonFile(user);
    EXPECT_EQ(saved["Other"], 5);
    EXPECT_EQ(saved["Device"]["More"], "kept");
    // The section that was written must read back as exactly the set that was saved.
    EXPECT_EQ(ReadAudioStyleSet(saved["Device"]), set);
    EXPECT_EQ(set.SelectedColour(), (std::array<uint8_t, 3>{1, 2, 3}));

    // A reset must return the default set and leave the user file equal to the default file.
    EXPECT_EQ(again.ResetToDefaults(), ReadAudioStyleSet(ReadJsonFile(kDefaults)["Device"]));
    EXPECT_EQ(ReadJsonFile(user), ReadJsonFile(kDefaults));
}

TEST(AudioStyleFile, HostileOrMissingValues) {
    test::TempDir dir;
    const auto user = dir.Write("AudioFile.json", R"({"Device": {"AudioLightInfo": {
        "nAudioStyle": 7, "nStyleR0": 300, "nStyleG0": -5, "nStyleB0": "9", "nStyleR1": 1e30,
        "nStyleName1": 12, "nStyleName2": {"a": 1}, "nStyleName3": "ok"}}})");
    // The default path does not exist, so everything comes from the hostile user file.
    AudioStyleFile file(dir / "missing-default.json", user);
    const AudioStyleSet set = file.Load();
    // The test expects the out-of-range selection 7 to be read as 3.
    EXPECT_EQ(set.selected, 3);
    EXPECT_EQ(set.colours[0], (std::array<uint8_t, 3>{9, 0, 0}));
    EXPECT_EQ(set.colours[1][0], 9);
    // Names are read from keys one higher than their index, so the number in nStyleName1 and the
    // object in nStyleName2 come out empty, and the text in nStyleName3 lands in names[2].
    EXPECT_EQ(set.names[0], "");
    EXPECT_EQ(set.names[1], "");
    EXPECT_EQ(set.names[2], "ok");

    // No user file and no default: the built-in defaults, and nothing is written.
    test::TempDir empty;
    AudioStyleFile none(empty / "missing-default.json", empty / "AudioFile.json");
    // With neither file present, Load gives the built-in defaults.
    EXPECT_EQ(none.Load(), AudioStyleSet{});
    EXPECT_FALSE(std::filesystem::exists(empty / "AudioFile.json"));
    // A document without the section reads as the built-in defaults too.
    EXPECT_EQ(ReadAudioStyleSet(Json::Value(Json::arrayValue)), AudioStyleSet{});
}

} // namespace
} // namespace talonyx
