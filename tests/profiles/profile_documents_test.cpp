/*
 * Checks how the keyboard profile document loads, seeds, backs up and writes JSON profile files
 * against a default document. Each test gets a temporary folder holding the default document and
 * an empty user folder, with the document object pointed at both. It then drives Load, Save,
 * SaveAs, LoadSecond and WriteDocument and compares what lands on disk with parsed JSON or with
 * the exact file text. Load is expected to return the selected Device element, not the whole
 * document.
 */
#include <gtest/gtest.h>

#include "profile_test_util.h"
#include "profiles/json_file.h"
#include "profiles/keyboard_profile_data.h"

namespace talonyx {
namespace {

using test::Parse;
using test::ReadWholeFile;
using test::TempDir;

// GetLightInfo reports SelectItem as its effect and Light as its brightness, as the later checks
// on these two values show.
constexpr const char* kDefaults = R"({"Device": [{"LightInfo": {"SelectItem": 1, "Light": 4},
                                                 "KeyList": [{"Assignment": 2097193, "DefaultAssignment": 2097193}]}]})";

// A user folder and a default document, and a document object that knows the default.
class ProfileDocument : public testing::Test {
protected:
    // The defaults are written and both paths set before any test body runs; the profile file
    // itself is absent until a test writes it.
    ProfileDocument() {
        defaults_ = dir_.Write("DefaultData/keyboard.Json", kDefaults);
        doc_.SetDefaultPath(defaults_);
        doc_.SetProfilePath(dir_ / "user" / "p1.Json");
        std::filesystem::create_directories(dir_ / "user");
    }
    std::filesystem::path Profile() const { return doc_.GetProfilePath(); }
    Json::Value DefaultSettings() const { return Parse(kDefaults)["Device"][0]; }
    // Sorted so the comparison with an expected list does not depend on the order the directory is
    // read in.
    std::vector<std::filesystem::path> UserFiles() const {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir_ / "user"))
            files.push_back(e.path().filename());
        std::sort(files.begin(), files.end());
        return files;
    }

    TempDir dir_;
    std::filesystem::path defaults_;
    CKeyboardProfiledata doc_;
};

// A missing profile is written as an exact copy of the default document, and the in-memory current
// document is its first Device element.
TEST_F(ProfileDocument, LoadingAMissingProfileCreatesItFromTheDefaults) {
    EXPECT_EQ(doc_.Load(Profile()), DefaultSettings());
    EXPECT_EQ(doc_.CurrentDocument(), DefaultSettings());
    EXPECT_EQ(ReadJsonFile(Profile()), Parse(kDefaults));
    EXPECT_EQ(doc_.GetLightInfo().effect, 1);
}

// An empty Device array is seeded in place: the top-level name and id stay and Device[0] is filled
// from the defaults.
TEST_F(ProfileDocument, SeedingKeepsTheProfilesNameAndId) {
    dir_.Write("user/p1.Json", R"({"profilename": "Game", "profileUUID": "p1", "Device": []})");
    doc_.Load(Profile());
    const Json::Value file = ReadJsonFile(Profile());
    EXPECT_EQ(file["profilename"], "Game");
    EXPECT_EQ(file["profileUUID"], "p1");
    EXPECT_EQ(file["Device"][0], DefaultSettings());
    EXPECT_EQ(UserFiles(), std::vector<std::filesystem::path>{"p1.Json"}); // nothing lost: no copy
}

// Settings that are already present are only read, so the file keeps its exact text rather than
// being serialised again.
TEST_F(ProfileDocument, LoadingAProfileWithSettingsLeavesItsFileAlone) {
    const std::string text = R"({"Device": [{"LightInfo": {"SelectItem": 9}}], "profilename": "A"})";
    dir_.Write("user/p1.Json", text);
    doc_.Load(Profile());
    EXPECT_EQ(doc_.GetLightInfo().effect, 9);
    EXPECT_EQ(ReadWholeFile(Profile()), text);
}

// A profile file whose content seeding would drop is kept beside it before the defaults go in.
struct DamagedFile {
    // Used as the test name suffix, so it must be a valid identifier.
    const char* name;
    std::string text;
};

class DamagedProfile : public ProfileDocument, public testing::WithParamInterface<DamagedFile> {};

// The damage is written twice; the second load must leave the first .bad copy as it was.
TEST_P(DamagedProfile, IsKeptAsABadCopyBeforeItIsSeeded) {
    dir_.Write("user/p1.Json", GetParam().text);
    EXPECT_EQ(doc_.Load(Profile()), DefaultSettings());
    EXPECT_EQ(ReadWholeFile(dir_ / "user" / "p1.Json.bad"), GetParam().text);
    EXPECT_EQ(ReadJsonFile(Profile())["Device"][0], DefaultSettings());

    // A second failure does not overwrite the first copy.
    dir_.Write("user/p1.Json", GetParam().text);
    doc_.Load(Profile());
    EXPECT_EQ(ReadWholeFile(dir_ / "user" / "p1.Json.bad"), GetParam().text);
    // Three files in the folder show that the second copy went beside the first instead of over
    // it.
    EXPECT_EQ(UserFiles().size(), 3u);
}

