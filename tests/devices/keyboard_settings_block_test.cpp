#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "devices/keyboard_settings_block.h"

namespace talonyx {
namespace {

using namespace settings_byte;

// The keyboard's effect list: index i has code i, as the model's list gives it.
std::vector<uint8_t> KeyboardCodes() {
    std::vector<uint8_t> codes(31);
    std::iota(codes.begin(), codes.end(), uint8_t{0});
    return codes;
}
// A list whose codes differ from the indices, so a mix-up of the two shows.
const std::vector<uint8_t> kShifted = {7, 29, 9, 30, 11};

LightInfo Light(uint8_t effect) {
    LightInfo l;
    l.effect = effect;
    l.brightness = 3;
    l.speed = 1;
    l.variant = 2;
    l.colourful = 1;
    l.red = 0x11;
    l.green = 0x22;
    l.blue = 0x33;
    l.extraMode = 5;
    l.customGroup = 6;
    l.previousEffect = 9;
    return l;
}

TEST(SettingsBlock, EncodesEveryFieldAtItsByte) {
    const KeyboardSystemSettings system{100, 2, 1, 3, 1, 1};
    const auto block = EncodeSettingsBlock(Light(4), system, 0, KeyboardCodes());
    SettingsBlock expected{};
    expected[kEffect] = 4;
    expected[kBrightness] = 3;
    expected[kInvertedSpeed] = 3;
    expected[kVariant] = 2;
    expected[kColourful] = 1;
    expected[kRed] = 0x11;
    expected[kGreen] = 0x22;
    expected[kBlue] = 0x33;
    expected[kExtraMode] = 5;
    expected[kWFlag] = 1;
    expected[kKey6Flag] = 1;
    expected[kWinFlag] = 1;
    expected[kPollingRate] = 3;
    expected[kCustomGroup] = 6;
    EXPECT_EQ(block, expected);
}

TEST(SettingsBlock, SpeedIsSentInvertedAndHeldToItsRange) {
    struct Row {
        uint8_t speed, wire;
    };
    for (const Row r : {Row{0, 4}, Row{1, 3}, Row{4, 0}, Row{9, 0}}) {
        LightInfo l;
        l.speed = r.speed;
        EXPECT_EQ(EncodeSettingsBlock(l, {}, 0, KeyboardCodes())[kInvertedSpeed], r.wire) << int(r.speed);
    }
    struct Back {
        uint8_t wire, speed;
    };
    for (const Back r : {Back{4, 0}, Back{0, 4}, Back{2, 2}, Back{200, 0}}) {
        SettingsBlock b{};
        b[kInvertedSpeed] = r.wire;
        EXPECT_EQ(DecodeSettingsBlock(b, 0, {}, {}, KeyboardCodes()).light.speed, r.speed) << int(r.wire);
    }
}

TEST(EffectCodes, IndexToCode) {
    struct Row {
        uint8_t index;
        const std::vector<uint8_t>* codes;
        uint8_t code;
    };
    const auto kb = KeyboardCodes();
    const std::vector<uint8_t> empty;
    const Row rows[] = {
        {0, &kb, 0},
        {28, &kb, 28},
        {29, &kb, kHostEffectCode},
        {30, &kb, kHostEffectCode},
        {31, &kb, 0},
        {35, &kb, 0}, // no code of their own: index 0's code
        {0, &kShifted, 7},
        {2, &kShifted, 9},
        {35, &kShifted, 7},
        {1, &kShifted, kHostEffectCode}, // the code decides, not the index
        {3, &kShifted, kHostEffectCode},
        {20, &kShifted, 7}, // past the list
        {5, &empty, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(EffectCodeFor(r.index, *r.codes), r.code) << int(r.index) << " of " << r.codes->size();
}

TEST(EffectCodes, CodeToIndex) {
    struct Row {
        uint8_t code, current, index;
    };
    const Row rows[] = {
        {9, 0, 2},               // found
        {42, 0, 42},             // not in the list: the raw code
        {kHostEffectCode, 3, 3}, // host-driven: the program knows which one
        {kHostEffectCode, 1, 1},
        {kHostEffectCode, 2, 1}, // another program started one: the first
        {7, 35, 0},              // index 35 went out as index 0's code: the keyboard runs effect 0
        {7, 4, 0},               // the keyboard changed effect by itself
        {11, 35, 4},
    };
    for (const Row& r : rows)
        EXPECT_EQ(EffectIndexFor(r.code, r.current, kShifted), r.index)
            << int(r.code) << "," << int(r.current);
}

// What the program writes, the keyboard answers with; the state comes back as it went out, except that
// an effect without a code of its own comes back as effect 0, which is what the keyboard runs.
TEST(SettingsBlock, RoundTripKeepsTheLightingStateAndSystemValues) {
    const KeyboardSystemSettings system{100, 2, 1, 3, 0, 1};
    for (uint8_t effect : {uint8_t{0}, uint8_t{5}, uint8_t{29}, uint8_t{30}, uint8_t{35}}) {
        SCOPED_TRACE(int(effect));
        const LightInfo light = Light(effect);
        const auto block = EncodeSettingsBlock(light, system, 0, KeyboardCodes());
        const auto back = DecodeSettingsBlock(block, 2, light, system, KeyboardCodes());
        LightInfo runs = light;
        if (effect >= kFirstEffectWithoutCode) runs.effect = 0;
        EXPECT_EQ(back.light, runs);
        EXPECT_EQ(back.system, system);
        EXPECT_EQ(back.block[kFirst], 2);
    }
}

TEST(SettingsBlock, DecodeTakesFlagsFromTheBlockAndKeepsWhatItDoesNotHold) {
    SettingsBlock b{};
    b[kWFlag] = 1;
    b[kKey6Flag] = 0;
    b[kWinFlag] = 1;
    b[kPollingRate] = 0; // not read back
    b[kNotified] = 9;
    const KeyboardSystemSettings current{7, 3, 1, 2, 0, 0};
    const auto r = DecodeSettingsBlock(b, 1, Light(5), current, KeyboardCodes());
    EXPECT_EQ(r.system, (KeyboardSystemSettings{7, 3, 0, 2, 1, 1}));
    EXPECT_EQ(r.light.previousEffect, 9);
    EXPECT_EQ(r.light.effect, 0);
    EXPECT_EQ(r.block[kNotified], 9);
}

TEST(SettingsBlock, BlocksSit25BytesApart) {
    EXPECT_EQ(SettingsBlockAddress(0), 0);
    EXPECT_EQ(SettingsBlockAddress(3), 75);
    EXPECT_FALSE(SettingsBlockAddress(-1));
    EXPECT_FALSE(SettingsBlockAddress(2621)); // 2621 × 25 + 26 passes 0xFFFF
    EXPECT_TRUE(SettingsBlockAddress(2620));
}

} // namespace
} // namespace talonyx
