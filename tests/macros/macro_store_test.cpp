/*
 * Tests the CMacroStore facade, which keeps the macro list in memory and mirrors every change to
 * the folder on disk, and the deletion that renumbers macro assignments in all profile files. The
 * store fixture's id generator gives every id twice, to show that the store makes ids distinct.
 * Writes are made to fail by replacing the list file with a folder, which shows that a failed
 * write leaves memory and disk as they were. Export must never write into the store's own folder.
 * Import refuses malformed files with a specific reason and copies only events and the embedded
 * name. Deletion tests run over both keyboard and mouse profile data and check that the profiles
 * go back when a later write fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "macros/macro_deletion.h"
#include "macros/macro_store.h"
#include "profiles/json_file.h"
#include "profiles/keyboard_profile_data.h"
#include "profiles/mouse_profile_data.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

using test::TempDir;

// SetFolder must come before Load, so the store reads the list from the fixture's temporary
// folder.
struct Store : ::testing::Test {
    TempDir dir;
    int ids = 0;
    // ids++ / 2 yields "id0", "id0", "id1", "id1", and so on, so every second call repeats the
    // previous id.
    CMacroStore store{[this] { return "id" + std::to_string(ids++ / 2); }}; // every id made twice
    void SetUp() override {
        store.SetFolder(dir.path());
        store.Load();
    }
};

// The second Add gets "id0" again, and the store resolves the clash by appending "_1". The third
// Add gets "id1" from the next call, so the generator is not asked again after a clash. Adding
// continues until kMaxMacros, after which ListFull is returned and the file on disk holds exactly
// kMaxMacros entries.
TEST_F(Store, AddNamesFreshMacrosWithDistinctIdsUpToTheLimit) {
    ASSERT_EQ(store.Add(), MacroResult::Done);
    ASSERT_EQ(store.Add(), MacroResult::Done);
    ASSERT_EQ(store.Add(), MacroResult::Done);
    EXPECT_EQ(store.Entries(),
              (std::vector<MacroListEntry>{{"macro_1", "id0"}, {"macro_2", "id0_1"}, {"macro_3", "id1"}}));
    // Add writes only the list entry. The macro's own .mac file does not exist until a save.
    EXPECT_FALSE(std::filesystem::exists(store.FileOf(0))); // made by the first save
    while (store.Count() < kMaxMacros)
        ASSERT_EQ(store.Add(), MacroResult::Done);
    EXPECT_EQ(store.Add(), MacroResult::ListFull);
    EXPECT_EQ(ReadMacroList(dir.path()).size(), kMaxMacros);
}

// The rows run in order against the same two macros. Index 0 first becomes "Jump" after trimming.
// "JUMP" for index 1 then clashes without regard to case. "jump" for index 0 is refused even
// though it only changes the case of its own name. Index 2 does not exist, so the result is
// NothingToDo.
TEST_F(Store, RenameResults) {
    ASSERT_EQ(store.Add(), MacroResult::Done);
    ASSERT_EQ(store.Add(), MacroResult::Done);
    struct Row {
        size_t index;
        std::string name;
        MacroResult result;
    };
    const Row rows[] = {
        {0, "  Jump  ", MacroResult::Done},
        {1, "JUMP", MacroResult::NameTaken},
        {0, "jump", MacroResult::NameTaken},
        {1, " \t", MacroResult::EmptyName},
        {1, std::string(kMaxMacroNameLength + 1, 'x'), MacroResult::NameTooLong},
        {2, "Run", MacroResult::NothingToDo},
    };
    for (const Row& r : rows)
        EXPECT_EQ(store.Rename(r.index, r.name), r.result) << r.name;
    // Only the first rename took effect, and the trimmed name is what reached the file.
    EXPECT_EQ(ReadMacroList(dir.path()),
              (std::vector<MacroListEntry>{{"Jump", "id0"}, {"macro_2", "id0_1"}}));
}

// With the list path occupied by a folder, each operation's write fails. The in-memory names still
// hold only the first macro, so memory is not updated ahead of the disk.
TEST_F(Store, AFailedWriteChangesNothing) {
    ASSERT_EQ(store.Add(), MacroResult::Done);
    // The list cannot be replaced while it is a folder.
    std::filesystem::remove(dir / kMacroListFileName);
    std::filesystem::create_directory(dir / kMacroListFileName);
    EXPECT_EQ(store.Add(), MacroResult::WriteFailed);
    EXPECT_EQ(store.Rename(0, "x"), MacroResult::WriteFailed);
    EXPECT_EQ(store.Remove(0), MacroResult::WriteFailed);
    EXPECT_EQ(store.Names(), std::vector<std::string>{"macro_1"});
}

// Export copies macro 0's file out of the store, and Import adds it back as a new macro named
// "macro_2" with equal events, including the largest delay.
TEST_F(Store, ExportAndImportBackGiveTheSameEvents) {
    TempDir elsewhere;
    ASSERT_EQ(store.Add(), MacroResult::Done);
    const std::vector<MacroEvent> events = {{true, 10, 4, 120}, {false, 10, 4, 0}, {true, 1, 1, 65535}};
    ASSERT_EQ(store.Save(0, events), MacroResult::Done);
    ASSERT_EQ(store.Export(0, elsewhere / "out.mac"), MacroResult::Done);
    ASSERT_EQ(store.Import(elsewhere / "out.mac"), MacroResult::Done);
    EXPECT_EQ(store.Names(), (std::vector<std::string>{"macro_1", "macro_2"}));
    EXPECT_EQ(store.Events(1), events);
    // A macro never saved exports as one without events, which imports again.
    ASSERT_EQ(store.Add(), MacroResult::Done);
    ASSERT_EQ(store.Export(2, elsewhere / "empty.mac"), MacroResult::Done);
    EXPECT_EQ(store.Import(elsewhere / "empty.mac"), MacroResult::Done);
}

// Every target reaches the store's folder or is a directory: the list itself, a new file beside
// it, a path through ".." and a directory symlink to the folder, and an existing directory. Each
// must be refused with the list left byte for byte.
TEST_F(Store, ExportNeverWritesOverTheProgramsOwnFiles) {
    TempDir elsewhere;
    ASSERT_EQ(store.Add(), MacroResult::Done);
    const std::string list = test::ReadWholeFile(dir / kMacroListFileName);
    std::filesystem::create_directory(elsewhere / "sub");
    std::filesystem::create_directory_symlink(dir.path(), elsewhere / "link");
    for (const auto& target : {dir / kMacroListFileName, dir / "new.mac",
                               elsewhere / "sub/../link/macro.config", elsewhere / "sub"})
        EXPECT_EQ(store.Export(0, target), MacroResult::Refused) << target;
    EXPECT_EQ(test::ReadWholeFile(dir / kMacroListFileName), list);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.mac"));
    // With the whole user data folder protected, a sibling model's folder is refused as well.
    store.SetProtectedFolder(dir.path().parent_path());
    EXPECT_EQ(store.Export(0, dir.path().parent_path() / "other.mac"), MacroResult::Refused);
    // An empty target or a missing macro index is NothingToDo rather than Refused.
    EXPECT_EQ(store.Export(0, ""), MacroResult::NothingToDo);
    EXPECT_EQ(store.Export(5, elsewhere / "x.mac"), MacroResult::NothingToDo);
}

TEST_F(Store, HostileImportsAreRefusedAndChangeNothing) {
    TempDir in;
    // One event more than kMaxRecordedEvents, to hit the event-count limit.
    std::string many = R"({"Events": [)";
    for (size_t i = 0; i <= kMaxRecordedEvents; ++i)
        many += std::string(i ? "," : "") + R"({"Action":"down","Type":10,"Button":4,"Delay":"1"})";
    // 100000 events make a file large enough to be refused as TooLarge rather than TooManyEvents.
    std::string huge = R"({"Events": [)";
    for (int i = 0; i < 100000; ++i)
        huge += std::string(i ? "," : "") + R"({"Action":"down","Type":10,"Button":4,"Delay":"1"})";
    struct Row {
        std::string text;
        MacroImportRefusal refusal;
    };
    // Each row gives the reason LastImportRefusal must report. An empty file is Unreadable. Text
    // that does not parse, a non-object root, or deep nesting is NotJson. An absent or non-array
    // "Events" is NoEvents. An entry that is not an object, or has a wrong type or missing member,
    // is BadEvent.
    const Row rows[] = {
        {"", MacroImportRefusal::Unreadable},
        {"not json", MacroImportRefusal::NotJson},
        {"[1, 2]", MacroImportRefusal::NotJson},
        {std::string(50000, '['), MacroImportRefusal::NotJson},
        {R"({"Version": 64})", MacroImportRefusal::NoEvents},
        {R"({"Events": {"0": {}}})", MacroImportRefusal::NoEvents},
        {R"({"Events": [1]})", MacroImportRefusal::BadEvent},
        {R"({"Events": [{"Action": "down", "Type": "10", "Button": 4}]})", MacroImportRefusal::BadEvent},
        {R"({"Events": [{"Type": 10, "Button": 4}]})", MacroImportRefusal::BadEvent},
        {many + "]}", MacroImportRefusal::TooManyEvents},
        {huge + "]}", MacroImportRefusal::TooLarge},
    };
    for (const Row& r : rows) {
        in.Write("in.mac", r.text);
        EXPECT_EQ(store.Import(in / "in.mac"), MacroResult::NotAMacro) << r.text.substr(0, 60);
        EXPECT_EQ(store.LastImportRefusal(), r.refusal) << r.text.substr(0, 60);
    }
    // A missing file and a directory are also refused as NotAMacro.
    EXPECT_EQ(store.Import(in / "missing.mac"), MacroResult::NotAMacro);
    EXPECT_EQ(store.Import(in.path()), MacroResult::NotAMacro);
    // After all these refusals the store is empty and its folder holds no file at all, not even a
    // list.
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
}

// What a foreign file names itself never becomes a file name or a list name, and delays are held to
// their range in the copy.
TEST_F(Store, AnImportedFileKeepsItsOwnNamesOnlyInsideTheCopy) {
    TempDir in;
    const std::string longName(100000, 'n');
    in.Write("in.mac", R"({"Guid": "../../victim", "MacroName": ")" + longName +
                           R"(", "Events": [{"Action":"down","Type":10,"Button":4,"Delay":"99999"},
                              {"Action":"up","Type":10,"Button":4,"Delay":-5}]})");
    // The file's Guid would point two folders up and its name is 100000 characters long. The store
    // ignores both, so the list gets the generated "macro_1" and "id0".
    ASSERT_EQ(store.Import(in / "in.mac"), MacroResult::Done);
    EXPECT_EQ(store.Entries()[0].name, "macro_1");
    EXPECT_EQ(store.Entries()[0].id, "id0");
    // 99999 is clamped to 65535, and -5 becomes 0.
    EXPECT_EQ(store.Events(0), (std::vector<MacroEvent>{{true, 10, 4, 65535}, {false, 10, 4, 0}}));
    const Json::Value copy = ReadJsonFile(store.FileOf(0));
    // The stored copy still carries the foreign name inside it.
    EXPECT_EQ(copy["MacroName"].asString(), longName);
    EXPECT_EQ(copy["Events"][0]["Delay"].asString(), "65535");
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path().parent_path() / "victim.mac"));
}

// --- deleting a macro with its assignments in every profile ----------------------------------------

constexpr int32_t Plays(int type, int macro) {
    // Packs the type into bits 16 and up and the macro into bits 8 to 15, with 1 in the low byte.
    // For example, Plays(0x70, 1) is 0x700101.
    return type << 16 | macro << 8 | 1;
}
constexpr int32_t kDefault = 0x200004; // the key's own function

// A profile document whose key list holds `assignments`, each with kDefault as its default.
std::filesystem::path WriteProfile(const TempDir& dir, const std::string& id,
                                   const std::vector<int32_t>& assignments) {
    // Each key object gets the given "Assignment" and kDefault as its "DefaultAssignment". The
    // keys go under Device[0].KeyList, which is where AssignmentsOf reads them back.
    Json::Value keys(Json::arrayValue);
    for (int32_t a : assignments) {
        Json::Value key(Json::objectValue);
        key["Assignment"] = a;
        key["DefaultAssignment"] = kDefault;
        keys.append(key);
    }
    Json::Value document(Json::objectValue);
    document["profilename"] = id;
    document["profileUUID"] = id;
    document["Device"][0]["KeyList"] = keys;
    // The file is named after the id with a ".Json" extension.
    const auto path = dir / (id + ".Json");
    WriteJsonFile(path, document);
    return path;
}

std::vector<int32_t> AssignmentsOf(const std::filesystem::path& path) {
    std::vector<int32_t> result;
    const Json::Value document = ReadJsonFile(path);
    for (const Json::Value& key : document["Device"][0]["KeyList"])
        result.push_back(key["Assignment"].asInt());
    return result;
}

// Runs the same deletion tests once with each profile data type from DataKinds.
template <class Data> struct Deletion : ::testing::Test {
    TempDir dir;
    CMacroStore store;
    Data data;
    std::vector<std::filesystem::path> profiles;
    // Four macros are created, each saved with one event whose button is 4 plus its index. After a
    // deletion, the button shows which macro moved into which slot.
    void SetUp() override {
        store.SetFolder(dir.path());
        store.Load();
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(store.Add(), MacroResult::Done);
            ASSERT_EQ(store.Save(static_cast<size_t>(i), {{true, 10, 4 + i, 1}}), MacroResult::Done);
        }
        // p1 refers to all four macros. p2 refers to macro 1 and holds a plain default and a type
        // 0x20 record. p3 refers only to macro 0, which keeps its number.
        profiles = {WriteProfile(dir, "p1", {Plays(0x70, 0), Plays(0x70, 1), Plays(0x71, 2), Plays(0x70, 3)}),
                    WriteProfile(dir, "p2", {Plays(0x71, 1), kDefault, Plays(0x20, 3)}),
                    WriteProfile(dir, "p3", {Plays(0x70, 0)})};
    }
};
using DataKinds = ::testing::Types<CKeyboardProfiledata, CMouseProfiledata>;
TYPED_TEST_SUITE(Deletion, DataKinds);

// Deleting macro 1 of 0-3: its keys get their defaults, 2 and 3 follow down, 0 stays.
TYPED_TEST(Deletion, RenumbersEveryProfile) {
    // p3's text is captured before the deletion, to show later that it is not rewritten at all.
    const std::string p3 = test::ReadWholeFile(this->profiles[2]);
    const auto kept = this->store.Entries();
    const MacroDeletion done = DeleteMacroEverywhere(this->store, 1, this->data, this->profiles);
    ASSERT_EQ(done.result, MacroResult::Done);
    // Macro 1's key takes kDefault, and 2 and 3 become 1 and 2, with their types kept.
    EXPECT_EQ(AssignmentsOf(this->profiles[0]),
              (std::vector<int32_t>{Plays(0x70, 0), kDefault, Plays(0x71, 1), Plays(0x70, 2)}));
    EXPECT_EQ(AssignmentsOf(this->profiles[1]), (std::vector<int32_t>{kDefault, kDefault, Plays(0x20, 3)}));
    EXPECT_EQ(test::ReadWholeFile(this->profiles[2]), p3); // nothing to change: not rewritten
    // Only profiles that actually changed are reported, in the order they were given.
    EXPECT_EQ(done.changedProfiles,
              (std::vector<std::filesystem::path>{this->profiles[0], this->profiles[1]}));
    EXPECT_EQ(this->store.Entries(), (std::vector<MacroListEntry>{kept[0], kept[2], kept[3]}));
    EXPECT_FALSE(std::filesystem::exists(this->dir / (kept[1].id + ".mac")));
    // Slot 1 now holds the former macro 2, whose event has button 6.
    EXPECT_EQ(this->store.Events(1), (std::vector<MacroEvent>{{true, 10, 6, 1}}));
}

// A profile that cannot take its new numbers stops the deletion, and what was written goes back.
TYPED_TEST(Deletion, AProfileThatCannotBeWrittenChangesNothing) {
    // Wraps the profile data type so that saving the second profile fails. Every other path is
    // passed through to the real SaveSecond.
    struct Failing : TypeParam {
        std::filesystem::path failOn;
        bool SaveSecond(const std::filesystem::path& path) override {
            return path != failOn && TypeParam::SaveSecond(path);
        }
    } data;
    data.failOn = this->profiles[1];
    const std::string p1 = test::ReadWholeFile(this->profiles[0]);
    const std::string p2 = test::ReadWholeFile(this->profiles[1]);
    const std::string list = test::ReadWholeFile(this->dir / kMacroListFileName);
    const MacroDeletion done = DeleteMacroEverywhere(this->store, 1, data, this->profiles);
    // p1 was written before p2 failed, yet it is back to its original text, and the list and macro
    // count are unchanged.
    EXPECT_EQ(done.result, MacroResult::WriteFailed);
    EXPECT_EQ(done.failedProfile, this->profiles[1]);
    EXPECT_EQ(test::ReadWholeFile(this->profiles[0]), p1);
    EXPECT_EQ(test::ReadWholeFile(this->profiles[1]), p2);
    EXPECT_EQ(test::ReadWholeFile(this->dir / kMacroListFileName), list);
    EXPECT_EQ(this->store.Count(), 4u);
}

// The list write fails after the profiles are rewritten, so they are restored and none is reported
// as changed.
TYPED_TEST(Deletion, AListThatCannotBeWrittenPutsTheProfilesBack) {
    const std::string p1 = test::ReadWholeFile(this->profiles[0]);
    std::filesystem::remove(this->dir / kMacroListFileName);
    std::filesystem::create_directory(this->dir / kMacroListFileName);
    const MacroDeletion done = DeleteMacroEverywhere(this->store, 1, this->data, this->profiles);
    EXPECT_EQ(done.result, MacroResult::WriteFailed);
    EXPECT_TRUE(done.changedProfiles.empty());
    EXPECT_EQ(test::ReadWholeFile(this->profiles[0]), p1);
    EXPECT_EQ(this->store.Count(), 4u);
}

} // namespace
} // namespace talonyx
