// What the JSON files keep when their content or their place on disk is unusual: text in other
// encodings, names with NUL, links, strays of a killed run, files far too large, a FIFO.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <json/reader.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "profiles/json_file.h"
#include "profiles/json_text.h"
#include "profiles/profile_file.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

using test::ReadWholeFile;
using test::TempDir;
namespace fs = std::filesystem;

// Text a user's files may carry, each as a value and as a member name.
const std::pair<const char*, std::string> kOddTexts[] = {
    {"Latin-1", "caf\xE9 K\xF6ln"},
    {"lone continuation byte", "a\x80z"},
    {"cut sequence at the end", "ab\xE2\x82"},
    {"overlong NUL", std::string("x\xC0\x80y")},
    {"UTF-8 surrogate", "\xED\xA0\x80"},
    {"above U+10FFFF", "\xF4\x90\x80\x80"},
    {"the writer's own marks", "\xF4\x8F\xBF\xBF\xF4\x8F\xB8\x81"},
    {"NUL inside", std::string("a\0b", 3)},
    {"escape-like text", "\\udbff\\udfff\\udbff\\ude41"},
    {"valid UTF-8", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE"},
};

TEST(JsonFileText, EveryStringAndMemberNameReadsBackByteForByte) {
    TempDir dir;
    for (const auto& [label, text] : kOddTexts) {
        SCOPED_TRACE(label);
        Json::Value doc;
        doc["value"] = text;
        doc["list"].append(text);
        doc[text] = 7;
        doc["plain"] = "kept";
        const auto file = dir / "doc.Json";
        bool ok = false;
        WriteJsonFile(file, doc, &ok);
        ASSERT_TRUE(ok);
        const Json::Value read = ReadJsonFile(file);
        EXPECT_EQ(read, doc);
        EXPECT_EQ(read.size(), doc.size()); // no name cut into another
        // A second round gives the same bytes: nothing drifts from one start to the next.
        WriteJsonFile(file, read, &ok);
        EXPECT_EQ(ReadJsonFile(file), doc);
    }
}

TEST(JsonFileText, ANameWithNulIsNotCutIntoADuplicate) {
    Json::Value doc;
    doc["a"] = 1;
    doc[std::string("a\0b", 3)] = 2;
    const std::string text = StyledJsonText(doc);
    Json::Value read;
    std::string errors;
    Json::CharReaderBuilder builder;
    builder["rejectDupKeys"] = true;
    ASSERT_TRUE(Json::parseFromStream(builder, *std::make_unique<std::istringstream>(text), &read, &errors))
        << errors;
    EXPECT_EQ(read, doc);
}

TEST(JsonFileText, PlainDocumentsKeepTheStyledLayout) {
    Json::Value doc;
    doc["b"] = "caf\xE9";
    doc["a"][0] = 1;
    EXPECT_EQ(StyledJsonText(doc), "{\n   \"a\" : [ 1 ],\n   \"b\" : \"caf\xE9\"\n}\n");
}

// A comment line ending in blanks made the writer put the next line into the comment: the saved file
// could not be read back.
TEST(JsonFileText, CommentsEndingInBlanksDoNotSwallowTheNextLine) {
    TempDir dir;
    const auto file =
        dir.Write("doc.Json", "{\n   \"a\" : 1, // note \t\n   \"b\" : [ 2 ] // last  \n}  // end ");
    const Json::Value doc = ReadJsonFile(file);
    ASSERT_EQ(doc.size(), 2u);
    bool ok = false;
    WriteJsonFile(file, doc, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadJsonFile(file), doc);
}

TEST(JsonFile, StrayTemporaryFilesOfTheWriterAloneAreRemoved) {
    TempDir dir;
    const std::string strays[] = {"ProfileList.ini.talonyx-Ab3xZ9", "2026_1_2.Json.talonyx-000000"};
    const std::string kept[] = {"notes.Json.backup", "x.talonyx-short", "x.talonyx-toolong1",
                                ".talonyx-abcdef", "ProfileList.ini"};
    for (const auto& name : strays)
        dir.Write(name, "{\"half");
    for (const auto& name : kept)
        dir.Write(name, "mine");
    fs::create_directory(dir / "folder.talonyx-Ab3xZ9");
    fs::create_symlink(dir / "ProfileList.ini", dir / "link.talonyx-Ab3xZ9");
    dir.Write("sub/deep.Json.talonyx-Ab3xZ9", "");

    EXPECT_EQ(RemoveStrayTempFiles(dir.path()), 2);
    for (const auto& name : strays)
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& name : kept)
        EXPECT_EQ(ReadWholeFile(dir / name), "mine") << name;
    EXPECT_TRUE(fs::is_directory(dir / "folder.talonyx-Ab3xZ9"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.talonyx-Ab3xZ9"));
    EXPECT_TRUE(fs::exists(dir / "sub/deep.Json.talonyx-Ab3xZ9"));
    EXPECT_EQ(RemoveStrayTempFiles(dir / "missing"), 0);
}

TEST(JsonFile, ALinkedFileIsWrittenThroughAndTheLinkStays) {
    TempDir dir;
    const auto target = dir.Write("synced/real.Json", "{\"old\": 1}");
    fs::create_directory(dir / "user");
    fs::create_symlink("../synced/real.Json", dir / "user/link.Json"); // relative, as users make them
    fs::create_symlink(dir / "user/link.Json", dir / "user/chain.Json");
    Json::Value doc;
    doc["new"] = 2;
    bool ok = false;
    WriteJsonFile(dir / "user/chain.Json", doc, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(fs::is_symlink(dir / "user/chain.Json"));
    EXPECT_TRUE(fs::is_symlink(dir / "user/link.Json"));
    EXPECT_EQ(ReadJsonFile(target), doc);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "synced"), {}), 1); // no temporary file left
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "user"), {}), 2);
}

