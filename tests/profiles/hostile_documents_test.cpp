/*
 * Feeds malformed settings to keyboard, mouse and headset documents and checks each getter's
 * fallback. ReadEverything loads one settings text into all three documents and gathers every
 * getter's result. It then saves the keyboard and headset documents, which the getters may have
 * written to. Parameterised cases give sections of the wrong type and expect the defaults. Further
 * tests cover members of the wrong type, numbers too wide for their field, lists far longer than a
 * device has, and setters facing sections they cannot update.
 */
#include <gtest/gtest.h>

#include "profile_test_util.h"
#include "profiles/headset_profile_data.h"
#include "profiles/json_file.h"
#include "profiles/keyboard_profile_data.h"
#include "profiles/mouse_profile_data.h"

namespace talonyx {
namespace {

using test::LoadSettings;
using test::Parse;
using test::TempDir;

// Builds a JSON array text of count copies of element. For example, Repeat("{}", 3) gives
// "[{},{},{}]", and a count of 0 gives "[]".
std::string Repeat(const std::string& element, size_t count) {
    std::string list = "[";
    for (size_t i = 0; i < count; ++i)
        list += (i ? "," : "") + element;
    return list + "]";
}

// Every getter of every kind of document, on whatever was loaded.
struct Readings {
    LightInfo light;
    AudioLightInfo audio;
    std::vector<LightListEntry> lightList;
    std::vector<KeyAssignmentRecord> keyboardKeys, mouseKeys;
    KeyboardSystemSettings keyboardSystem;
    std::vector<ColourRGBA> colours;
    int32_t group = 0;
    std::vector<DpiStage> stages;
    MouseSystemSettings mouseSystem;
    std::vector<CorrectionEntry> corrections;
    HeadsetSystemSettings headsetSystem;
    std::vector<int32_t> eq, customEq;
    std::vector<std::string> eqNames;
};

// Each call makes a fresh folder and fresh documents, so no case sees another case's state.
Readings ReadEverything(const std::string& settings) {
    TempDir dir;
    CKeyboardProfiledata keyboard;
    CMouseProfiledata mouse;
    CHs6533Profiledata headset;
    LoadSettings(dir, keyboard, settings);
    LoadSettings(dir, mouse, settings);
    LoadSettings(dir, headset, settings);
    Readings r;
    r.light = keyboard.GetLightInfo();
    r.audio = keyboard.GetAudioLightInfo();
    r.lightList = keyboard.GetLightList();
    r.keyboardKeys = keyboard.GetKeyList();
    r.keyboardSystem = keyboard.GetKeyboardSystem();
    // Three colours are asked for, so the default result is three default colours, not an empty
    // list.
    r.colours = keyboard.GetCustomColours(1, 3);
    r.group = keyboard.GetCustomGroupIndex();
    r.mouseKeys = mouse.GetKeyList();
    r.stages = mouse.GetDpiStages();
    r.mouseSystem = mouse.GetMouseSystem();
    r.corrections = mouse.GetCorrections();
    r.headsetSystem = headset.GetHeadsetSystem();
    // EQ getters always fill ten values, which is why the defaults below are ten zeros.
    r.eq = headset.GetEqValues(3);
    r.customEq = headset.GetCustomEqValues(0);
    r.eqNames = headset.GetCustomEqNames();
    // What the getters wrote into the documents can be saved.
    EXPECT_TRUE(keyboard.SaveAs(keyboard.CurrentDocument(), dir / "k.Json"));
    EXPECT_TRUE(headset.SaveAs(headset.CurrentDocument(), dir / "h.Json"));
    return r;
}

struct HostileCase {
    const char* name;
    std::string settings;
};

class HostileSettings : public testing::TestWithParam<HostileCase> {};

// Sections of the wrong type read as missing: the defaults of every getter.
TEST_P(HostileSettings, GiveTheDefaultsOfEveryGetter) {
    const Readings r = ReadEverything(GetParam().settings);
    EXPECT_EQ(r.light, LightInfo{});
    EXPECT_EQ(r.audio, AudioLightInfo{});
    EXPECT_TRUE(r.lightList.empty());
    EXPECT_TRUE(r.keyboardKeys.empty());
    EXPECT_TRUE(r.mouseKeys.empty());
    EXPECT_EQ(r.keyboardSystem, KeyboardSystemSettings{});
    EXPECT_EQ(r.colours, std::vector<ColourRGBA>(3));
    EXPECT_EQ(r.group, 0);
    EXPECT_TRUE(r.stages.empty());
    EXPECT_EQ(r.mouseSystem, MouseSystemSettings{});
    EXPECT_TRUE(r.corrections.empty());
    EXPECT_EQ(r.headsetSystem, HeadsetSystemSettings{});
    EXPECT_EQ(r.eq, std::vector<int32_t>(10));
    EXPECT_EQ(r.customEq, std::vector<int32_t>(10));
    EXPECT_TRUE(r.eqNames.empty());
}

// 150 nested empty lists that still parse. Every section built from them must read as the
// defaults.
const std::string kDeep = std::string(150, '[') + std::string(150, ']');

// Each instance is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(
    Documents, HostileSettings,
    testing::Values(
        HostileCase{"Empty", "{}"},
        HostileCase{"SectionsAreText",
                    R"({"LightInfo": "x", "AudioLightInfo": "x", "LightList": "x", "KeyList": "x",
                        "SystemStages": "x", "CustomLightMode": "x", "DPIStages": "x", "ReportStages": "x",
                        "CorrectInfo": "x", "SystemSetStages": "x", "EQHzValueInfo": "x",
                        "CustomEQNameInfo": "x", "CustomEQHzValueInfo": "x"})"},
        HostileCase{"ListsAreObjectsAndObjectsAreLists",
                    R"({"LightInfo": [1], "AudioLightInfo": [], "LightList": {"0": {}}, "KeyList": {"0": {}},
                        "SystemStages": [1, 2], "CustomLightMode": {"LightColorInfo": {"1": []},
                        "CustomLightModeGroupIndex": "1"}, "DPIStages": {"StageDPIs": {"0": {}}},
                        "CorrectInfo": {"0": {}}, "SystemSetStages": [], "EQHzValueInfo": {"3": []},
                        "CustomEQNameInfo": {"0": {"Name": "x"}}, "CustomEQHzValueInfo": [{"0": 1}]})"},
        HostileCase{"Numbers",
                    R"({"LightInfo": 1, "KeyList": 2, "DPIStages": 3, "EQHzValueInfo": [0, 1, 2, 3]})"},
        HostileCase{"DeeplyNested", R"({"LightInfo": )" + kDeep + R"(, "KeyList": {"a": )" + kDeep +
                                        R"(}, "EQHzValueInfo": )" + kDeep + "}"}),
    [](const auto& info) { return info.param.name; });

