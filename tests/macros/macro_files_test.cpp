/*
 * Tests the macro data layer against files in a temporary folder. JSON events convert to and from
 * the four-byte device record, and delays are parsed. Macro ids are checked before they become
 * file paths, and fresh names are picked. The shared list file supports append, rename and remove,
 * and macro files are read and written. Assignments are renumbered after a macro is deleted. Many
 * cases feed malformed or hostile input and check that the reader keeps only what it can use and
 * that no file outside the macro folder is touched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "macros/macro_assignments.h"
#include "macros/macro_files.h"
#include "profiles/json_file.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

using test::TempDir;

// Wraps the fragment in an object and reads it back through ReadJsonFile, so each case goes
// through the same JSON reader as real files. The value under "v" is returned.
Json::Value Parse(const std::string& text) {
    TempDir dir;
    return ReadJsonFile(dir.Write("x.json", "{\"v\": " + text + "}"))["v"];
}

// Each row traces one event into its record. Delay 300 is 0x012C, so the first two bytes are 0x2C,
// 0x01, low byte first. "down" with Type 10 sets the high bit, giving 0x8A, and "up" leaves 0x0A.
// The last two rows show that missing or wrongly typed members all become zero.
TEST(MacroEvent, DeviceRecords) {
    struct Row {
        std::string json;
        MacroEventRecord record;
    };
    const Row rows[] = {
        {R"({"Action":"down","Type":10,"Button":4,"Delay":"300"})", {0x2C, 0x01, 0x8A, 0x04}},
        {R"({"Action":"up","Type":10,"Button":4,"Delay":"65535"})", {0xFF, 0xFF, 0x0A, 0x04}},
        {R"({"Action":"Down","Type":9,"Button":64,"Delay":"1"})",
         {0x01, 0x00, 0x09, 0x40}}, // "Down" releases
        {R"({"Action":"down","Type":1,"Button":16,"Delay":"0"})", {0x00, 0x00, 0x81, 0x10}},
        {R"({"Action":"down","Type":5,"Button":300,"Delay":"12"})", {0x0C, 0x00, 0x85, 0x2C}}, // low 8 bits
        {R"({"Action":"up","Type":138,"Button":-1,"Delay":"7"})",
         {0x07, 0x00, 0x8A, 0xFF}}, // bit 7 not cleared
        {R"({})", {0, 0, 0, 0}},
        {R"({"Action":1,"Type":"10","Button":[4],"Delay":{}})", {0, 0, 0, 0}},
    };
    // The JSON text is streamed with each failure, so a failing row can be found.
    for (const Row& r : rows)
        EXPECT_EQ(ToMacroEventRecord(MacroEventFromJson(Parse(r.json))), r.record) << r.json;
}

// A string delay takes its leading digits after spaces or a plus sign and ignores trailing text,
// as "  42ms" gives 42. No digits, or a minus sign, give 0. Values above 65535, from text or from
// numbers, are clamped to 65535. A fractional number is truncated (12.9 gives 12), and booleans
// and null give 0.
TEST(MacroEvent, Delays) {
    struct Row {
        std::string json;
        uint16_t delay;
    };
    const Row rows[] = {
        {R"("250")", 250},     {R"("  42ms")", 42},   {R"("+7")", 7},
        {R"("ms")", 0},        {R"("")", 0},          {R"("-5")", 0},
        {R"("65535")", 65535}, {R"("65536")", 65535}, {R"("99999999999999999999")", 65535},
        {R"(300)", 300},       {R"(70000)", 65535},   {R"(-3)", 0},
        {R"(12.9)", 12},       {R"(true)", 0},        {R"(null)", 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ParseMacroDelay(Parse(r.json)), r.delay) << r.json;
}

// A delay of 1200 is written as the string "1200", not as a number, and this matches what the
// reader in the Delays test accepts.
TEST(MacroEvent, WrittenWithTheDelayAsText) {
    const Json::Value json = MacroEventToJson({true, macro_event_type::kModifier, 0x40, 1200});
    EXPECT_EQ(json["Action"].asString(), "down");
    EXPECT_EQ(json["Type"].asInt(), 9);
    EXPECT_EQ(json["Button"].asInt(), 64);
    EXPECT_TRUE(json["Delay"].isString());
    EXPECT_EQ(json["Delay"].asString(), "1200");
    EXPECT_EQ(MacroEventToJson({false, 1, 1, 0})["Action"].asString(), "up");
}

// A macro id becomes a file name, so it has rules. It must not be empty or longer than
// kMaxMacroIdLength. It must contain no separator of either kind, no "..", no control character
// and no embedded NUL. The NUL case is built with an explicit length of 5, so the string really
// holds the NUL.
TEST(MacroIds, OnlyPlainFileNamesAreTaken) {
    for (const char* good : {"2024_05_01_10_11_12_345", "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", "a.b", "x"})
        EXPECT_TRUE(IsValidMacroId(good)) << good;
    const std::string tooLong(kMaxMacroIdLength + 1, 'a');
    for (const std::string& bad :
         std::vector<std::string>{"", "..", "../x", "a/b", "a\\b", "/etc/passwd", "a..b", "tab\there",
                                  std::string("nul\0x", 5), tooLong})
        EXPECT_FALSE(IsValidMacroId(bad)) << bad;
    // MacroFilePath appends ".mac" to a valid id. For an invalid id it returns an empty path
    // instead of one that escapes the folder.
    EXPECT_EQ(MacroFilePath("/f", "abc"), std::filesystem::path("/f/abc.mac"));
    EXPECT_TRUE(MacroFilePath("/f", "../abc").empty());
}

// The result is the lowest "macro_N" whose name is not taken, compared without case. With
// "macro_1" and "MACRO_3" taken, the gap at 2 is chosen, and once 1 to 3 are all taken, 4 is
// chosen.
TEST(MacroNames, NextFreeNameIgnoringCase) {
    EXPECT_EQ(NextMacroName({}), "macro_1");
    EXPECT_EQ(NextMacroName({"macro_1"}), "macro_2");
    EXPECT_EQ(NextMacroName({"macro_1", "MACRO_3"}), "macro_2");
    EXPECT_EQ(NextMacroName({"macro_1", "MACRO_3", "macro_2"}), "macro_4");
    EXPECT_EQ(NextMacroName({"Macro_1", "other"}), "macro_2");
}

// A name made only of whitespace counts as blank. Clashes are found without regard to case.
TEST(MacroNames, BlankAndTakenNamesAreRefused) {
    const std::vector<std::string> names = {"Jump", "macro_1"};
    EXPECT_TRUE(IsUsableMacroName("Run", names));
    EXPECT_FALSE(IsUsableMacroName("", names));
    EXPECT_FALSE(IsUsableMacroName(" \t ", names));
    EXPECT_FALSE(IsUsableMacroName("JUMP", names)); // a rename that changes only case as well
    EXPECT_FALSE(IsUsableMacroName("macro_1", names));
}

// --- the list and its files ----------------------------------------------------------------------

struct Folder : ::testing::Test {
    TempDir dir;
    // The path of the shared macro list file inside the fixture's temporary folder.
    std::filesystem::path List() const { return dir.path() / kMacroListFileName; }
};

// The list starts with a member "Other" and an entry member "Extra" that the macro code does not
// use. Both must survive the appends and the rename, because the file is rewritten from the parsed
// document rather than rebuilt.
TEST_F(Folder, ListEditsKeepOrderIndicesAndForeignMembers) {
    dir.Write(kMacroListFileName,
              R"({"Other": 5, "MacroInfo": [{"MacroName": "a", "Guid": "ida", "Extra": 1}]})");
    ASSERT_TRUE(AppendMacroEntry(dir.path(), {"b", "idb"}));
    ASSERT_TRUE(AppendMacroEntry(dir.path(), {"c", "idc"}));
    ASSERT_TRUE(RenameMacroEntry(dir.path(), 1, "B2"));
    // Index 3 is one past the three entries, so the rename fails and changes nothing.
    EXPECT_FALSE(RenameMacroEntry(dir.path(), 3, "none"));
    EXPECT_EQ(ReadMacroList(dir.path()),
              (std::vector<MacroListEntry>{{"a", "ida"}, {"B2", "idb"}, {"c", "idc"}}));
    const Json::Value doc = ReadJsonFile(List());
    EXPECT_EQ(doc["Other"].asInt(), 5);
    EXPECT_EQ(doc["MacroInfo"][0]["Extra"].asInt(), 1);
}

// Each macro gets both a list entry and its .mac file. Removing index 1 must delete m1.mac and
// shift m2 to index 1. Index 2 is then out of range, so a second removal there fails.
TEST_F(Folder, RemovingAMacroDeletesItsFileAndMovesLaterOnesDown) {
    for (const char* id : {"m0", "m1", "m2"}) {
        ASSERT_TRUE(AppendMacroEntry(dir.path(), {id, id}));
        ASSERT_TRUE(WriteMacroFile(dir.path(), {id, id}, {}));
    }
    ASSERT_TRUE(RemoveMacroEntry(dir.path(), 1));
    EXPECT_EQ(ReadMacroList(dir.path()), (std::vector<MacroListEntry>{{"m0", "m0"}, {"m2", "m2"}}));
    EXPECT_FALSE(std::filesystem::exists(dir / "m1.mac"));
    EXPECT_TRUE(std::filesystem::exists(dir / "m2.mac"));
    EXPECT_FALSE(RemoveMacroEntry(dir.path(), 2));
}

// A list naming a file outside the folder loses its entry, never that file.
TEST_F(Folder, RemovingAnEntryWithAHostileIdTouchesNoOtherFile) {
    // The list in "sub" names "../victim", which resolves to the real victim.mac one folder up.
    const auto victim = dir.Write("victim.mac", "{}");
    std::filesystem::create_directories(dir / "sub");
    ASSERT_TRUE(AppendMacroEntry(dir / "sub", {"evil", "../victim"}));
    // Removal still succeeds and drops the entry. The invalid id yields no file path, so nothing
    // is deleted.
    ASSERT_TRUE(RemoveMacroEntry(dir / "sub", 0));
    EXPECT_TRUE(std::filesystem::exists(victim));
    EXPECT_TRUE(ReadMacroList(dir / "sub").empty());
}

// The list is the only record of which file belongs to which macro; one that cannot be read is kept
// before a new one replaces it.
TEST_F(Folder, AnUnreadableListIsKeptBeforeItIsReplaced) {
    // The JSON is cut off after the first entry, so it cannot be parsed and reads as an empty
    // list.
    const std::string broken = R"({"MacroInfo": [{"MacroName": "a", "Guid": "ida"},)";
    dir.Write(kMacroListFileName, broken);
    EXPECT_TRUE(ReadMacroList(dir.path()).empty());
    // Appending to an unreadable list starts a new list with just this entry. The old text is
    // first copied to macro.config.bad byte for byte.
    ASSERT_TRUE(AppendMacroEntry(dir.path(), {"b", "idb"}));
    EXPECT_EQ(ReadMacroList(dir.path()), (std::vector<MacroListEntry>{{"b", "idb"}}));
    EXPECT_EQ(test::ReadWholeFile(dir / "macro.config.bad"), broken);

    // This text parses, but "MacroInfo" is not an array, so it is also treated as unreadable. The
    // next append keeps a second copy, as the directory count of three shows.
    dir.Write(kMacroListFileName, R"({"MacroInfo": "not a list"})");
    ASSERT_TRUE(AppendMacroEntry(dir.path(), {"c", "idc"}));
    EXPECT_EQ(ReadMacroList(dir.path()).size(), 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3); // list and two copies
}

// Anything that is not an object with a "MacroInfo" array reads as empty. Deep nesting such as
// 100000 '[' characters is included and must fail without crashing. Unlike macro files, bad list
// entries keep their index as empty entries, so the positions of later macros do not move.
TEST_F(Folder, HostileListsReadAsWhatTheyUsablyHold) {
    struct Row {
        std::string text;
        std::vector<MacroListEntry> entries;
    };
    const Row rows[] = {
        {"", {}},
        {"[1, 2]", {}},
        {R"({"MacroInfo": 5})", {}},
        {R"({"MacroInfo": {"MacroName": "a"}})", {}},
        // Entries that are not objects, or hold other types, keep their place empty.
        {R"({"MacroInfo": [7, {"MacroName": 3, "Guid": ["x"]}, {"MacroName": "ok", "Guid": "id"}]})",
         {{"", ""}, {"", ""}, {"ok", "id"}}},
        {std::string(100000, '['), {}},
    };
    for (const Row& r : rows) {
        dir.Write(kMacroListFileName, r.text);
        EXPECT_EQ(ReadMacroList(dir.path()), r.entries) << r.text.substr(0, 80);
    }
    // Builds a list of 1000 identical entries to show that the reader stops at
    // kMaxMacroListEntries.
    std::string many = R"({"MacroInfo": [)";
    for (int i = 0; i < 1000; ++i)
        many += std::string(i ? "," : "") + R"({"MacroName": "n", "Guid": "g"})";
    dir.Write(kMacroListFileName, many + "]}");
    EXPECT_EQ(ReadMacroList(dir.path()).size(), kMaxMacroListEntries);
}

// Checks the written layout as well as the round trip: Version 64, the name and id copied into the
// file, and delays stored as text.
TEST_F(Folder, MacroFilesRoundTripInTheirLayout) {
    const std::vector<MacroEvent> events = {{true, 10, 4, 120}, {false, 10, 4, 0}, {true, 4, 30, 65535}};
    ASSERT_TRUE(WriteMacroFile(dir.path(), {"Jump", "2024_01_01_00_00_00_000"}, events));
    const Json::Value doc = ReadJsonFile(dir / "2024_01_01_00_00_00_000.mac");
    EXPECT_EQ(doc["Version"].asInt(), 64);
    EXPECT_EQ(doc["MacroName"].asString(), "Jump");
    EXPECT_EQ(doc["Guid"].asString(), "2024_01_01_00_00_00_000");
    EXPECT_EQ(doc["Events"][2]["Delay"].asString(), "65535");
    EXPECT_EQ(ReadMacroFile(dir.path(), "2024_01_01_00_00_00_000"), events);
    // An id that would land outside the folder is refused before writing, so no x.mac appears in
    // the parent folder.
    EXPECT_FALSE(WriteMacroFile(dir.path(), {"x", "../x"}, events));
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "x.mac"));
}

// Each row gives the expected number of events, or nullopt when the file as a whole is unusable.
// Text that does not parse, or a root that is not an object, gives nullopt. A missing "Events"
// member, or one that is not an array, gives zero events. Entries that are not objects are
// dropped, not kept as placeholders, so only the last entry of the mixed array remains.
TEST_F(Folder, HostileMacroFilesGiveNoEventsOrOnlyTheUsableOnes) {
    struct Row {
        std::string text;
        std::optional<size_t> events;
    };
    const Row rows[] = {
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"[]", std::nullopt},
        {R"({"Events": [)", std::nullopt},
        {std::string(50000, '{'), std::nullopt},
        {R"({"Version": 64})", 0},
        {R"({"Events": "many"})", 0},
        {R"({"Events": {"0": {"Action": "down"}}})", 0},
        {R"({"Events": [1, "x", null, [], {"Action": "down", "Type": 10, "Button": 4, "Delay": "5"}]})", 1},
    };
    for (const Row& r : rows) {
        dir.Write("m.mac", r.text);
        const auto events = ReadMacroFile(dir.path(), "m");
        ASSERT_EQ(events.has_value(), r.events.has_value()) << r.text.substr(0, 80);
        if (events) {
            EXPECT_EQ(events->size(), *r.events) << r.text.substr(0, 80);
        }
    }
    // Both a missing file and an id that leaves the folder read as nullopt rather than as an empty
    // macro.
    EXPECT_FALSE(ReadMacroFile(dir.path(), "missing"));
    EXPECT_FALSE(ReadMacroFile(dir.path(), "../m"));
}

// --- renumbering after a deletion ----------------------------------------------------------------

KeyAssignmentRecord Plays(uint8_t type, uint8_t macro, uint16_t row = 1) {
    // The row value comes first, and the values in the fourth and fifth fields are what a reset
    // record takes on, as the expected record in the test below shows.
    return {row, {type, macro, 2}, 0, 40, {0x20, 0x00, 0x04}, 0};
}

// Deleting macro 1 of macros 0-3: macro 1's keys get their defaults, 2 and 3 become 1 and 2, 0 stays.
TEST(RenumberAfterMacroDeleted, FollowsTheListDown) {
    // The first argument is the record type and the second is the macro number. Only the type 0x70
    // and 0x71 records are renumbered. The type 0x20 record with number 3 keeps its number.
    std::vector<KeyAssignmentRecord> list = {Plays(0x70, 0), Plays(0x70, 1), Plays(0x71, 2),
                                             Plays(0x70, 3), Plays(0x20, 3), Plays(0x71, 1)};
    // It returns true because at least one record changed.
    ASSERT_TRUE(RenumberAfterMacroDeleted(list, 1));
    // A reset record copies its fourth and fifth fields into its first and second. Here the row
    // value becomes 40 and the second field becomes {0x20, 0x00, 0x04}.
    const KeyAssignmentRecord def{40, {0x20, 0x00, 0x04}, 0, 40, {0x20, 0x00, 0x04}, 0};
    EXPECT_EQ(list, (std::vector<KeyAssignmentRecord>{Plays(0x70, 0), def, Plays(0x71, 1), Plays(0x70, 2),
                                                      Plays(0x20, 3), def}));
    std::vector<KeyAssignmentRecord> untouched = {Plays(0x70, 0), Plays(0x20, 9)};
    // Macro 0 is below the deleted index, and the type 0x20 record is not renumbered, so nothing
    // changes and the call reports false.
    EXPECT_FALSE(RenumberAfterMacroDeleted(untouched, 1));
}

} // namespace
} // namespace talonyx