TEST(JsonFile, FilesFarTooLargeAndFifosAreNotRead) {
    TempDir dir;
    const auto huge = dir / "huge.Json";
    { std::ofstream(huge) << "{\"a\": 1}"; }
    fs::resize_file(huge, 50u << 20); // sparse: the size alone must refuse it
    std::string bytes = "old";
    EXPECT_TRUE(ReadJsonFile(huge, &bytes).isNull());
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(fs::file_size(huge), 50u << 20);

    ASSERT_EQ(::mkfifo((dir / "fifo.Json").c_str(), 0600), 0);
    EXPECT_TRUE(ReadJsonFile(dir / "fifo.Json").isNull()); // returns at once: nobody writes the FIFO

    const auto fine = dir.Write("fine.Json", "{\"a\": 1}");
    EXPECT_EQ(ReadJsonFile(fine, &bytes)["a"], 1);
    EXPECT_EQ(bytes, "{\"a\": 1}");
}

// The damaged document is copied as it was read, even when something rewrote it since, and the
// program hears of the copy so that it can tell the user.
TEST(JsonFile, ADamagedDocumentIsKeptAsReadAndReported) {
    TempDir dir;
    const std::string original = "{\"Device\": \"caf\xE9\", \"x\": 1"; // not JSON, and not UTF-8
    const auto path = dir.Write("p0.Json", original);
    ProfileFile file = ReadProfileFile(path, 0);
    ASSERT_TRUE(file.dropsContent);
    dir.Write("p0.Json", "{\"rewritten\": true");

    std::vector<std::pair<fs::path, fs::path>> told;
    SetDamagedFileReporter([&told](const fs::path& f, const fs::path& copy) { told.emplace_back(f, copy); });
    Json::Value settings;
    settings["Mark"] = 1;
    EXPECT_TRUE(StoreDeviceSettings(std::move(file), path, settings, 0));
    SetDamagedFileReporter(nullptr);

    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, path);
    EXPECT_EQ(told[0].second, dir / "p0.Json.bad");
    EXPECT_EQ(ReadWholeFile(dir / "p0.Json.bad"), original);
    EXPECT_EQ(ReadJsonFile(path)["Device"][0]["Mark"], 1);
}

} // namespace
} // namespace talonyx
