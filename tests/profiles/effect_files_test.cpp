/*
 * Tests how custom lighting effects are read. A configuration lists effects in rows, and each
 * effect's "Guid" names a ".light" file in the same folder. That file holds the steps either at
 * the top level or under "LightInfo". The fixture writes these files and loads the configuration.
 * StepsOf then selects an effect through the settings, reads the light info and asks for that
 * effect's steps.
 */
#include <gtest/gtest.h>

#include "profile_test_util.h"
#include "profiles/effect_files.h"

namespace talonyx {
namespace {

using test::LoadSettings;
using test::TempDir;

constexpr const char* kSteps = R"([
    {"LEDREGMode": 0, "LEDBrightness": 4, "LEDSpeed": 2, "LEDDirection": 1, "LEDMultiColor": 1,
     "red": 255, "green": 128, "blue": 300, "Time": 1500, "Cyle": 3},
    {"LEDREGMode": 1, "Time": 70000}])";
// Both file layouts should give these steps. The "blue" value 300 keeps only its low byte (300 −
// 256 = 44), while "Time" 70000 stays whole. The second step's missing members read as 0.
const std::vector<EffectStep> kExpected{{0, 4, 2, 1, 1, 255, 128, 44, {}, 1500, 3},
                                        {1, 0, 0, 0, 0, 0, 0, 0, {}, 70000, 0}};

// A user folder with a lighting configuration naming two custom effects in row 0 and one in row 1.
class CustomEffect : public testing::Test {
protected:
    CustomEffect() {
        // Row 0 holds three cases: a named file, an entry with no "Guid", and a "Guid" that climbs
        // out of the folder. Row 1 holds one entry.
        dir_.Write("user/orvel_light.config", R"({"LightInfo": [
            [{"LightName": "Mine", "Guid": "2024_01_01_00_00_00_000"}, {"LightName": "No file"},
             {"LightName": "Escape", "Guid": "../outside"}],
            [{"LightName": "Row 1", "Guid": "row1"}]]})");
        dir_.Write("user/2024_01_01_00_00_00_000.light", std::string(R"({"LEDEffectList": )") + kSteps + "}");
        // Here the list sits under "LightInfo" instead of at the top level, and it must read the
        // same.
        dir_.Write("user/row1.light", std::string(R"({"LightInfo": {"LEDEffectList": )") + kSteps + "}}");
        // A real file waits where the escaping name would lead, so an empty result shows the name
        // was refused rather than simply not found.
        dir_.Write("outside.light", std::string(R"({"LEDEffectList": )") + kSteps + "}");
        doc_.LoadConfig(dir_ / "user" / "orvel_light.config");
    }
    // Sets "SelectItem" to the given effect number, reads the light info, then returns the custom
    // effect's steps.
    std::vector<EffectStep> StepsOf(int effect) {
        LoadSettings(dir_, doc_, R"({"LightInfo": {"SelectItem": )" + std::to_string(effect) + "}}");
        doc_.GetLightInfo();
        return doc_.GetCustomEffect();
    }

    TempDir dir_;
    CBasicProfiledata doc_;
};

TEST_F(CustomEffect, StepsComeFromTheFileTheConfigurationNames) {
    EXPECT_EQ(StepsOf(0), kExpected);
    // LastCustomEffect gives back the steps of the latest GetCustomEffect call.
    EXPECT_EQ(doc_.LastCustomEffect(), kExpected);
}

TEST_F(CustomEffect, EffectsWithoutAFileGiveNoSteps) {
    EXPECT_TRUE(StepsOf(1).empty()); // no "Guid"
    EXPECT_TRUE(StepsOf(2).empty()); // a name that leaves the folder is not followed
    EXPECT_TRUE(StepsOf(3).empty()); // no such effect
    // Each failed lookup replaces the remembered steps, so after them the last result is empty.
    EXPECT_TRUE(doc_.LastCustomEffect().empty());

    CBasicProfiledata noConfig;
    // A document with no configuration loaded gives no steps.
    EXPECT_TRUE(noConfig.GetCustomEffect().empty());
}

TEST_F(CustomEffect, TheOriginPicksTheModelsRowAndCountsAfterTheBuiltInEffects) {
    // Row 1 of the configuration is used, and custom effects are counted from 10. So effect 10 is
    // that row's first custom effect, and 9 is below the origin.
    doc_.SetCustomEffectOrigin(1, 10);
    EXPECT_EQ(StepsOf(10), kExpected); // row 1, first custom effect; the older file layout
    EXPECT_TRUE(StepsOf(9).empty());   // a built-in effect has no file
}

// ReadEffectSteps keeps at most kMaxEffectSteps steps. A non-object element gives a default step.
// A non-object file, or a list that is an object, gives nothing.
TEST(EffectFiles, ListsAreBoundedAndOddElementsGiveEmptySteps) {
    Json::Value file;
    for (Json::ArrayIndex i = 0; i < kMaxEffectSteps + 10; ++i)
        file["LEDEffectList"][i] = i == 1 ? Json::Value("x") : Json::Value(Json::objectValue);
    const auto steps = ReadEffectSteps(file);
    EXPECT_EQ(steps.size(), kMaxEffectSteps);
    EXPECT_EQ(steps[1], EffectStep{});
    EXPECT_TRUE(ReadEffectSteps(Json::Value("x")).empty());
    EXPECT_TRUE(ReadEffectSteps(test::Parse(R"({"LEDEffectList": {"0": {}}})")).empty());
}

TEST(EffectFiles, OnlyPlainNamesMakeEffectPaths) {
    // A name becomes "<folder>/<name>.light". An empty name, a dot name, a name with a separator,
    // or an absolute name gives an empty path.
    EXPECT_EQ(EffectFilePath("/u", "abc"), std::filesystem::path("/u/abc.light"));
    for (const char* bad : {"", ".", "..", "a/b", "/etc/x", "../x"})
        EXPECT_TRUE(EffectFilePath("/u", bad).empty()) << bad;
}

} // namespace
} // namespace talonyx
