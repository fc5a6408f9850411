/*
 * Checks the device profile list: how LoadList reads, repairs or rebuilds ProfileList.ini and the
 * per-id documents, and how New, Copy, Delete, Rename, Reset and Select change the list file, the
 * documents and the in-memory entries. Each test starts from the fixture's temporary user folder,
 * usually filled by Given, and compares the list file, the documents or snapshots of the whole
 * folder. Loops run each case under SCOPED_TRACE and reset the folder or rewrite the list first,
 * so one pass cannot leak into the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "profile_list_fixture.h"
#include "profiles/json_file.h"

namespace talonyx {
namespace {

using test::Parse;
using test::ReadWholeFile;
using Strings = std::vector<std::string>;

class ProfileList : public test::ProfileListFixture {};

// With no list file, LoadList makes one entry, profile1, with the first generated id. It copies
// the default document for that entry, adds the name and id, and selects it; no .bad copy is made
// because nothing was read.
TEST_F(ProfileList, WithoutAListFileProfile1IsMadeFromTheDefaults) {
    ASSERT_EQ(list_.LoadList(), ProfileResult::Done);
    EXPECT_EQ(ListFile(), Parse(R"({"profileselect": 0, "profilelist": [{"profilename": "profile1",
        "profileUUID": "id1", "profileislink": 0, "profilelinkmame": ""}]})"));
    Json::Value expected = Parse(test::kDefaultDocument);
    expected["profilename"] = "profile1";
    expected["profileUUID"] = "id1";
    EXPECT_EQ(Doc("id1"), expected);
    EXPECT_EQ(list_.GetComboSelection(), 0);
    EXPECT_EQ(list_.GetSelectedId(), "id1");
    EXPECT_EQ(list_.GetSelectedName(), "profile1");
    EXPECT_EQ(list_.GetProfilePathAt(0), DocPath("id1"));
    EXPECT_FALSE(std::filesystem::exists(ListPath().string() + ".bad"));
}

// List files that name no usable profile: each gives the list of profile1, and one that held something
// is kept beside it first. Ids that would name a file outside the user folder never become paths.
TEST_F(ProfileList, UnusableListFilesAreReplacedAndDamagedOnesKept) {
    // Nesting 5000 levels deep is expected to be handled like unparseable text.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    struct Case {
        const char* label;
        std::string text;
        bool keptAsBad;
    };
    // keptAsBad is false only where the file holds nothing usable: empty text, an empty list or no
    // list member. Every rejected id marks the file damaged, whether it is empty, has a parent
    // step, inner dots, an absolute path, a backslash or a control character, or is 65 characters
    // long.
    const Case cases[] = {
        {"empty", "", false},
        {"empty list", R"({"profilelist": [], "profileselect": 0})", false},
        {"no list member", R"({"profileselect": 3})", false},
        {"not JSON", "{\"profilelist\": [", true},
        {"top level array", "[1, 2]", true},
        {"deeply nested", deep, true},
        {"list of wrong type", R"({"profilelist": "p0"})", true},
        {"elements of wrong types", R"({"profilelist": [1, "p0", null, []]})", true},
        {"id of wrong type", R"({"profilelist": [{"profilename": "A", "profileUUID": 7}]})", true},
        {"empty id", R"({"profilelist": [{"profilename": "A", "profileUUID": ""}]})", true},
        {"parent folder", R"({"profilelist": [{"profilename": "A", "profileUUID": "../../../victim"}]})",
         true},
        {"dots inside", R"({"profilelist": [{"profilename": "A", "profileUUID": "a..b"}]})", true},
        {"absolute path", R"({"profilelist": [{"profilename": "A", "profileUUID": "/tmp/victim"}]})", true},
        {"backslash", R"({"profilelist": [{"profilename": "A", "profileUUID": "..\\victim"}]})", true},
        {"control character", R"({"profilelist": [{"profilename": "A", "profileUUID": "a\u0001b"}]})", true},
        {"overlong id",
         R"({"profilelist": [{"profilename": "A", "profileUUID": ")" + std::string(65, 'x') + "\"}]}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh folder per case keeps the previous case's profile1 document and .bad copy from
        // changing this case's result.
        std::filesystem::remove_all(user_);
        std::filesystem::create_directories(user_);
        // A file outside the user folder whose content must be unchanged after every case.
        dir_.Write("victim.Json", "precious");
        dir_.Write("TALONYX/keyboard/ProfileList.ini", c.text);

        ASSERT_EQ(list_.LoadList(), ProfileResult::Done);
        EXPECT_EQ(Names(), Strings{"profile1"});
        EXPECT_EQ(FileNames(), Strings{"profile1"});
        EXPECT_EQ(Doc(list_.GetSelectedId())["Device"][0], DefaultSettings());
        const auto bad = ListPath().string() + ".bad";
        EXPECT_EQ(std::filesystem::exists(bad), c.keptAsBad);
        if (c.keptAsBad) {
            EXPECT_EQ(ReadWholeFile(bad), c.text);
        }
        EXPECT_EQ(ReadWholeFile(dir_ / "victim.Json"), "precious");
    }
}

// Entries with an unsafe id, a repeated id or no name are repaired or dropped. The unnamed entry
// becomes profile1, and the stored selection 2 resolves to g, the third kept entry. Unknown
// members at both levels are written back, and the original text is kept as .bad.
TEST_F(ProfileList, ADamagedListKeepsItsUsableProfilesAndUnknownMembers) {
    const std::string text = R"({"profileselect": 2, "window": "kept", "profilelist": [
        {"profilename": "Work", "profileUUID": "w", "colour": "kept"},
        {"profilename": "Evil", "profileUUID": "../w"},
        {"profilename": "Twin", "profileUUID": "w"},
        {"profileUUID": "n"},
        {"profilename": "Game", "profileUUID": "g"}]})";
    dir_.Write("TALONYX/keyboard/ProfileList.ini", text);

    ASSERT_EQ(list_.LoadList(), ProfileResult::Done);
    // The unnamed profile gets the first free "new" name, the second entry on "w" is dropped: its
    // delete would take Work's document with it.
    EXPECT_EQ(Names(), (Strings{"Work", "profile1", "Game"}));
    EXPECT_EQ(FileNames(), (Strings{"Work", "profile1", "Game"}));
    EXPECT_EQ(list_.GetSelectedId(), "g");
    const Json::Value file = ListFile();
    EXPECT_EQ(file["window"], "kept");
    EXPECT_EQ(file["profilelist"][0]["colour"], "kept");
    EXPECT_EQ(ReadWholeFile(ListPath().string() + ".bad"), text);
}

// Only an integer naming an existing entry is used. A missing member, 3 past the end, -1 and the
// string "1" all fall back to 0, and the file is rewritten with the result.
TEST_F(ProfileList, TheStoredSelectionIsUsedWhenItNamesAProfile) {
    const std::pair<const char*, int> cases[] = {{"", 0},
                                                 {"\"profileselect\": 2,", 2},
                                                 {"\"profileselect\": 3,", 0},
                                                 {"\"profileselect\": -1,", 0},
                                                 {"\"profileselect\": \"1\",", 0}};
    for (const auto& [member, selected] : cases) {
        SCOPED_TRACE(member);
        dir_.Write("TALONYX/keyboard/ProfileList.ini", std::string("{") + member + R"("profilelist": [
            {"profilename": "A", "profileUUID": "a"}, {"profilename": "B", "profileUUID": "b"},
            {"profilename": "C", "profileUUID": "c"}]})");
        ASSERT_EQ(list_.LoadList(), ProfileResult::Done);
        EXPECT_EQ(list_.GetComboSelection(), selected);
        EXPECT_EQ(ListFile()["profileselect"], selected);
    }
}

// Out-of-range indexes return NothingToDo and change neither the selection nor the file; past the
// end GetProfilePathAt gives an empty path.
TEST_F(ProfileList, SelectingStoresTheIndexAndTakesTheId) {
    Given({"A", "B", "C"});
    ASSERT_EQ(list_.SelectProfile(2), ProfileResult::Done);
    EXPECT_EQ(list_.GetSelectedId(), "p2");
    EXPECT_EQ(list_.GetSelectedName(), "C");
    EXPECT_EQ(ListFile()["profileselect"], 2);

    for (int index : {-1, 3}) {
        EXPECT_EQ(list_.SelectProfile(index), ProfileResult::NothingToDo);
        EXPECT_EQ(list_.GetComboSelection(), 2);
        EXPECT_EQ(ListFile()["profileselect"], 2);
    }
    EXPECT_TRUE(list_.GetProfilePathAt(3).empty());
}

// Taken names are compared without regard to case: profile1 and Profile2 count as taken, so
// profile3 is the first free name. The file's stored selection moves to the new entry, but the
// in-memory selection stays on p1.
TEST_F(ProfileList, NewTakesTheFirstFreeNameAndTheDefaultsAndIsStoredForTheNextStart) {
    Given({"profile1", "Profile2", "profile4"}, 1);
    ASSERT_EQ(list_.NewProfile(), ProfileResult::Done);
    EXPECT_EQ(FileNames(), (Strings{"profile1", "Profile2", "profile4", "profile3"}));
    const Json::Value entry = ListFile()["profilelist"][3];
    EXPECT_EQ(entry, Parse(R"({"profilename": "profile3", "profileUUID": "id1", "profileislink": 0,
                               "profilelinkmame": ""})"));
    EXPECT_EQ(Doc("id1")["Device"][0], DefaultSettings());
    EXPECT_EQ(Doc("id1")["profilename"], "profile3");
    EXPECT_EQ(Doc("id1")["profileUUID"], "id1");
    // Stored, but the page keeps showing the profile in use.
    EXPECT_EQ(ListFile()["profileselect"], 3);
    EXPECT_EQ(list_.GetComboSelection(), 1);
    EXPECT_EQ(list_.GetSelectedId(), "p1");
}

// 49 profiles plus one new one make 50, where NewProfile stops without touching disk; CopyProfile
// has no such limit and makes the 51st.
TEST_F(ProfileList, NewStopsAtFiftyProfilesWhileCopyGoesOn) {
    Strings names;
    for (int i = 0; i < 49; ++i)
        names.push_back("p" + std::to_string(i));
    Given(names);
    ASSERT_EQ(list_.NewProfile(), ProfileResult::Done);
    const auto before = Snapshot();
    EXPECT_EQ(list_.NewProfile(), ProfileResult::NothingToDo);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(list_.CopyProfile(), ProfileResult::Done);
    EXPECT_EQ(list_.GetProfileCount(), 51);
}

// The generator returns the same id each time, so repeats get _1, _2 and so on. _2 is skipped
// because a file already has that name, and the stray file keeps its content.
TEST_F(ProfileList, IdsOfOneMillisecondStayApartAndNeverLandOnAFile) {
    fixedId_ = "2024_03_05_14_07_09_042";
    ASSERT_EQ(list_.LoadList(), ProfileResult::Done);
    dir_.Write("TALONYX/keyboard/2024_03_05_14_07_09_042_2.Json", "stray");
    ASSERT_EQ(list_.NewProfile(), ProfileResult::Done);
    ASSERT_EQ(list_.CopyProfile(), ProfileResult::Done);
    Strings ids;
    for (const auto& e : list_.Entries())
        ids.push_back(e.id);
    EXPECT_EQ(ids, (Strings{fixedId_, fixedId_ + "_1", fixedId_ + "_3"}));
    EXPECT_EQ(ReadWholeFile(DocPath(fixedId_ + "_2")), "stray");
}

// Copy appends " copy" to the selected name, and appends it again because "Work copy" is taken. It
// takes the Device settings from p0's saved document, which keeps its own name, and the selection
// stays on 0.
TEST_F(ProfileList, CopyTakesTheSavedDocumentUnderANewNameAndId) {
    Given({"Work", "Work copy", "Other"}, 0);
    ASSERT_EQ(list_.CopyProfile(), ProfileResult::Done);
    EXPECT_EQ(FileNames(), (Strings{"Work", "Work copy", "Other", "Work copy copy"}));
    const Json::Value copy = Doc("id1");
    EXPECT_EQ(copy["profilename"], "Work copy copy");
    EXPECT_EQ(copy["profileUUID"], "id1");
    EXPECT_EQ(copy["Device"], Doc("p0")["Device"]);
    EXPECT_EQ(Doc("p0")["profilename"], "Work");
    EXPECT_EQ(ListFile()["profileselect"], 0);
    EXPECT_EQ(list_.GetComboSelection(), 0);
}

// After a delete, the entry before the removed one is selected, or the new first entry when the
// first was removed (0 to 0, 1 to 0, 2 to 1). Only the removed profile's document is deleted.
TEST_F(ProfileList, DeleteRemovesTheSelectionAndSelectsTheOneBefore) {
    struct Case {
        int selected;
        Strings left;
        int newSelection;
    };
    const Case cases[] = {{0, {"B", "C"}, 0}, {1, {"A", "C"}, 0}, {2, {"A", "B"}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        // Each case starts from three fresh documents, since the previous pass deleted one.
        std::filesystem::remove_all(user_);
        std::filesystem::create_directories(user_);
        Given({"A", "B", "C"}, c.selected);
        ASSERT_EQ(list_.DeleteProfile(), ProfileResult::Done);
        EXPECT_EQ(FileNames(), c.left);
        EXPECT_EQ(Names(), c.left);
        EXPECT_EQ(ListFile()["profileselect"], c.newSelection);
        EXPECT_EQ(list_.GetComboSelection(), c.newSelection);
        EXPECT_EQ(list_.GetSelectedName(), c.left[static_cast<size_t>(c.newSelection)]);
        EXPECT_FALSE(std::filesystem::exists(DocPath("p" + std::to_string(c.selected))));
        for (int other = 0; other < 3; ++other)
            if (other != c.selected) {
                EXPECT_TRUE(std::filesystem::exists(DocPath("p" + std::to_string(other))));
            }
    }
}

// The last remaining profile cannot be deleted, and the refusal leaves every file as it was.
TEST_F(ProfileList, TheOnlyProfileIsNeverDeleted) {
    Given({"A"});
    const auto before = Snapshot();
    EXPECT_EQ(list_.DeleteProfile(), ProfileResult::NothingToDo);
    EXPECT_EQ(Snapshot(), before);
}

// A document that is a symbolic link is removed as a link; the file it points to keeps its
// content.
TEST_F(ProfileList, DeletingAProfileWhoseDocumentIsALinkRemovesOnlyTheLink) {
    Given({"A", "B"}, 1);
    const auto outside = dir_.Write("elsewhere/keep.Json", "precious");
    std::filesystem::remove(DocPath("p1"));
    std::filesystem::create_symlink(outside, DocPath("p1"));
    ASSERT_EQ(list_.DeleteProfile(), ProfileResult::Done);
    EXPECT_FALSE(std::filesystem::is_symlink(DocPath("p1")));
    EXPECT_EQ(ReadWholeFile(outside), "precious");
}

// A name made only of spaces counts as empty. A name that differs from another profile's only in
// letter case is taken, except the profile's own name. The document's name follows the list, while
// its settings stay.
TEST_F(ProfileList, RenameRefusesTakenAndBlankNames) {
    struct Case {
        const char* name;
        ProfileResult result;
        const char* message;
        Strings names;
    };
    const Case cases[] = {
        {"   ", ProfileResult::EmptyName, "message_text_25", {"Work", "Game"}},
        {"", ProfileResult::EmptyName, "message_text_25", {"Work", "Game"}},
        {"GAME", ProfileResult::NameTaken, "message_text_5", {"Work", "Game"}},
        {"WORK", ProfileResult::Done, "", {"WORK", "Game"}}, // its own name in other letters
        {"Office", ProfileResult::Done, "", {"Office", "Game"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given rewrites the list and documents on every pass, so each case starts from Work and
        // Game.
        Given({"Work", "Game"}, 0);
        EXPECT_EQ(list_.RenameProfile(c.name), c.result);
        EXPECT_EQ(RenameMessageId(c.result), c.message);
        EXPECT_EQ(FileNames(), c.names);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(Doc("p0")["profilename"], c.names[0]);
        EXPECT_EQ(Doc("p0")["Device"][0]["Mark"], 0);
    }
}

// The whole document becomes the defaults, with only the name and id written back; the other
// profile is untouched.
TEST_F(ProfileList, ResetRestoresTheDefaultsButKeepsNameAndId) {
    Given({"A", "Work"}, 1);
    ASSERT_EQ(list_.ResetProfile(), ProfileResult::Done);
    Json::Value expected = Parse(test::kDefaultDocument);
    expected["profilename"] = "Work";
    expected["profileUUID"] = "p1";
    EXPECT_EQ(Doc("p1"), expected);
    EXPECT_EQ(Doc("p0")["Device"][0]["Mark"], 0);
}

// For device kind 7, reset keeps the user's CustomEQNameInfo and CustomEQHzValueInfo instead of
// the factory values in the defaults. LightInfo comes from the defaults, and the Mark member is
// gone.
TEST_F(ProfileList, AHeadsetResetKeepsTheUsersCustomEqualisers) {
    list_.SetDeviceKind(7);
    Given({"A"});
    Json::Value doc = Doc("p0");
    doc["Device"][0]["CustomEQNameInfo"][0]["Name"] = "mine";
    doc["Device"][0]["CustomEQHzValueInfo"][0][0]["value"] = 5;
    WriteJsonFile(DocPath("p0"), doc);

    ASSERT_EQ(list_.ResetProfile(), ProfileResult::Done);
    const Json::Value settings = Doc("p0")["Device"][0];
    EXPECT_EQ(settings["CustomEQNameInfo"], doc["Device"][0]["CustomEQNameInfo"]);
    EXPECT_EQ(settings["CustomEQHzValueInfo"], doc["Device"][0]["CustomEQHzValueInfo"]);
    EXPECT_EQ(settings["LightInfo"], DefaultSettings()["LightInfo"]);
    EXPECT_FALSE(settings.isMember("Mark"));
}

// With the default file removed, reset reports MissingDefaults and writes nothing.
TEST_F(ProfileList, ResetWithoutDefaultsLeavesTheProfileAlone) {
    Given({"A"});
    std::filesystem::remove(defaults_);
    const auto before = Snapshot();
    EXPECT_EQ(list_.ResetProfile(), ProfileResult::MissingDefaults);
    EXPECT_EQ(Snapshot(), before);
}

// The list file cannot be replaced (a folder stands in its place): every operation fails and leaves
// the files and the list as they were.
TEST_F(ProfileList, AFailedListWriteChangesNothing) {
    // A folder at the list path makes every list write fail; the snapshot then shows that no
    // operation created, changed or removed a document first.
    Given({"A", "B"}, 1);
    std::filesystem::remove(ListPath());
    dir_.Write("TALONYX/keyboard/ProfileList.ini/blocker", "");
    const auto game = dir_.Write("Game.json", R"({"profilename": "x", "profileUUID": "y"})");
    const auto before = Snapshot();

    EXPECT_EQ(list_.NewProfile(), ProfileResult::WriteFailed);
    EXPECT_EQ(list_.CopyProfile(), ProfileResult::WriteFailed);
    EXPECT_EQ(list_.ImportProfile(game), ProfileResult::WriteFailed);
    EXPECT_EQ(list_.RenameProfile("C"), ProfileResult::WriteFailed);
    EXPECT_EQ(list_.DeleteProfile(), ProfileResult::WriteFailed);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Names(), (Strings{"A", "B"}));
    EXPECT_EQ(list_.GetComboSelection(), 1);
}

// The name bytes are not valid UTF-8, yet they are read and written back unchanged, not escaped or
// replaced, and the file is not treated as damaged.
TEST_F(ProfileList, NamesInAnotherEncodingSurviveAStartByteForByte) {
    const std::string latin1 = "Sp\xE9" "cial \xC4" "rger";
    dir_.Write("TALONYX/keyboard/p0.Json", "{\"profilename\": \"x\", \"profileUUID\": \"p0\"}");
    dir_.Write("TALONYX/keyboard/ProfileList.ini",
               "{\"profileselect\": 0, \"profilelist\": [{\"profilename\": \"" + latin1 +
                   "\", \"profileUUID\": \"p0\", \"note\": \"\xFF\"}]}");
    ASSERT_EQ(list_.LoadList(), ProfileResult::Done); // writes the list again
    EXPECT_EQ(Names(), Strings{latin1});
    const std::string text = ReadWholeFile(ListPath());
    EXPECT_NE(text.find("\"" + latin1 + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"\xFF\""), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(ListPath().string() + ".bad"));
}

// The list file broken or emptied while the documents are still there: the documents come back under
// their names, the broken file is kept as it was read, and what was done is there to be told.
TEST_F(ProfileList, ADamagedOrEmptiedListIsRebuiltFromTheDocumentsPresent) {
    // Truncated JSON, an empty file, and no file at all, where "-" means no list file is written.
    const std::pair<const char*, std::string> cases[] = {
        {"broken", "{\"profilelist\": [{\"profilename\": \"Wo"},
        {"emptied", ""},
        {"missing", "-"},
    };
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        std::filesystem::remove_all(user_);
        // Only some of these files are taken as profiles. Entries follow file-name order a, b, c,
        // and the repeated name Game gets (1); notes.Json, broken.Json and macro.config are not
        // taken.
        dir_.Write("TALONYX/keyboard/2026_b.Json", R"({"profilename": "Work", "Device": [{"Mark": 1}]})");
        dir_.Write("TALONYX/keyboard/2026_a.Json", R"({"profilename": "Game", "profileUUID": "2026_a"})");
        dir_.Write("TALONYX/keyboard/2026_c.Json", R"({"profilename": "Game", "Device": []})");
        dir_.Write("TALONYX/keyboard/notes.Json", R"({"profilename": "not a profile"})");
        dir_.Write("TALONYX/keyboard/broken.Json", "{");
        dir_.Write("TALONYX/keyboard/macro.config", R"({"Device": []})");
        if (text != "-") dir_.Write("TALONYX/keyboard/ProfileList.ini", text);

        ASSERT_EQ(list_.LoadList(), ProfileResult::Done);
        const Strings expected{"Game", "Work", "Game(1)"};
        EXPECT_EQ(Names(), expected);
        EXPECT_EQ(FileNames(), expected);
        EXPECT_EQ(list_.Entries()[1].id, "2026_b");
        EXPECT_EQ(Doc("2026_b")["Device"][0]["Mark"], 1);
        // damaged and badCopy are set only for text that failed to parse, not for an empty or
        // missing list.
        const ListRecovery& recovery = list_.LastRecovery();
        EXPECT_EQ(recovery.recovered, expected);
        EXPECT_FALSE(recovery.notStored);
        const bool broken = std::string(label) == "broken";
        EXPECT_EQ(recovery.damaged, broken);
        EXPECT_EQ(recovery.badCopy.empty(), !broken);
        if (broken) {
            EXPECT_EQ(ReadWholeFile(recovery.badCopy), text);
        }
        // Once rebuilt, the next start has nothing to tell.
        ASSERT_EQ(list_.LoadList(), ProfileResult::Done);
        EXPECT_TRUE(list_.LastRecovery().recovered.empty());
        EXPECT_FALSE(list_.LastRecovery().damaged);
    }
}

// A list file that cannot be replaced (a FIFO in its place): no start leaves a document behind that
// no list names, and the list says it could not be stored.
TEST_F(ProfileList, AListThatCannotBeStoredLeavesNoOrphanDocument) {
    // A FIFO cannot replace the list file. Each of three starts fails with notStored set and no
    // entries, and leaves no profile1 document behind.
    ASSERT_EQ(::mkfifo(ListPath().c_str(), 0600), 0);
    for (int start = 0; start < 3; ++start) {
        EXPECT_EQ(list_.LoadList(), ProfileResult::WriteFailed);
        EXPECT_TRUE(list_.LastRecovery().notStored);
        EXPECT_TRUE(list_.Entries().empty());
        EXPECT_TRUE(list_.GetSelectedId().empty());
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(user_), {}), 1); // the FIFO alone
}

// Temporary files named after a document or the list, with a .talonyx- suffix, are removed on
// start while the real files stay.
TEST_F(ProfileList, AStartRemovesTheTemporaryFilesAKilledSaveLeft) {
    Given({"A"});
    dir_.Write("TALONYX/keyboard/p0.Json.talonyx-Q7rT2x", "{\"Dev");
    dir_.Write("TALONYX/keyboard/ProfileList.ini.talonyx-a0B1c2", "");
    ASSERT_EQ(list_.LoadList(), ProfileResult::Done);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(user_))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Strings{"ProfileList.ini", "p0.Json"}));
}

} // namespace
} // namespace talonyx