// Each case holds content that seeding would throw away: unparseable text, a non-object root, a
// Device that is not an array, or a Device element that is not an object.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedProfile,
    testing::Values(DamagedFile{"NotJson", "{\"profilename\": \"Mine\", \"Device\": [{\"KeyList\": [1, 2"},
                    DamagedFile{"TopLevelArray", "[{\"LightInfo\": {}}]"},
                    DamagedFile{"DeviceText", R"({"profilename": "Mine", "Device": "settings"})"},
                    DamagedFile{"DeviceObject", R"({"Device": {"LightInfo": {"Light": 3}}})"},
                    DamagedFile{"ElementNumber", R"({"Device": [5]})"}),
    [](const auto& info) { return info.param.name; });

// Empty text holds nothing to keep, so it is seeded like a missing file and no backup is made.
TEST_F(ProfileDocument, AnEmptyFileIsSeededWithoutACopy) {
    dir_.Write("user/p1.Json", "");
    doc_.Load(Profile());
    EXPECT_EQ(ReadJsonFile(Profile()), Parse(kDefaults));
    EXPECT_EQ(UserFiles(), std::vector<std::filesystem::path>{"p1.Json"});
}

// No backup can be taken of a folder, so Load serves the defaults in memory only and Save fails
// rather than replacing it.
TEST_F(ProfileDocument, AFileThatCannotBeCopiedIsNotReplaced) {
    std::filesystem::create_directories(Profile() / "inner"); // a folder where the profile should be
    EXPECT_EQ(doc_.Load(Profile()), DefaultSettings());       // the defaults serve in memory
    EXPECT_TRUE(std::filesystem::is_directory(Profile() / "inner"));
    EXPECT_FALSE(doc_.Save());
}

// Without a default path, Load returns null, writes nothing, and the light settings stay
// value-initialised.
TEST_F(ProfileDocument, WithoutDefaultsNothingIsWritten) {
    CKeyboardProfiledata bare;
    EXPECT_TRUE(bare.Load(Profile()).isNull());
    EXPECT_FALSE(std::filesystem::exists(Profile()));
    EXPECT_EQ(bare.GetLightInfo(), LightInfo{});
    EXPECT_FALSE(bare.SaveAs(bare.CurrentDocument(), Profile())); // a null document would wipe settings
    EXPECT_FALSE(std::filesystem::exists(Profile()));
}

// Loading the default file resets the settings, yet Save still targets p1.Json, keeping its name,
// while the default file's text is unchanged.
TEST_F(ProfileDocument, LoadingTheDefaultDocumentRestoresDefaultsAndNeverWritesIt) {
    dir_.Write("user/p1.Json", R"({"Device": [{"LightInfo": {"SelectItem": 9}}], "profilename": "A"})");
    doc_.Load(Profile());
    EXPECT_EQ(doc_.Load(defaults_), DefaultSettings());
    ASSERT_TRUE(doc_.Save());
    EXPECT_EQ(ReadWholeFile(defaults_), kDefaults);
    EXPECT_EQ(ReadJsonFile(Profile())["Device"][0], DefaultSettings());
    EXPECT_EQ(ReadJsonFile(Profile())["profilename"], "A");
}

// Save merges into the loaded document, so unknown top-level members, the second Device element
// and unknown keys inside the first element all survive the setters.
TEST_F(ProfileDocument, SaveKeepsEveryMemberTheProgramDoesNotSet) {
    dir_.Write("user/p1.Json", R"({"profilename": "A", "Other": [1, 2], "Device": [
        {"LightInfo": {"SelectItem": 2, "Extra": true}, "Future": {"x": 1}}, {"second": 1}]})");
    doc_.Load(Profile());
    LightInfo light = doc_.GetLightInfo();
    light.brightness = 3;
    doc_.SetLightInfo(light);
    doc_.SetKeyboardSystem({1, 2, 3, 0, 0, 0});
    ASSERT_TRUE(doc_.Save());

    const Json::Value file = ReadJsonFile(Profile());
    EXPECT_EQ(file["profilename"], "A");
    EXPECT_EQ(file["Other"], Parse("[1, 2]"));
    EXPECT_EQ(file["Device"][1], Parse(R"({"second": 1})"));
    EXPECT_EQ(file["Device"][0]["Future"], Parse(R"({"x": 1})"));
    EXPECT_EQ(file["Device"][0]["LightInfo"]["Extra"], true);
    EXPECT_EQ(file["Device"][0]["LightInfo"]["Light"], 3);
    EXPECT_EQ(file["Device"][0]["SystemStages"]["RepeatDelay"], 2);
}

