#include <gtest/gtest.h>

#include <vector>

#include "devices/keyboard_key_table.h"
#include "devices/keyboard_maps.h"

namespace talonyx {
namespace {

constexpr uint8_t kNone = PositionMaps::kNone;

// A keyboard whose key k carries `codes[k]`; its LED index is 100 + k so keys and LEDs cannot be
// confused.
struct Tables {
    std::vector<uint8_t> keys, leds;
    explicit Tables(std::initializer_list<FunctionCode> codes) {
        for (const auto& c : codes) {
            keys.insert(keys.end(), c.begin(), c.end());
            leds.push_back(static_cast<uint8_t>(100 + leds.size()));
        }
    }
    std::optional<PositionMaps> Maps() const { return BuildPositionMaps(keys, leds, leds.size()); }
};

const FunctionCode kEsc = KeyCode(0x29);     // position 0
const FunctionCode kF1 = KeyCode(0x3A);      // position 1
const FunctionCode kA = KeyCode(0x04);       // position 64
const FunctionCode kUnknown = KeyCode(0xE0); // no position

TEST(PositionMaps, EachPositionFindsItsKeyAndThatKeysLed) {
    const auto maps = Tables{kA, kUnknown, kEsc}.Maps();
    ASSERT_TRUE(maps);
    EXPECT_EQ(maps->keys[0], 2);
    EXPECT_EQ(maps->leds[0], 102);
    EXPECT_EQ(maps->keys[64], 0);
    EXPECT_EQ(maps->leds[64], 100);
    // A position whose default the keyboard does not carry has neither key nor LED.
    EXPECT_EQ(maps->keys[1], kNone);
    EXPECT_EQ(maps->leds[1], kNone);
}

// Two keys with the same entry: every position matching it maps to the first of them, the second key
// belongs to no position. The gaps of the picture all share the empty code.
TEST(PositionMaps, DuplicateEntriesMapEveryMatchingPositionToTheFirstKey) {
    const auto maps = Tables{kF1, kEsc, kEsc, kEmptyKeyCode, kEmptyKeyCode}.Maps();
    ASSERT_TRUE(maps);
    EXPECT_EQ(maps->keys[0], 1);
    EXPECT_EQ(maps->leds[0], 101);
    for (size_t gap : {18, 19, 20, 104, 126, 169}) {
        EXPECT_EQ(maps->keys[gap], 3) << gap;
        EXPECT_EQ(maps->leds[gap], 103) << gap;
    }
    for (size_t j = 0; j < kKeyboardPositions; ++j) {
        EXPECT_NE(maps->keys[j], 2) << j;
        EXPECT_NE(maps->keys[j], 4) << j;
    }
}

TEST(PositionMaps, RefusesMoreThan170KeysAndTablesShorterThanTheCount) {
    std::vector<uint8_t> keys(171 * 3, 0x20), leds(171, 0);
    EXPECT_FALSE(BuildPositionMaps(keys, leds, 171));
    EXPECT_TRUE(BuildPositionMaps(keys, leds, 170));
    EXPECT_FALSE(BuildPositionMaps(std::span(keys).first(5), leds, 2));
    // A short LED table leaves the keys it lacks without LED.
    const Tables t{kEsc, kA};
    const auto maps = BuildPositionMaps(t.keys, std::span(t.leds).first(1), 2);
    ASSERT_TRUE(maps);
    EXPECT_EQ(maps->keys[64], 1);
    EXPECT_EQ(maps->leds[64], kNone);
}

// Keys 1 (Esc) and 2 (F1) were remapped: their entries no longer name their positions. Position 0 is
// found through the maps of an earlier read, position 1 through the function the profile gave it; a
// key another position holds, or one past the key count, is never taken.
TEST(PositionMaps, RemappedKeysAreFoundAgainByTheEarlierMapsOrTheProfile) {
    const FunctionCode kMute = {function_type::kConsumer, 0xE2, 0};
    const Tables tables{kA, kMute, kMute, kUnknown};
    PositionMaps maps = *tables.Maps();
    ASSERT_EQ(maps.keys[0], kNone);
    ASSERT_EQ(maps.keys[1], kNone);

    PositionMaps previous = EmptyPositionMaps();
    previous.keys[0] = 1;
    previous.keys[1] = 0;   // held by A (position 64) now
    previous.keys[2] = 200; // past the key count
    std::vector<std::optional<FunctionCode>> expected(kKeyboardPositions);
    expected[1] = kMute; // key 1 is taken by position 0 first, so position 1 gets key 2
    expected[3] = kF1;   // no key carries it
    CompletePositionMaps(maps, tables.keys, tables.leds, tables.leds.size(), previous, expected);

    EXPECT_EQ(maps.keys[0], 1);
    EXPECT_EQ(maps.leds[0], 101);
    EXPECT_EQ(maps.keys[1], 2);
    EXPECT_EQ(maps.leds[1], 102);
    EXPECT_EQ(maps.keys[2], kNone);
    EXPECT_EQ(maps.keys[3], kNone);
    EXPECT_EQ(maps.keys[64], 0);
}

// --- key table and macro slots ------------------------------------------------------------------

KeyAssignmentRecord Assigned(size_t position, FunctionCode code) {
    const FunctionCode def = KeyboardPositionDefaults()[position];
    return {static_cast<uint16_t>(position), code, 0, static_cast<uint16_t>(position), def, 0};
}

std::vector<KeyAssignmentRecord> DefaultAssignments() {
    std::vector<KeyAssignmentRecord> list;
    for (size_t j = 0; j < kKeyboardPositions; ++j)
        list.push_back(Assigned(j, KeyboardPositionDefaults()[j]));
    return list;
}

FunctionCode Play(uint8_t macro, uint8_t mode = 0) {
    return {function_type::kMacro, macro, mode};
}
FunctionCode PlayTimes(uint8_t macro, uint8_t times) {
    return {function_type::kMacroRepeat, macro, times};
}

struct KeyTableFixture : ::testing::Test {
    // Keys: 0 = A (position 64), 1 = Esc (0), 2 = F1 (1), 3 = an unknown key.
    Tables tables{kA, kEsc, kF1, kUnknown};
    PositionMaps maps = *tables.Maps();
    std::vector<KeyAssignmentRecord> list = DefaultAssignments();
};

// Slots are numbered by first use in position order: Esc (0) uses macro 3 first, F1 (1) macro 1, A (64)
// macro 3 again. A position without a key neither counts nor is written; a dangling macro (index 5
// of 5 macros) is neither collected nor written, its key gets its default.
TEST_F(KeyTableFixture, MacrosGetSlotsByFirstUseAndDanglingOnesFallBackToTheDefault) {
    list[64] = Assigned(64, PlayTimes(3, 7));
    list[0] = Assigned(0, Play(3, 2));
    list[1] = Assigned(1, Play(1));
    list[2] = Assigned(2, Play(0)); // position 2 (F2) has no key on this keyboard
    EXPECT_EQ(UsedMacrosInSlotOrder(maps, list, 5), (std::vector<int>{3, 1}));

    const auto table = BuildKeyTable(tables.keys, maps, list, 5);
    const std::vector<uint8_t> expected = {0x71, 0, 7, 0x70, 0, 2, 0x70, 1, 0, 0x20, 0, 0xE0};
    EXPECT_EQ(table, expected);

    list[1] = Assigned(1, Play(5));
    EXPECT_EQ(UsedMacrosInSlotOrder(maps, list, 5), (std::vector<int>{3}));
    const auto fallback = BuildKeyTable(tables.keys, maps, list, 5);
    EXPECT_EQ(std::vector<uint8_t>(fallback.begin() + 6, fallback.begin() + 9),
              std::vector<uint8_t>(kF1.begin(), kF1.end()));
    // The assignments keep naming list indices; only the bytes sent carry slots.
    EXPECT_EQ(list[0].code, Play(3, 2));
    EXPECT_EQ(list[1].code, Play(5));
}

TEST_F(KeyTableFixture, PlainAssignmentsAreCopiedAndUnmappedKeysKeepTheirEntry) {
    list[64] = Assigned(64, KeyCode(0x05, modifier::kLeftCtrl));
    const auto table = BuildKeyTable(tables.keys, maps, list, 0);
    EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 3),
              (std::vector<uint8_t>{0x20, 0x01, 0x05}));
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 3, table.end()),
              std::vector<uint8_t>(tables.keys.begin() + 3, tables.keys.end()));
    EXPECT_TRUE(UsedMacrosInSlotOrder(maps, list, 0).empty());
}

TEST(RestoreDanglingMacroDefaults, GivesTheDefaultBackToMacrosPastTheList) {
    std::vector<KeyAssignmentRecord> list = {Assigned(0, Play(1)), Assigned(1, PlayTimes(2, 3)),
                                             Assigned(2, KeyCode(0x04))};
    list[1].row = 999;
    EXPECT_TRUE(RestoreDanglingMacroDefaults(list, 2));
    EXPECT_EQ(list[0].code, Play(1));
    EXPECT_EQ(list[1].code, KeyboardPositionDefaults()[1]);
    EXPECT_EQ(list[1].row, 1);
    EXPECT_EQ(list[2].code, KeyCode(0x04));
    EXPECT_FALSE(RestoreDanglingMacroDefaults(list, 2));
}

} // namespace
} // namespace talonyx
