/*
 * Checks the known-keys file, which holds a key count and a list of position, key and LED triples.
 * A written file must read back equal, and a missing or damaged file must yield only the entries
 * that pass the range and uniqueness checks.
 */
#include <gtest/gtest.h>

#include "devices/keyboard_known_keys.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

TEST(KnownKeysFile, KeepsWhatWasLearnedAcrossRuns) {
    test::TempDir dir;
    // The count is 104 keys, and position 169 and LED 255 sit at the top of their ranges, so the
    // round trip covers both edges.
    const KnownKeys known{104, {{0, 103, 0}, {1, 102, 1}, {169, 0, 255}}};
    ASSERT_TRUE(WriteKnownKeys(dir / "keys.json", known));
    EXPECT_EQ(ReadKnownKeys(dir / "keys.json"), known);
    EXPECT_EQ(ReadKnownKeys(dir / "missing.json"), KnownKeys{});
}

// A damaged or edited file never places a key outside the keyboard or two keys on one position.
TEST(KnownKeysFile, DamagedFilesGiveOnlyTheEntriesThatMakeSense) {
    test::TempDir dir;
    const struct {
        const char* text;
        KnownKeys expected;
    } cases[] = {
        {"not json", {}},
        {R"([1, 2])", {}},
        {R"({"KeyCount": 0, "Keys": [{"Position": 0, "Key": 0, "Led": 0}]})", {}},
        {R"({"KeyCount": 171, "Keys": []})", {}},
        {R"({"KeyCount": "4", "Keys": []})", {}},
        {R"({"KeyCount": 4, "Keys": {"Position": 0}})", {4, {}}},
        {R"({"KeyCount": 4, "Keys": [
            {"Position": 3, "Key": 2, "Led": 7},
            {"Position": 3, "Key": 1, "Led": 8},
            {"Position": 5, "Key": 2, "Led": 9},
            {"Position": 170, "Key": 0, "Led": 0},
            {"Position": 6, "Key": 4, "Led": 0},
            {"Position": 7, "Key": 0, "Led": 256},
            {"Position": 8, "Key": -1, "Led": 0},
            {"Position": "1", "Key": 0, "Led": 0},
            7,
            {"Position": 0, "Key": 3, "Led": 255}]})",
         {4, {{0, 3, 255}, {3, 2, 7}}}},
    };
    // Entries come back sorted by position. In the last case, position 0 is listed last but comes
    // first, while the second entry for position 3 and the reuse of key 2 at position 5 are
    // dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadKnownKeys(dir.Write("keys.json", c.text)), c.expected);
    }
}

} // namespace
} // namespace talonyx
