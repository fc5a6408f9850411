// The mouse's settings block both ways, its effect codes and its notification codes.
#include <gtest/gtest.h>

#include "devices/mouse_settings_block.h"

namespace talonyx {
namespace {

// Each code equals its index, so effect index n goes out as byte n.
const std::vector<uint8_t> kCodes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; // more codes than the mouse runs

TEST(MouseSettingsBlock, EveryValueLandsAtItsByte) {
    MouseSettings s;
    s.light = {.effect = 3,
               .brightness = 2,
               .speed = 1,
               .variant = 1,
               .colourful = 1,
               .red = 0x11,
               .green = 0x22,
               .blue = 0x33};
    s.stages = {{1, 0, 300, 301, 9, 8, 7}, {0, 1, 2, 3, 4, 5, 6}};
    s.activeStage = 1;
    s.reportRate = 4;
    s.correction = CorrectionEntry{.pixelThreshold = 12, .minimumSquare = 34, .selected = 1, .name = ""};
    s.screenWidth = 2560;
    s.screenHeight = 1440;
    const auto block = EncodeMouseSettingsBlock(s, 0, 1, kCodes);

    std::array<uint8_t, kMouseBlockWriteSize> expected{};
    // Speed 1 goes out as 3 at byte 3; 11 and 12 take report rate and active stage; stages take
    // nine bytes each from 14, values low byte first (300 becomes 0x2C, 0x01); 2560 becomes 0x00,
    // 0x0A at 60, followed by 34 and 12. Every unlisted byte must stay 0.
    const std::vector<std::pair<size_t, std::vector<uint8_t>>> at{
        {1, {3, 2, 3, 1, 1, 0x11, 0x22, 0x33}},        {11, {4, 1}},
        {14, {1, 0, 0x2C, 0x01, 0x2D, 0x01, 9, 8, 7}}, {23, {0, 1, 2, 0, 3, 0, 4, 5, 6}},
        {59, {1, 0x00, 0x0A, 0xA0, 0x05, 34, 12}},
    };
    for (const auto& [offset, bytes] : at)
        std::ranges::copy(bytes, expected.begin() + static_cast<long>(offset));
    EXPECT_EQ(block, expected);
}

TEST(MouseSettingsBlock, ValuesTheMouseCannotHaveGoOutAsItsDefaults) {
    MouseSettings s;
    // Each value below is out of range: effect 10 has no code, stage 7 has no stage, and 70000
    // does not fit 16 bits, so each goes out as 0 or index 0's code.
    s.light.effect = 10; // no code of its own: index 0's
    s.reportRate = 5;
    s.activeStage = 7;
    s.screenWidth = 70000;
    const auto block = EncodeMouseSettingsBlock(s, 0, 1, std::vector<uint8_t>{0x21, 0x22});
    EXPECT_EQ(block[mouse_byte::kEffect], 0x21);
    EXPECT_EQ(block[mouse_byte::kReportRate], 0);
    EXPECT_EQ(block[mouse_byte::kActiveStage], 0);
    EXPECT_EQ(block[mouse_byte::kScreenWidth], 0);
    EXPECT_EQ(block[mouse_byte::kScreenWidth + 1], 0);
    // Block 3 starts at 3 × 128 = 384; block 512 and block −1 have no address.
    EXPECT_EQ(MouseSettingsBlockAddress(3), 384);
    EXPECT_FALSE(MouseSettingsBlockAddress(512));
    EXPECT_FALSE(MouseSettingsBlockAddress(-1));
}

TEST(MouseSettingsBlock, ABlockReadBackGivesLightingAndStage) {
    MouseSettingsBlock block{};
    block[1] = 0x42; // a code the list does not have stays as the index
    block[2] = 3;
    block[3] = 1;
    block[4] = 1;
    block[5] = 1;
    block[6] = 7;
    block[12] = 3;
    // Variant and custom group come from `current`, not the block: byte 4 is 1, yet the reading
    // keeps variant 0.
    const LightInfo current{.variant = 0, .customGroup = 2};
    const auto reading = DecodeMouseSettingsBlock(block, current, kCodes);
    // Speed byte 1 reads back as 3, the reverse of speed 1 going out as 3.
    EXPECT_EQ(reading.light, (LightInfo{.effect = 0x42,
                                        .brightness = 3,
                                        .speed = 3,
                                        .variant = 0,
                                        .colourful = 1,
                                        .red = 7,
                                        .customGroup = 2}));
    EXPECT_EQ(reading.activeStage, 3);
    // 5 is the code at index 5, so it reads as 5; speed 9 and stage 9 lie outside their ranges and
    // read as 0.
    block[1] = 5;
    block[3] = 9;
    block[12] = 9;
    const auto odd = DecodeMouseSettingsBlock(block, current, kCodes);
    EXPECT_EQ(odd.light.effect, 5);
    EXPECT_EQ(odd.light.speed, 0);
    EXPECT_EQ(odd.activeStage, 0);
}

TEST(MouseSettingsBlock, NotificationCodes) {
    using Kind = MouseNotification::Kind;
    struct Case {
        uint16_t code;
        bool cable;
        MouseNotification expected;
    };
    // The receiver reports no clicks, and 0x1203 and 0x0402 decode to no notification at all.
    const Case cases[] = {
        {0x0403, true, {Kind::Click}},
        {0x0403, false, {}}, // the receiver does not report clicks
        {0x1002, false, {Kind::ProfileChanged, 2}},
        {0x1132, true, {Kind::StageChanged, 2, 3}},
        {0x1203, true, {}},
        {0x0402, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeMouseNotification(c.code, c.cable), c.expected) << std::hex << c.code;
}

TEST(MouseSettingsBlock, TheFirstSelectedCorrectionCounts) {
    const std::vector<CorrectionEntry> entries{{1, 2, 0, "a"}, {3, 4, 1, "b"}, {5, 6, 1, "c"}};
    // Entries 1 and 2 are both selected; the first of them wins. The first entry alone is not
    // selected, so there is none.
    EXPECT_EQ(SelectedCorrection(entries)->name, "b");
    EXPECT_FALSE(SelectedCorrection(std::span(entries).first(1)));
}

} // namespace
} // namespace talonyx
