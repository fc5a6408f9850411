/*
 * Runs the profile document classes through real JSON files to pin down how each section maps to
 * its record. It covers member names, numbers cut to their low bytes, truth values written as 1
 * and zero for anything missing. It also shows which setters keep unknown members or untouched
 * rows in place. Each test loads a profile from a temporary folder through LoadSettings, which
 * puts the section object at "Device"[0]. It then reads records with the getters or writes them
 * with the setters and compares CurrentDocument against parsed JSON. Out-of-range indexes must
 * return empty and leave the document unchanged.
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

// A section read into its record gives `record`, and the record written into an empty document gives
// exactly `json` (member names, 0/1 truth values): both directions of one member table.
template <class Doc, class Record>
void ExpectSectionMapping(const char* section, const char* json, const Record& record, Record (Doc::*get)(),
                          void (Doc::*set)(const Record&)) {
    // Names the section so a failure inside this shared helper shows which call it came from.
    SCOPED_TRACE(section);
    TempDir dir;
    Doc reader;
    LoadSettings(dir, reader, std::string("{\"") + section + "\": " + json + "}");
    EXPECT_EQ((reader.*get)(), record);

    // A fresh document is used for writing, so the compared section holds only what the setter
    // produced.
    Doc writer;
    (writer.*set)(record);
    // Whole section values are compared, so an extra or misspelled member fails as well as a wrong
    // value.
    EXPECT_EQ(writer.CurrentDocument()[section], Parse(json));
}

TEST(SectionMapping, EveryRecordFieldHasItsMember) {
    // The record's arguments follow the JSON member order, except the braced field, which has no
    // member here and stays empty.
    ExpectSectionMapping<CBasicProfiledata>(
        "LightInfo",
        R"({"SelectItem": 5, "Light": 3, "Speed": 2, "Fx": 1, "MultiColor": 1, "Red": 10, "Green": 20,
            "Blue": 30, "ZZCCLedMode": 7, "CustomGroup": 2, "OldLedmode": 4})",
        LightInfo{5, 3, 2, 1, 1, 10, 20, 30, {}, 7, 2, 4}, &CBasicProfiledata::GetLightInfo,
        &CBasicProfiledata::SetLightInfo);
    ExpectSectionMapping<CBasicProfiledata>(
        "AudioLightInfo",
        R"({"AudioMode": 6, "BkColorR": 1, "BkColorG": 2, "BkColorB": 3, "FgColorR": 4, "FgColorG": 5,
            "FgColorB": 6, "7ColorFlags": 1, "ColorTypeFlags": 0})",
        AudioLightInfo{6, 1, 2, 3, 4, 5, 6, 1, 0}, &CBasicProfiledata::GetAudioLightInfo,
        &CBasicProfiledata::SetAudioLightInfo);
    ExpectSectionMapping<CKeyboardProfiledata>(
        "SystemStages",
        R"({"Repeat": 40000, "RepeatDelay": 3, "Key6Flag": 1, "PollingRate": 2, "WFlag": 1, "WinFlag": 0})",
        KeyboardSystemSettings{40000, 3, 1, 2, 1, 0}, &CKeyboardProfiledata::GetKeyboardSystem,
        &CKeyboardProfiledata::SetKeyboardSystem);
    ExpectSectionMapping<CHs6533Profiledata>(
        "SystemSetStages",
        R"({"MagicEnable": 1, "MagicType": 4, "EqType": 13, "CustomEqSeletIndex": 2, "MicInSelect": 1,
            "MicInValue": -70000, "MicMoniterSelect": 0, "MicMoniterValue": 55})",
        HeadsetSystemSettings{1, 4, 13, 2, 1, -70000, 0, 55}, &CHs6533Profiledata::GetHeadsetSystem,
        &CHs6533Profiledata::SetHeadsetSystem);
}

TEST(SectionMapping, NumbersKeepTheirLowBytesAndTruthValuesAreWrittenAsOne) {
    TempDir dir;
    CKeyboardProfiledata doc;
    // Each value lies outside its field's range, to show how reading reduces it.
    LoadSettings(dir, doc, R"({"LightInfo": {"Light": 300, "Red": -1, "MultiColor": 2},
                               "AudioLightInfo": {"7ColorFlags": -3},
                               "SystemStages": {"Repeat": 65537, "WinFlag": -1}})");
    const LightInfo light = doc.GetLightInfo();
    // 300 - 256 = 44: only the low byte is kept.
    EXPECT_EQ(light.brightness, 44);
    // -1 is 0xFFFFFFFF, whose low byte is 255.
    EXPECT_EQ(light.red, 255);
    // Any nonzero truth value, here 2, reads as 1.
    EXPECT_EQ(light.colourful, 1);
    EXPECT_EQ(doc.GetAudioLightInfo().sevenColour, 1);
    // Repeat 65537 is 0x10001, whose low 16 bits are 1, and WinFlag -1 reads as 65535, so these
    // two fields keep 16 bits rather than 8.
    EXPECT_EQ(doc.GetKeyboardSystem(), (KeyboardSystemSettings{1, 0, 0, 0, 0, 65535}));

    // Writing the read record back stores the reduced values, 44 and 1, not the loaded 300 and 2.
    doc.SetLightInfo(light);
    EXPECT_EQ(doc.CurrentDocument()["LightInfo"]["MultiColor"], 1);
    EXPECT_EQ(doc.CurrentDocument()["LightInfo"]["Light"], 44);
}

TEST(SectionMapping, MissingSectionsAndMembersReadAsZero) {
    TempDir dir;
    CMouseProfiledata doc;
    EXPECT_EQ(doc.GetLightInfo(), LightInfo{}); // before any load
    LoadSettings(dir, doc, R"({"LightInfo": {"Light": 2}, "SystemStages": {"MouseSpeed": 10}})");
    // Only Light was given, so every other field reads as zero.
    EXPECT_EQ(doc.GetLightInfo(), (LightInfo{0, 2, 0, 0, 0, 0, 0, 0, {}, 0, 0, 0}));
    EXPECT_EQ(doc.GetAudioLightInfo(), AudioLightInfo{});
    EXPECT_EQ(doc.GetMouseSystem(), (MouseSystemSettings{0, 10, 0, 0, 0, 0})); // no "ReportStages": rate 0
    // Missing list sections give empty lists rather than an error.
    EXPECT_TRUE(doc.GetKeyList().empty());
    EXPECT_TRUE(doc.GetLightList().empty());
    EXPECT_TRUE(doc.GetCorrections().empty());
}

TEST(SectionMapping, SettersKeepMembersTheProgramDoesNotKnow) {
    TempDir dir;
    CBasicProfiledata doc;
    LoadSettings(dir, doc, R"({"LightInfo": {"Light": 1, "Extra": "kept"}})");
    // The setter overwrites only the members it knows and updates the section in place, so "Extra"
    // survives.
    doc.SetLightInfo(LightInfo{});
    EXPECT_EQ(doc.CurrentDocument()["LightInfo"]["Extra"], "kept");
}

TEST(SectionMapping, MouseSystemValuesSpanTwoSections) {
    TempDir dir;
    CMouseProfiledata doc;
    LoadSettings(dir, doc,
                 R"({"SystemStages": {"DoubleClickTime": 500, "MouseSpeed": 10, "PointerPrecision": 1,
                                                "ScorllPage": 1, "WheelScorlllinse": 3},
                               "ReportStages": {"StageActive": 4}})");
    // The first five values come from SystemStages, and the last comes from StageActive of
    // ReportStages.
    const MouseSystemSettings expected{500, 10, 1, 1, 3, 4};
    EXPECT_EQ(doc.GetMouseSystem(), expected);

    CMouseProfiledata writer;
    writer.SetMouseSystem(expected);
    // Writing the same record into an empty document must rebuild exactly the loaded one, so the
    // setter writes both sections and no other member.
    EXPECT_EQ(writer.CurrentDocument(), doc.CurrentDocument());
}

TEST(KeyList, AssignmentsSplitHighByteFirstAndOnlyTheAssignmentIsWritten) {
    TempDir dir;
    CKeyboardProfiledata doc;
    LoadSettings(dir, doc, R"({"KeyList": [{}, {}, {}, {"Assignment": 258, "DefaultAssignment": 2097193},
                                           {"Assignment": 2130711125}]})");
    const auto list = doc.GetKeyList();
    ASSERT_EQ(list.size(), 5u);
    // 258 = 0x000102 and 2097193 = 0x200029 split high byte first into the three code bytes, and
    // both 3s match the element's position in the list.
    EXPECT_EQ(list[3], (KeyAssignmentRecord{3, {0x00, 0x01, 0x02}, 0, 3, {0x20, 0x00, 0x29}, 0}));
    EXPECT_EQ(list[4].code, (FunctionCode{0x00, 0x12, 0x55})); // 0x7F001255: bits above 24 are dropped
    // An empty object still gives an entry, with its position and zero codes.
    EXPECT_EQ(list[0], (KeyAssignmentRecord{0, {}, 0, 0, {}, 0}));

    auto changed = list;
    changed[3].code = {0x70, 0x02, 0x01};
    changed[3].defaultCode = {0, 0, 0}; // never written
    doc.SetKeyList(changed);
    // The bytes 0x70, 0x02, 0x01 join to 0x700201 = 7340545. DefaultAssignment keeps the loaded
    // 2097193 because the setter ignores defaultCode.
    EXPECT_EQ(doc.CurrentDocument()["KeyList"][3],
              Parse(R"({"Assignment": 7340545, "DefaultAssignment": 2097193})"));
    EXPECT_EQ(doc.GetKeyList()[3].code, (FunctionCode{0x70, 0x02, 0x01}));
}

TEST(LightList, NullElementsGiveEntriesThatAreNotPresent) {
    TempDir dir;
    CBasicProfiledata doc;
    LoadSettings(dir, doc, R"({"LightList": [
        {"LEDREGMode": 2, "LEDBrightness": 3, "LEDSpeed": 4, "LEDDirection": 5, "LEDMultiColor": 1,
         "red": 7, "green": 8, "blue": 9},
        null]})");
    const auto list = doc.GetLightList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (LightListEntry{2, 3, 4, 1, 1, 7, 8, 9, {}, 1, {}}));
    // The null element reads as a default-constructed entry rather than being skipped, so list
    // positions are kept.
    EXPECT_EQ(list[1], LightListEntry{});
}

TEST(DpiStages, ADocumentWithFewerStagesReplacesOnlyThoseAndKeepsTheRest) {
    TempDir dir;
    CMouseProfiledata doc;
    LoadSettings(dir, doc, R"({"DPIStages": {"StageActive": 3, "StageDPIs": [
        {"StageDPIX": 1}, {"StageDPIX": 2}, {"StageDPIX": 3}, {"StageDPIX": 4}, {"StageDPIX": 5}]}})");
    ASSERT_EQ(doc.GetDpiStages().size(), 5u);
    EXPECT_EQ(doc.GetActiveStage(), 3);

    LoadSettings(dir, doc, R"({"DPIStages": {"StageActive": 1, "StageDPIs": [
        {"StageActive": 1, "StageXY": 1, "StageDPIX": 70000, "StageDPIY": 300,
         "StageColorR": 255, "StageColorG": 128, "StageColorB": 1},
        {"StageDPIX": 20}, {"StageDPIX": 30}]}})");
    const auto stages = doc.GetDpiStages();
    ASSERT_EQ(stages.size(), 5u);
    // 70000 does not fit 16 bits, so 70000 - 65536 = 4464 is kept.
    EXPECT_EQ(stages[0], (DpiStage{1, 1, 70000 & 0xFFFF, 300, 255, 128, 1}));
    EXPECT_EQ(stages[2].x, 30);
    // Stages beyond the three in the second document keep the values from the first load.
    EXPECT_EQ(stages[3].x, 4);
    EXPECT_EQ(stages[4].x, 5);
    EXPECT_EQ(doc.GetActiveStage(), 1);

    // Without "DPIStages" nothing changes.
    LoadSettings(dir, doc, "{}");
    // An empty document leaves both the stages and the active stage from the previous load.
    EXPECT_EQ(doc.GetDpiStages(), stages);
    EXPECT_EQ(doc.GetActiveStage(), 1);
}

TEST(DpiStages, WrittenStagesReadBackAndEncodeLittleEndian) {
    const std::vector<DpiStage> stages{{1, 0, 0x1234, 0x0102, 9, 8, 7}, {0, 1, 5, 6, 0, 0, 255}};
    CMouseProfiledata writer;
    writer.SetDpiStages(stages);
    writer.SetActiveStage(1);
    // 4660 and 258 are 0x1234 and 0x0102 written in decimal.
    EXPECT_EQ(writer.CurrentDocument()["DPIStages"]["StageDPIs"][0],
              Parse(R"({"StageActive": 1, "StageXY": 0, "StageDPIX": 4660, "StageDPIY": 258,
                        "StageColorR": 9, "StageColorG": 8, "StageColorB": 7})"));
    EXPECT_EQ(writer.CurrentDocument()["DPIStages"]["StageActive"], 1);

    TempDir dir;
    CMouseProfiledata reader;
    // The reader loads the file the writer saved, so the stages survive a file round trip and not
    // just the in-memory document.
    ASSERT_TRUE(writer.SaveAs(writer.CurrentDocument(), dir / "m.Json"));
    reader.Load(dir / "m.Json");
    EXPECT_EQ(reader.GetDpiStages(), stages);

    // Two flag bytes come first, then each 16-bit value low byte first (0x34 before 0x12), then
    // the three colour bytes.
    const std::array<uint8_t, kDpiStageBytes> bytes{1, 0, 0x34, 0x12, 0x02, 0x01, 9, 8, 7};
    EXPECT_EQ(EncodeDpiStage(stages[0]), bytes);
    EXPECT_EQ(DecodeDpiStage(bytes), stages[0]);
}

TEST(Corrections, EveryEntryIsRead) {
    TempDir dir;
    CMouseProfiledata doc;
    LoadSettings(dir, doc, R"({"CorrectInfo": [
        {"CorrectPixThresh": 12, "CorrectMinSq": 34, "CorrectSelect": 0, "CorrectName": "Off"},
        {"CorrectPixThresh": 300, "CorrectMinSq": 1, "CorrectSelect": 1, "CorrectName": "角度 2"}]})");
    // CorrectPixThresh 300 reads as 44 like the other byte fields, while the name keeps its UTF-8
    // text unchanged.
    EXPECT_EQ(doc.GetCorrections(), (std::vector<CorrectionEntry>{{12, 34, 0, "Off"}, {44, 1, 1, "角度 2"}}));
}

TEST(CustomColours, MissingColoursReadAsZeroAndAreWrittenIntoTheDocument) {
    CKeyboardProfiledata doc;
    // Reading a group that does not exist builds its path in the document and writes zero colours
    // for the requested count.
    EXPECT_EQ(doc.GetCustomColours(2, 4), std::vector<ColourRGBA>(4));
    const Json::Value& groups = doc.CurrentDocument()["CustomLightMode"]["LightColorInfo"];
    // Groups 0 and 1 are created only as null placeholders so that element 2 exists.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_TRUE(groups[0].isNull());
    EXPECT_TRUE(groups[1].isNull());
    ASSERT_EQ(groups[2].size(), 4u);
    EXPECT_EQ(groups[2][3], Parse(R"({"Red": 0, "Green": 0, "Blue": 0, "Alpha": 0})"));
}

TEST(CustomColours, StoredColoursReadBackAndGroupsOutOfRangeAreRefused) {
    TempDir dir;
    CKeyboardProfiledata doc;
    // The group is "CustomGroup" of "LightInfo"; "CustomLightModeGroupIndex" names the same choice.
    LoadSettings(dir, doc, R"({"LightInfo": {"CustomGroup": 1},
        "CustomLightMode": {"CustomLightModeGroupIndex": 1, "LightColorInfo": [[],
        [{"Red": 1, "Green": 2, "Blue": 3, "Alpha": 4}]]}})");
    EXPECT_EQ(doc.GetCustomGroupIndex(), 1);
    // Group 1 stores one colour. The second requested colour is missing, reads as zero and is
    // added to the group, as the next check shows.
    EXPECT_EQ(doc.GetCustomColours(1, 2), (std::vector<ColourRGBA>{{1, 2, 3, 4}, {}}));
    EXPECT_EQ(doc.CurrentDocument()["CustomLightMode"]["LightColorInfo"][1].size(), 2u);

    doc.SetCustomColours({{9, 8, 7, 6}}, 0);
    doc.SetCustomGroupIndex(0);
    EXPECT_EQ(doc.GetCustomColours(0, 1), (std::vector<ColourRGBA>{{9, 8, 7, 6}}));
    EXPECT_EQ(doc.GetCustomGroupIndex(), 0);

    // Snapshot used to prove that the refused calls below change nothing.
    const Json::Value before = doc.CurrentDocument();
    // A negative group, a group of 100000 and a count of 2^30 all return empty without growing the
    // document.
    EXPECT_TRUE(doc.GetCustomColours(-1, 4).empty());
    EXPECT_TRUE(doc.GetCustomColours(100000, 4).empty());
    EXPECT_TRUE(doc.GetCustomColours(0, 1 << 30).empty());
    doc.SetCustomColours({{1, 1, 1, 1}}, 1 << 30);
    EXPECT_EQ(doc.CurrentDocument(), before);
}

TEST(Equaliser, PresetRowsFollowTheTypeAndTheCustomTypeIsNotStoredThere) {
    TempDir dir;
    CHs6533Profiledata doc;
    LoadSettings(dir, doc, R"({"EQHzValueInfo": [[], [{"value": 1}, {"value": -2}], [{"value": 5}]]})");
    // Row 1 stores two bands, and the other eight read as zero to make ten.
    const std::vector<int32_t> row1{1, -2, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(doc.GetEqValues(1), row1);
    // Types 0, 20 and -4 all read row 1, so these types fall back to it.
    EXPECT_EQ(doc.GetEqValues(0), row1);
    EXPECT_EQ(doc.GetEqValues(20), row1);
    EXPECT_EQ(doc.GetEqValues(-4), row1);
    EXPECT_EQ(doc.CurrentDocument()["EQHzValueInfo"][1].size(), 2u); // bands missing from a row: not written

    const Json::Value before = doc.CurrentDocument();
    // Type 13 is refused: reading gives empty and writing leaves the document as it was.
    EXPECT_TRUE(doc.GetEqValues(13).empty());
    doc.SetEqValues(13, row1);
    EXPECT_EQ(doc.CurrentDocument(), before);

    // A missing row reads as zeros and is written as ten zero bands.
    EXPECT_EQ(doc.GetEqValues(7), std::vector<int32_t>(10, 0));
    ASSERT_EQ(doc.CurrentDocument()["EQHzValueInfo"][7].size(), 10u);
    EXPECT_EQ(doc.CurrentDocument()["EQHzValueInfo"][7][9], Parse(R"({"value": 0})"));

    const std::vector<int32_t> preset{7, 11, 2, -3, -1, 4, 9, 12, 9, 5};
    // Eleven values are given, but only ten bands are stored, so 99 is dropped.
    doc.SetEqValues(2, {7, 11, 2, -3, -1, 4, 9, 12, 9, 5, 99});
    EXPECT_EQ(doc.GetEqValues(2), preset);
}

TEST(Equaliser, CustomCurvesKeepNamesAndValues) {
    CHs6533Profiledata doc;
    EXPECT_TRUE(doc.GetCustomEqNames().empty());
    doc.SetCustomEqNames({"Bass", "Voix"});
    EXPECT_EQ(doc.CurrentDocument()["CustomEQNameInfo"], Parse(R"([{"Name": "Bass"}, {"Name": "Voix"}])"));
    EXPECT_EQ(doc.GetCustomEqNames(), (std::vector<std::string>{"Bass", "Voix"}));

    // A missing custom curve reads as ten zeros, and afterwards element 0 is only a null
    // placeholder.
    EXPECT_EQ(doc.GetCustomEqValues(1), std::vector<int32_t>(10, 0));
    EXPECT_TRUE(doc.CurrentDocument()["CustomEQHzValueInfo"][0].isNull());
    doc.SetCustomEqValues(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(doc.GetCustomEqValues(1), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    const Json::Value before = doc.CurrentDocument();
    // Negative and very large curve indexes are refused without touching the document.
    EXPECT_TRUE(doc.GetCustomEqValues(-1).empty());
    EXPECT_TRUE(doc.GetCustomEqValues(1 << 30).empty());
    doc.SetCustomEqValues(1 << 30, {1});
    EXPECT_EQ(doc.CurrentDocument(), before);
}

} // namespace
} // namespace talonyx
