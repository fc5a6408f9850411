/*
 * Checks importing a profile file into the device profile list and exporting the selected profile
 * out of it. Each test builds a list with Given, calls ImportProfile or ExportProfile, then
 * compares the list file and the documents stored per id. Where nothing should change, it compares
 * a snapshot of every file under the temporary folder. An import takes a new id from the fixture's
 * generator and a title from the file name, and each refusal leaves its reason in
 * LastImportRefusal.
 */
#include <gtest/gtest.h>

#include "profile_list_fixture.h"
#include "profiles/json_file.h"

namespace talonyx {
namespace {

using test::Parse;
using test::ReadWholeFile;
using Strings = std::vector<std::string>;

class ProfileExchange : public test::ProfileListFixture {};

// Three imports of one file give Game, Game(1) and Game(1)(2); other members are kept, the id is
// replaced by the generated one, and the selection stays on entry 1.
TEST_F(ProfileExchange, ImportAddsTheFileUnderItsTitleWithoutSelectingIt) {
    Given({"A", "B"}, 1);
    const auto game = dir_.Write("in/Game.json", R"({"profilename": "Mine", "profileUUID": "p0",
        "Device": [{"Mark": 7}], "extra": true})");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(list_.ImportProfile(game), ProfileResult::Done);

    EXPECT_EQ(FileNames(), (Strings{"A", "B", "Game", "Game(1)", "Game(1)(2)"}));
    // The file's own id is never used: it names another profile here.
    EXPECT_EQ(Doc("p0")["Device"][0]["Mark"], 0);
    const Json::Value imported = Doc("id1");
    EXPECT_EQ(imported["profilename"], "Game");
    EXPECT_EQ(imported["profileUUID"], "id1");
    EXPECT_EQ(imported["Device"][0]["Mark"], 7);
    EXPECT_EQ(imported["extra"], true);
    EXPECT_EQ(ListFile()["profileselect"], 1);
    EXPECT_EQ(list_.GetComboSelection(), 1);
}

// A generated id that matches an existing document gets the suffix _1, so p0.Json is not written
// over.
TEST_F(ProfileExchange, ImportNeverOverwritesAProfileEvenWithAClashingNewId) {
    Given({"A"});
    fixedId_ = "p0";
    const auto file =
        dir_.Write("Game.json", R"({"profilename": "x", "profileUUID": "p0", "Device": [{"Mark": 9}]})");
    ASSERT_EQ(list_.ImportProfile(file), ProfileResult::Done);
    EXPECT_EQ(Doc("p0")["Device"][0]["Mark"], 0);
    EXPECT_EQ(list_.Entries().back().id, "p0_1");
    EXPECT_EQ(Doc("p0_1")["Device"][0]["Mark"], 9);
}

// Each bad file is refused with its own reason, while the snapshot and the profile count stay the
// same.
TEST_F(ProfileExchange, AFileThatIsNotAProfileChangesNothing) {
    Given({"A", "B"});
    // Nesting 5000 levels deep is expected to be refused as NotJson.
    const std::string deep = R"({"profilename": "x", "profileUUID": "y", "Device": )" +
                             std::string(5000, '[') + std::string(5000, ']') + "}";
    // The padding makes the file just over 2 MiB (2 << 20 bytes of text), which is refused as
    // TooLarge.
    const std::string huge =
        R"({"profilename": "x", "profileUUID": "y", "pad": ")" + std::string(2u << 20, 'a') + "\"}";
    using R = ImportRefusal;
    const struct {
        const char* label;
        std::string text;
        ImportRefusal refusal;
    } cases[] = {
        {"empty", "", R::Unreadable},
        {"not JSON", "{\"profilename\": ", R::NotJson},
        {"random bytes", std::string("\x89PNG\r\n\x1a\n\0\0", 10), R::NotJson},
        {"top level array", R"([{"profilename": "x", "profileUUID": "y"}])", R::NotJson},
        {"foreign object", R"({"hello": "world"})", R::NoProfileNames},
        {"no name", R"({"profileUUID": "y", "Device": []})", R::NoProfileNames},
        {"no id", R"({"profilename": "x", "Device": []})", R::NoProfileNames},
        {"name of wrong type", R"({"profilename": 1, "profileUUID": "y"})", R::NoProfileNames},
        {"id of wrong type", R"({"profilename": "x", "profileUUID": ["../p0"]})", R::NoProfileNames},
        {"Device of wrong type", R"({"profilename": "x", "profileUUID": "y", "Device": {"Mark": 1}})",
         R::BadSettings},
        {"settings of wrong type", R"({"profilename": "x", "profileUUID": "y", "Device": ["Mark"]})",
         R::BadSettings},
        {"deeply nested", deep, R::NotJson},
        {"huge", huge, R::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = dir_.Write(std::string("in/") + c.label + ".json", c.text);
        const auto before = Snapshot();
        EXPECT_EQ(list_.ImportProfile(file), ProfileResult::NotAProfile);
        EXPECT_EQ(list_.LastImportRefusal(), c.refusal);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(list_.GetProfileCount(), 2);
    }
    // Both a missing file and a folder count as unreadable.
    for (const auto& path : {dir_ / "in" / "missing.json", dir_ / "in"}) {
        EXPECT_EQ(list_.ImportProfile(path), ProfileResult::NotAProfile);
        EXPECT_EQ(list_.LastImportRefusal(), R::Unreadable);
    }
}

// A stale document of an empty id, a file named only .Json, is gone after importing a file whose
// id is empty.
TEST_F(ProfileExchange, ImportClearsTheDocumentOfAnEmptyId) {
    Given({"A"});
    dir_.Write("TALONYX/keyboard/.Json", "{}");
    const auto file = dir_.Write("Game.json", R"({"profilename": "x", "profileUUID": ""})");
    ASSERT_EQ(list_.ImportProfile(file), ProfileResult::Done);
    EXPECT_FALSE(std::filesystem::exists(user_ / ".Json"));
}

// Export writes the stored document unchanged; importing it back gives equal Device settings under
// the title taken from the file name.
TEST_F(ProfileExchange, ExportedProfilesImportAsTheSameSettings) {
    Given({"A", "B"}, 1);
    const auto out = dir_ / "out.json";
    ASSERT_EQ(list_.ExportProfile(out), ProfileResult::Done);
    EXPECT_EQ(ReadJsonFile(out), Doc("p1"));
    ASSERT_EQ(list_.ImportProfile(out), ProfileResult::Done);
    EXPECT_EQ(FileNames(), (Strings{"A", "B", "out"}));
    EXPECT_EQ(Doc("id1")["Device"], Doc("p1")["Device"]);
}

// A stored document that has no name or id is exported with both taken from its list entry.
TEST_F(ProfileExchange, AnOldDocumentIsExportedWithItsNameAndId) {
    Given({"A"});
    WriteJsonFile(DocPath("p0"), Parse(R"({"Device": [{"Mark": 3}]})"));
    ASSERT_EQ(list_.ExportProfile(dir_ / "out.json"), ProfileResult::Done);
    EXPECT_EQ(ReadJsonFile(dir_ / "out.json"),
              Parse(R"({"profilename": "A", "profileUUID": "p0", "Device": [{"Mark": 3}]})"));
}

// Targets inside the user folder, including one reached through .. and one in a subfolder, are
// refused. An empty path does nothing, and a missing document gives NotAProfile without creating
// the output file.
TEST_F(ProfileExchange, ExportNeverWritesIntoTheUserFolderOrWithoutADocument) {
    Given({"A", "B"});
    const auto before = Snapshot();
    EXPECT_EQ(list_.ExportProfile(user_ / "p1.Json"), ProfileResult::Refused);
    EXPECT_EQ(list_.ExportProfile(user_ / ".." / "keyboard" / "ProfileList.ini"), ProfileResult::Refused);
    EXPECT_EQ(list_.ExportProfile(user_ / "sub" / "x.json"), ProfileResult::Refused);
    EXPECT_EQ(list_.ExportProfile(""), ProfileResult::NothingToDo);
    std::filesystem::remove(DocPath("p0"));
    EXPECT_EQ(list_.ExportProfile(dir_ / "out.json"), ProfileResult::NotAProfile);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.json"));
    auto after = before;
    after.erase("TALONYX/keyboard/p0.Json");
    EXPECT_EQ(Snapshot(), after);
}

} // namespace
} // namespace talonyx
