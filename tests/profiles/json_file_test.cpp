/*
 * Tests the JSON file reader and writer. ReadJsonFile gives null for anything that is not a
 * readable JSON object: an empty, truncated, non-JSON, binary or far too deeply nested file, an
 * array, a number, a missing file or a folder. It does accept comments and any layout.
 * WriteJsonFile writes the styled layout with sorted members and an extra line end, and reports
 * through its ok flag. It replaces the old file whole, keeps it when the write fails, and leaves
 * no temporary file behind. The last test checks the timestamp id layout and FileTitle.
 */
#include "profiles/json_file.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

#include "support/temp_dir.h"

namespace talonyx {
namespace {

using test::ReadWholeFile;
using test::TempDir;

struct BadFile {
    const char* name;
    std::string text;
};

class ReadJsonFileRejects : public testing::TestWithParam<BadFile> {};

TEST_P(ReadJsonFileRejects, WithNull) {
    TempDir dir;
    const auto file = dir.Write("doc.json", GetParam().text);
    EXPECT_TRUE(ReadJsonFile(file).isNull());
}

// Each case's name field becomes the test instance's name.
INSTANTIATE_TEST_SUITE_P(BadInput, ReadJsonFileRejects,
                         testing::Values(BadFile{"Empty", ""}, BadFile{"NotJson", "profile = 1"},
                                         BadFile{"Truncated", "{\"Device\": [ {"},
                                         BadFile{"Array", "[1, 2, 3]"}, BadFile{"Number", "42"},
                                         BadFile{"DeeplyNested", "{\"a\":" + std::string(100000, '[') +
                                                                     std::string(100000, ']') + "}"},
                                         BadFile{"Binary", std::string("\0\x01\xff{", 4)}),
                         [](const auto& info) { return info.param.name; });

TEST(ReadJsonFile, MissingFileAndFolderGiveNull) {
    TempDir dir;
    EXPECT_TRUE(ReadJsonFile(dir / "absent.json").isNull());
    EXPECT_TRUE(ReadJsonFile(dir.path()).isNull());
}

TEST(ReadJsonFile, AcceptsCommentsAndAnyLayout) {
    TempDir dir;
    const auto file =
        dir.Write("doc.json", "// profile\n{\"Device\":[{\"DPI\":800}], /* name */ \"profilename\":\"A\"}");
    const Json::Value doc = ReadJsonFile(file);
    ASSERT_TRUE(doc.isObject());
    EXPECT_EQ(doc["Device"][0]["DPI"].asInt(), 800);
    EXPECT_EQ(doc["profilename"].asString(), "A");
}

TEST(WriteJsonFile, WritesTheStyledLayoutWithSortedMembersAndAnExtraLineEnd) {
    TempDir dir;
    Json::Value doc;
    doc["profilename"] = "Game";
    doc["Device"][0]["KeyList"][0] = 1;
    doc["Device"][0]["KeyList"][1] = 2;
    doc["Device"][0]["Active"] = true;
    const auto file = dir / "p.Json";
    bool ok = false;
    // On success the call returns 0 and sets ok.
    EXPECT_EQ(WriteJsonFile(file, doc, &ok), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadWholeFile(file), "{\n"
                                   "   \"Device\" : [\n"
                                   "      {\n"
                                   "         \"Active\" : true,\n"
                                   "         \"KeyList\" : [ 1, 2 ]\n"
                                   "      }\n"
                                   "   ],\n"
                                   "   \"profilename\" : \"Game\"\n"
                                   "}\n"
                                   "\n");
    EXPECT_EQ(ReadJsonFile(file), doc);
}

TEST(WriteJsonFile, ReplacesTheOldFileWholeAndLeavesNoTemporaryFiles) {
    TempDir dir;
    // The old file is longer than the new text. Any of its bytes left after the new document would
    // stop the file from reading back.
    const auto file = dir.Write("list.ini", std::string(10000, ' ') + "{\"old\": 1}");
    Json::Value doc;
    doc["new"] = 2;
    WriteJsonFile(file, doc);
    EXPECT_EQ(ReadJsonFile(file), doc);
    // Only the target file remains in the folder, with no temporary copy beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(WriteJsonFile, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const auto file = dir.Write("keep.json", "{\"old\": 1}");
    // A folder stands where the file should go, so replacing it fails.
    std::filesystem::create_directory(dir / "target.json"); // a folder cannot be replaced by a file
    Json::Value doc;
    doc["new"] = 2;
    bool ok = true;
    WriteJsonFile(dir / "target.json", doc, &ok);
    EXPECT_FALSE(ok);
    // A write into a folder that does not exist fails too.
    WriteJsonFile(dir / "missing-folder" / "x.json", doc, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadJsonFile(file)["old"].asInt(), 1);
    // Only keep.json and the target folder remain, so neither failed write left a file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(MakeTimestampId, HasTheTimestampLayout) {
    // The id is four, then six pairs, then three digits, joined by underscores.
    EXPECT_TRUE(std::regex_match(MakeTimestampId(), std::regex(R"(\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d_\d{3})")));
    // FileTitle gives the file name without its folder or extension.
    EXPECT_EQ(FileTitle("/home/u/.local/share/TALONYX/mouse/2024_03_05_14_07_09_042.Json"),
              "2024_03_05_14_07_09_042");
}

} // namespace
} // namespace talonyx