// Checks how the getters treat members of the wrong type or size. Text, lists, objects, null and
// values beyond any integer read as 0. Whole numbers keep only the low bytes their field holds.
TEST(HostileMembers, ValuesOfTheWrongTypeReadAsZeroAndNumbersKeepTheirLowBytes) {
    const Readings r = ReadEverything(R"({
        "LightInfo": {"SelectItem": "5", "Light": [], "Speed": {}, "Fx": null, "MultiColor": "yes",
                      "Red": 1.9, "Green": true, "Blue": 1e300, "ZZCCLedMode": -1e300, "CustomGroup": 4294967297},
        "KeyList": ["a", 5, {"Assignment": "x"}, {"Assignment": 3000000000, "DefaultAssignment": -1}],
        "SystemStages": {"Repeat": -1, "MouseSpeed": 70000, "ScorllPage": [1]},
        "SystemSetStages": {"MicInValue": 4294967295, "MagicType": 9223372036854775807},
        "EQHzValueInfo": [[], [], [], ["a", {"value": "x"}, {"value": 2147483648}]],
        "CustomEQNameInfo": [{"Name": 5}, "text", {"Name": "ok"}],
        "CorrectInfo": [7, {"CorrectName": [1], "CorrectSelect": 2}]})");
    // The three ones come from 1.9, true and 4294967297 (2^32 + 1, whose low 32 bits are 1). "5",
    // "yes", null, lists, objects and ±1e300 all give 0.
    EXPECT_EQ(r.light, (LightInfo{0, 0, 0, 0, 0, 1, 1, 0, {}, 0, 1, 0}));
    ASSERT_EQ(r.keyboardKeys.size(), 4u);
    // The element "a" is not an object, so it still takes a row but with every value zero.
    EXPECT_EQ(r.keyboardKeys[0], (KeyAssignmentRecord{0, {}, 0, 0, {}, 0}));
    EXPECT_EQ(r.keyboardKeys[2].code, (FunctionCode{}));
    // 3000000000 is 0xB2D05E00, so only its low three bytes, D0 5E 00, are kept.
    EXPECT_EQ(r.keyboardKeys[3].code, (FunctionCode{0xD0, 0x5E, 0x00})); // 0xB2D05E00
    // −1 keeps its low three bytes, FF FF FF.
    EXPECT_EQ(r.keyboardKeys[3].defaultCode, (FunctionCode{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(r.keyboardSystem.repeat, 0xFFFF);
    // 70000 keeps its low 16 bits: 70000 & 0xFFFF = 4464.
    EXPECT_EQ(r.mouseSystem.mouseSpeed, 70000 & 0xFFFF);
    EXPECT_EQ(r.mouseSystem.scrollPage, 0);
    // 4294967295 and 9223372036854775807 both have all ones in their low 32 bits, so each reads as
    // −1.
    EXPECT_EQ(r.headsetSystem.micInValue, -1);
    EXPECT_EQ(r.headsetSystem.magicType, -1);
    // Row 3 holds "a", a text value and 2147483648. The first two read as 0, and 2^31 wraps to
    // INT32_MIN. The rest is padded to ten.
    EXPECT_EQ(r.eq, (std::vector<int32_t>{0, 0, INT32_MIN, 0, 0, 0, 0, 0, 0, 0}));
    // A number name and a bare text element both give an empty name, but they still take their
    // slots.
    EXPECT_EQ(r.eqNames, (std::vector<std::string>{"", "", "ok"}));
    // The number 7 gives a default entry. The list name reads as empty, and "CorrectSelect" 2 is
    // kept.
    EXPECT_EQ(r.corrections, (std::vector<CorrectionEntry>{{}, {0, 0, 2, ""}}));
}

// Lists are cut to fixed limits. Keyboard keys and light entries stop at 170, with rows numbered 0
// to 169. Mouse keys stop at 11, and EQ names at 20. DPI stages and corrections stop at the mouse
// class constants.
TEST(HostileMembers, HugeListsAreCutToWhatTheDeviceHas) {
    const std::string key = R"({"Assignment": 1, "DefaultAssignment": 1})";
    const std::string stage = R"({"StageDPIX": 7})";
    const Readings r = ReadEverything(R"({"KeyList": )" + Repeat(key, 20000) + R"(, "LightList": )" +
                                      Repeat("{}", 20000) + R"(, "DPIStages": {"StageDPIs": )" +
                                      Repeat(stage, 1000) + R"(}, "CorrectInfo": )" + Repeat("{}", 10000) +
                                      R"(, "CustomEQNameInfo": )" + Repeat(R"({"Name": "n"})", 1000) + "}");
    EXPECT_EQ(r.keyboardKeys.size(), 170u);
    EXPECT_EQ(r.keyboardKeys.back().row, 169);
    EXPECT_EQ(r.mouseKeys.size(), 11u);
    EXPECT_EQ(r.lightList.size(), 170u);
    EXPECT_EQ(r.stages.size(), CMouseProfiledata::kMaxStages);
    EXPECT_EQ(r.corrections.size(), CMouseProfiledata::kMaxCorrections);
    EXPECT_EQ(r.eqNames.size(), 20u);
}

// A setter replaces a section it cannot update; the value then reads back after a save.
TEST(HostileMembers, SettersReplaceSectionsOfTheWrongType) {
    TempDir dir;
    CKeyboardProfiledata keyboard;
    keyboard.SetProfilePath(dir / "profile.Json");
    LoadSettings(dir, keyboard,
                 R"({"KeyList": "x", "CustomLightMode": [1], "SystemStages": 5, "LightInfo": []})");
    // Each setter meets a section of the wrong type, such as text, a list or a number, and
    // replaces it with one it can fill.
    keyboard.SetKeyList({{0, {0x20, 0, 0x04}, 0, 0, {}, 0}});
    keyboard.SetCustomColours({{1, 2, 3, 4}}, 1);
    keyboard.SetKeyboardSystem({1, 2, 3, 4, 5, 6});
    keyboard.SetLightInfo({3, 4, 0, 0, 1, 9, 9, 9, {}, 0, 0, 0});
    ASSERT_TRUE(keyboard.Save());

    CKeyboardProfiledata reader;
    reader.Load(dir / "profile.Json");
    EXPECT_EQ(reader.GetKeyList()[0].code, (FunctionCode{0x20, 0, 0x04}));
    EXPECT_EQ(reader.GetCustomColours(1, 1), (std::vector<ColourRGBA>{{1, 2, 3, 4}}));
    EXPECT_EQ(reader.GetKeyboardSystem(), (KeyboardSystemSettings{1, 2, 3, 4, 5, 6}));
    // The read-back light info is compared with LastLightInfo, not with the record passed to
    // SetLightInfo.
    EXPECT_EQ(reader.GetLightInfo(), keyboard.LastLightInfo());

    CHs6533Profiledata headset;
    LoadSettings(dir, headset, R"({"EQHzValueInfo": {"a": 1}, "CustomEQHzValueInfo": [5, "x"]})");
    headset.SetEqValues(4, {1, 2});
    headset.SetCustomEqValues(1, {3});
    // Only two values are set, so the other eight read as zero.
    EXPECT_EQ(headset.GetEqValues(4), (std::vector<int32_t>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(headset.GetCustomEqValues(1), (std::vector<int32_t>{3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Custom slot 0 was never set, so it still reads as ten zeros.
    EXPECT_EQ(headset.GetCustomEqValues(0), std::vector<int32_t>(10));
}

// A mouse document with no defaults whose only device element is text. Load gives null and the
// getters give nothing, yet the setters must run without throwing. The active stage still lands in
// the current document.
TEST(HostileMembers, ProfileSetFromANonObjectDeviceElementNeverThrows) {
    TempDir dir;
    CMouseProfiledata mouse; // no defaults: the element stays unusable and reads as missing
    dir.Write("p.Json", R"({"Device": ["text"]})");
    EXPECT_TRUE(mouse.Load(dir / "p.Json").isNull());
    EXPECT_TRUE(mouse.GetDpiStages().empty());
    mouse.SetActiveStage(2);
    mouse.SetDpiStages({{1, 0, 5, 5, 0, 0, 0}});
    EXPECT_EQ(mouse.CurrentDocument()["DPIStages"]["StageActive"], 2);
}

} // namespace
} // namespace talonyx
