/*
 * Checks the data files shipped in DefaultData against the device table and the emulator's code
 * tables. Every model's default profile must load with lighting values in range. The keyboard and
 * mouse key lists must carry exactly the emulator's codes. The headset must have its EQ preset
 * rows. Each model's effect list must use known text ids with codes equal to their positions. Each
 * file must equal, byte for byte, what WriteJsonFile writes from it.
 */
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "support/temp_dir.h"

#include "emulator/firmware_model.h"
#include "hid/supported_devices.h"
#include "profiles/headset_profile_data.h"
#include "profiles/json_access.h"
#include "profiles/json_file.h"
#include "profiles/keyboard_profile_data.h"
#include "profiles/mouse_profile_data.h"

namespace talonyx {
namespace {

// The data that come with the program, in the source tree.
std::filesystem::path DataFolder() {
    return std::filesystem::path(TALONYX_SOURCE_DIR) / "DefaultData";
}

// Looks up a device row by model name; an unknown name throws, so a wrong name stops the test.
const DeviceKindRow& Kind(std::string_view model) {
    for (const auto& row : DeviceKinds())
        if (row.modelName == model) return row;
    throw std::invalid_argument(std::string(model));
}

// Takes either the current or the default code of each record, keeping list order for
// position-by-position comparison.
std::vector<FunctionCode> Codes(const std::vector<KeyAssignmentRecord>& list, bool defaults) {
    std::vector<FunctionCode> codes;
    for (const auto& r : list)
        codes.push_back(defaults ? r.defaultCode : r.code);
    return codes;
}

// Turns each three-byte table entry into a FunctionCode through the vector's range constructor, so
// the two lists can be compared directly.
template <size_t N> std::vector<FunctionCode> Codes(const std::array<std::array<uint8_t, 3>, N>& table) {
    return {table.begin(), table.end()};
}

TEST(DefaultData, EveryModelHasADefaultDocumentWithLighting) {
    for (const auto& kind : DeviceKinds()) {
        SCOPED_TRACE(kind.modelName);
        CBasicProfiledata doc;
        // Profile file names are the model name plus ".Json", for example "keyboard.Json".
        doc.SetDefaultPath(DataFolder() / (std::string(kind.modelName) + ".Json"));
        ASSERT_TRUE(doc.Load(doc.GetDefaultPath()).isObject());
        const LightInfo light = doc.GetLightInfo();
        // Brightness must lie in 1..4 and speed must not exceed 4.
        EXPECT_GT(light.brightness, 0);
        EXPECT_LE(light.brightness, 4);
        EXPECT_LE(light.speed, 4);
    }
}

// The key map of the keyboard finds the key of a position by its default code, and the mouse finds a
// button by the code of its standard function: the defaults must be the codes the devices report.
TEST(DefaultData, KeyboardAssignsEveryPositionItsDefaultCode) {
    CKeyboardProfiledata doc;
    doc.Load(DataFolder() / "keyboard.Json");
    const auto keys = doc.GetKeyList();
    ASSERT_EQ(keys.size(), static_cast<size_t>(Kind("keyboard").keyCount));
    // Both the current and the default code at each position must equal the emulator's code for
    // that position.
    EXPECT_EQ(Codes(keys, false), Codes(emu::KeyboardPositionCodes()));
    EXPECT_EQ(Codes(keys, true), Codes(emu::KeyboardPositionCodes()));
    // Spot checks at positions 0, 110 and 125.
    EXPECT_EQ(keys[0].code, (FunctionCode{0x20, 0x00, 0x29}));   // Esc
    EXPECT_EQ(keys[110].code, (FunctionCode{0xA0, 0x01, 0x00})); // Fn
    EXPECT_EQ(keys[125].code, (FunctionCode{0x20, 0x80, 0x00})); // right Windows
    EXPECT_EQ(doc.GetKeyboardSystem().pollingRate, 3);
}

TEST(DefaultData, MouseHasTheStandardButtonsAndFiveStages) {
    CMouseProfiledata doc;
    doc.Load(DataFolder() / "mouse.Json");
    const auto buttons = doc.GetKeyList();
    ASSERT_EQ(buttons.size(), static_cast<size_t>(Kind("mouse").keyCount));
    EXPECT_EQ(Codes(buttons, false), Codes(emu::MouseStandardCodes()));
    EXPECT_EQ(Codes(buttons, true), Codes(emu::MouseStandardCodes()));

    const auto stages = doc.GetDpiStages();
    // All kMaxStages stages must be present and enabled, with the active stage index below 5.
    ASSERT_EQ(stages.size(), CMouseProfiledata::kMaxStages);
    for (const DpiStage& s : stages)
        EXPECT_EQ(s.enabled, 1);
    EXPECT_LT(doc.GetActiveStage(), 5);
    const MouseSystemSettings system = doc.GetMouseSystem();
    EXPECT_LE(system.reportRate, 4);
    EXPECT_GT(system.wheelLines, 0);
}

TEST(DefaultData, HeadsetHasEveryPresetRowWithTenBands) {
    CHs6533Profiledata doc;
    doc.Load(DataFolder() / "HD.Json");
    const Json::Value rows = doc.CurrentDocument()["EQHzValueInfo"];
    // The file must hold 13 preset rows of 10 bands each. Rows 1 and 12 are then compared value
    // for value, and the stored EQ type must be 1..12.
    ASSERT_EQ(rows.size(), 13u);
    for (const Json::Value& row : rows)
        EXPECT_EQ(row.size(), 10u);
    EXPECT_EQ(doc.GetEqValues(1), (std::vector<int32_t>{7, 11, 2, -3, -1, 4, 9, 12, 9, 5}));
    EXPECT_EQ(doc.GetEqValues(12), (std::vector<int32_t>{2, 1, -2, -4, -8, 4, 12, 16, 18, 15}));
    const HeadsetSystemSettings system = doc.GetHeadsetSystem();
    EXPECT_GE(system.eqType, 1);
    EXPECT_LE(system.eqType, 12);
}

// Every model's effect list: text ids the language files know, codes that are list positions, and as
// many entries as the lighting of that model uses.
TEST(DefaultData, EveryModelHasAnEffectListOfTextIds) {
    const Json::Value light = ReadJsonFile(DataFolder() / "default_light.json");
    const Json::Value texts = ReadJsonFile(DataFolder() / "text_ids_profiles.json");
    ASSERT_TRUE(light.isObject());
    ASSERT_TRUE(texts["en"].isObject());
    ASSERT_TRUE(texts["zh_CN"].isObject());
    // Both languages must define the same set of text ids.
    EXPECT_EQ(texts["en"].getMemberNames(), texts["zh_CN"].getMemberNames());

    // The expected number of effects for each model. at() throws for a model missing from this
    // map, so a new model must be added here.
    const std::map<std::string_view, Json::ArrayIndex> effectCount{
        {"keyboard", 31}, {"mouse", 10}, {"MousePad", 9}, {"HD", 9}};
    std::set<int> indexes;
    for (const auto& kind : DeviceKinds()) {
        SCOPED_TRACE(kind.modelName);
        // lightingDataIndex picks the model's array in both DefaultLightName and AreaLightName.
        // Across all models the indexes must come to exactly 0 through 3.
        const auto d = static_cast<Json::ArrayIndex>(kind.lightingDataIndex);
        indexes.insert(kind.lightingDataIndex);
        const Json::Value& effects = light["DefaultLightName"][d];
        ASSERT_EQ(effects.size(), effectCount.at(kind.modelName));
        for (Json::ArrayIndex i = 0; i < effects.size(); ++i) {
            const std::string name = TextOf(MemberOf(effects[i], "LightName"));
            EXPECT_TRUE(texts["en"].isMember(name)) << name;
            // The -1 fallback makes a missing or non-integer "value" fail the position check.
            EXPECT_EQ(IntOf(MemberOf(effects[i], "value"), -1), static_cast<int>(i));
            EXPECT_TRUE(MemberOf(effects[i], "visible").isInt());
        }
        ASSERT_TRUE(light["AreaLightName"][d].isArray());
        for (const Json::Value& area : light["AreaLightName"][d])
            EXPECT_TRUE(texts["en"].isMember(TextOf(MemberOf(area, "LightName"))));
    }
    EXPECT_EQ(indexes, (std::set<int>{0, 1, 2, 3}));
}

// The files keep the layout the program writes, so a save does not reformat a whole file.
TEST(DefaultData, FilesAreInTheStyledLayout) {
    // Each file is read and written back with WriteJsonFile. Any difference in bytes means the
    // file is not in the layout the program writes, so a save would reformat it.
    for (const char* name : {"keyboard.Json", "mouse.Json", "MousePad.Json", "HD.Json", "default_light.json",
                             "text_ids_profiles.json"}) {
        SCOPED_TRACE(name);
        const auto file = DataFolder() / name;
        const Json::Value value = ReadJsonFile(file);
        ASSERT_TRUE(value.isObject());
        test::TempDir dir;
        WriteJsonFile(dir / "copy", value);
        EXPECT_EQ(test::ReadWholeFile(dir / "copy"), test::ReadWholeFile(file));
    }
}

} // namespace
} // namespace talonyx
