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
    std::optional<PositionMapping> Map(const KnownKeys& known = {}) const {
        return MapPositions(keys, leds, leds.size(), known);
    }
    PositionMaps Maps(const KnownKeys& known = {}) const { return Map(known)->maps; }
};

const FunctionCode kEsc = KeyCode(0x29);     // position 0
const FunctionCode kF1 = KeyCode(0x3A);      // position 1
const FunctionCode kF2 = KeyCode(0x3B);      // position 2
const FunctionCode kA = KeyCode(0x04);       // position 64
const FunctionCode kUnknown = KeyCode(0xE0); // no position

TEST(PositionMaps, EachPositionFindsItsKeyAndThatKeysLedAndLearnsIt) {
    const auto mapping = Tables{kA, kUnknown, kEsc}.Map();
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->maps.keys[0], 2);
    EXPECT_EQ(mapping->maps.leds[0], 102);
    EXPECT_EQ(mapping->maps.keys[64], 0);
    EXPECT_EQ(mapping->maps.leds[64], 100);
    // A position whose default the keyboard does not carry has neither key nor LED.
    EXPECT_EQ(mapping->maps.keys[1], kNone);
    EXPECT_EQ(mapping->maps.leds[1], kNone);
    EXPECT_EQ(mapping->known, (KnownKeys{3, {{0, 2, 102}, {64, 0, 100}}}));
}

// A code two keys carry, or the default of several positions (the gaps of the picture), tells no key's
// position: those keys stay unplaced and those positions without a key, instead of a guess.
TEST(PositionMaps, CodesThatCannotTellAKeyPlaceNoKey) {
    const auto mapping = Tables{kF1, kEsc, kEsc, kEmptyKeyCode, kEmptyKeyCode}.Map();
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->maps.keys[1], 0);
    EXPECT_EQ(mapping->maps.keys[0], kNone);
    for (size_t gap : {18, 19, 20, 104, 126, 169})
        EXPECT_EQ(mapping->maps.keys[gap], kNone) << gap;
    EXPECT_EQ(mapping->known.keys, (std::vector<KnownKey>{{1, 0, 100}}));
}

TEST(PositionMaps, RefusesMoreThan170KeysAndTablesShorterThanTheCount) {
    std::vector<uint8_t> keys(171 * 3, 0x20), leds(171, 0);
    EXPECT_FALSE(MapPositions(keys, leds, 171, {}));
    EXPECT_TRUE(MapPositions(keys, leds, 170, {}));
    EXPECT_FALSE(MapPositions(std::span(keys).first(5), leds, 2, {}));
    // A short LED table leaves the keys it lacks without LED.
    const Tables t{kEsc, kA};
    const auto mapping = MapPositions(t.keys, std::span(t.leds).first(1), 2, {});
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->maps.keys[64], 1);
    EXPECT_EQ(mapping->maps.leds[64], kNone);
}

// Known keys keep their positions whatever they carry now; what is not known is learned only where
// it cannot be a guess.
TEST(PositionMaps, KnownKeysKeepTheirPositionsWhateverTheyCarry) {
    const KnownKeys escF1{4, {{0, 1, 101}, {1, 2, 102}}};
    struct Case {
        const char* what;
        Tables tables;
        KnownKeys known;
        std::vector<std::pair<size_t, uint8_t>> expected; // position, key (kNone: none)
    };
    const Case cases[] = {
        {"Esc and F1 exchanged", Tables{kA, kF1, kEsc, kUnknown}, escF1, {{0, 1}, {1, 2}, {64, 0}}},
        {"F1 plays Esc", Tables{kA, kEsc, kEsc, kUnknown}, escF1, {{0, 1}, {1, 2}}},
        {"an unknown key playing a known key's function is not that key",
         Tables{kA, kEsc, kF1, kF1},
         {4, {{0, 1, 101}, {1, 2, 102}}},
         {{0, 1}, {1, 2}, {64, 0}}},
        {"the key order changed: found by the LED",
         Tables{kA, kEsc, kEsc, kUnknown},
         {4, {{0, 2, 101}, {1, 1, 102}}},
         {{0, 1}, {1, 2}}},
        {"the learned LED is gone: the entry decides",
         Tables{kA, kF2, kEsc, kUnknown},
         {4, {{0, 1, 150}, {1, 2, 160}}},
         {{0, 2}, {1, kNone}, {2, 1}}},
        {"learned on another key count", Tables{kA, kF1, kEsc, kUnknown}, {5, escF1.keys}, {{0, 2}, {1, 1}}},
        {"a known position past the positions is ignored",
         Tables{kA, kEsc},
         {2, {{200, 1, 101}}},
         {{0, 1}, {64, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto mapping = c.tables.Map(c.known);
        ASSERT_TRUE(mapping);
        for (const auto& [position, key] : c.expected) {
            EXPECT_EQ(mapping->maps.keys[position], key) << position;
            EXPECT_EQ(mapping->maps.leds[position], key == kNone ? kNone : c.tables.leds[key]) << position;
        }
        // What is placed is what is known for the next read.
        for (const KnownKey& k : mapping->known.keys) {
            EXPECT_EQ(mapping->maps.keys[k.position], k.key);
            EXPECT_EQ(k.led, c.tables.leds[k.key]);
        }
    }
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
    PositionMaps maps = tables.Maps();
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