// With no file at the target there is nothing to merge into, so the result holds only Device with
// the settings as its single element.
TEST_F(ProfileDocument, SaveAsOntoAMissingFileWritesOnlyTheDevice) {
    Json::Value settings;
    settings["LightInfo"]["Light"] = 2;
    ASSERT_TRUE(doc_.SaveAs(settings, dir_ / "user" / "new.Json"));
    Json::Value expected;
    expected["Device"][0] = settings;
    EXPECT_EQ(ReadJsonFile(dir_ / "user" / "new.Json"), expected);
}

// A missing parent folder and an empty path each make the write report false.
TEST_F(ProfileDocument, AFailedWriteIsReported) {
    doc_.Load(Profile());
    doc_.SetProfilePath(dir_ / "no-such-folder" / "p1.Json");
    EXPECT_FALSE(doc_.Save());
    EXPECT_FALSE(doc_.SaveAs(DefaultSettings(), ""));
    EXPECT_FALSE(doc_.WriteDocument(Parse(kDefaults), dir_ / "no-such-folder" / "x.Json"));
}

// The second document keeps its own state: saving it changes only p2.Json, while the current key
// list and p1.Json stay as loaded.
TEST_F(ProfileDocument, TheSecondDocumentIsEditedWithoutTouchingTheCurrentOne) {
    dir_.Write("user/p1.Json",
               R"({"Device": [{"KeyList": [{"Assignment": 7340032, "DefaultAssignment": 2097193}]}]})");
    dir_.Write("user/p2.Json", R"({"profilename": "Other", "Device": [{"KeyList": [{"Assignment": 7340033,
                                                                         "DefaultAssignment": 2097194}]}]})");
    const std::string firstText = ReadWholeFile(Profile());
    doc_.Load(Profile());
    doc_.LoadSecond(dir_ / "user" / "p2.Json");

    auto second = doc_.GetKeyListSecond();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].code, (FunctionCode{0x70, 0x00, 0x01}));
    second[0].code = second[0].defaultCode; // the macro went away: back to the default
    doc_.SetKeyListSecond(second);
    ASSERT_TRUE(doc_.SaveSecond(dir_ / "user" / "p2.Json"));

    EXPECT_EQ(ReadJsonFile(dir_ / "user" / "p2.Json")["Device"][0]["KeyList"][0]["Assignment"], 2097194);
    EXPECT_EQ(ReadJsonFile(dir_ / "user" / "p2.Json")["profilename"], "Other");
    EXPECT_EQ(doc_.GetKeyList()[0].code, (FunctionCode{0x70, 0x00, 0x00}));
    EXPECT_EQ(doc_.LastKeyListSecond(), second);
    EXPECT_EQ(ReadWholeFile(Profile()), firstText);
}

// Only a JSON object is written; an array or a null value is refused and the earlier file content
// remains, whatever the extension.
TEST_F(ProfileDocument, WriteDocumentWritesWholeObjectsOnly) {
    const auto file = dir_ / "user" / "list.ini";
    EXPECT_TRUE(doc_.WriteDocument(Parse(R"({"a": 1})"), file));
    EXPECT_EQ(ReadJsonFile(file), Parse(R"({"a": 1})"));
    EXPECT_FALSE(doc_.WriteDocument(Parse("[1]"), file));
    EXPECT_FALSE(doc_.WriteDocument(Json::Value(), file));
    EXPECT_EQ(ReadJsonFile(file), Parse(R"({"a": 1})"));
}

// The index is accepted before Load and picks which Device element is read; a negative or very
// large index is refused and leaves it at 1.
TEST_F(ProfileDocument, TheDeviceIndexSelectsTheElementAndStaysInRange) {
    dir_.Write("user/p1.Json", R"({"Device": [{"LightInfo": {"Light": 1}}, {"LightInfo": {"Light": 2}}]})");
    EXPECT_TRUE(doc_.SetDeviceIndex(1));
    doc_.Load(Profile());
    EXPECT_EQ(doc_.GetLightInfo().brightness, 2);
    EXPECT_FALSE(doc_.SetDeviceIndex(-1));
    EXPECT_FALSE(doc_.SetDeviceIndex(1 << 30));
    EXPECT_EQ(doc_.GetDeviceIndex(), 1);
}

// Empty paths are ignored by the setters, so the earlier values remain; Load with an empty path
// returns the defaults and writes nothing.
TEST_F(ProfileDocument, EmptyPathsAreIgnored) {
    const auto profile = Profile();
    doc_.SetProfilePath("");
    doc_.SetDefaultPath("");
    doc_.SetConfigPath("");
    EXPECT_EQ(doc_.GetProfilePath(), profile);
    EXPECT_EQ(doc_.GetDefaultPath(), defaults_);
    EXPECT_TRUE(doc_.GetConfigPath().empty());
    EXPECT_EQ(doc_.Load(""), DefaultSettings()); // nothing to write to, the defaults serve
}

} // namespace
} // namespace talonyx
