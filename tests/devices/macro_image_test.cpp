#include <gtest/gtest.h>

#include <vector>

#include "devices/keyboard_key_table.h"
#include "devices/macro_image.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

using Records = std::vector<std::vector<MacroEventRecord>>;

std::vector<MacroEventRecord> Events(size_t n, uint8_t button = 0x04) {
    std::vector<MacroEventRecord> events;
    for (size_t i = 0; i < n; ++i)
        events.push_back({static_cast<uint8_t>(i), 0, 0x8A, button});
    return events;
}

TEST(MacroImage, LayoutOfTwoRecords) {
    const Records records = {{{0x10, 0x27, 0x8A, 0x04}, {0x00, 0x00, 0x0A, 0x04}},
                             {{0x05, 0x00, 0x81, 0x01}}};
    const auto image = BuildMacroImage(records, 128);
    EXPECT_EQ(image.overflow, 0);
    // clang-format off
    const std::vector<uint8_t> expected = {
        0xAA, 0x55, 40, 0, 2, 0,                   // magic, size 16 + 6 × 2 + 4 × 3, two records
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,              // reserved
        20, 0, 32, 0,                              // where each record starts
        2, 0, 0, 0, 0x10, 0x27, 0x8A, 0x04, 0x00, 0x00, 0x0A, 0x04,
        1, 0, 0, 0, 0x05, 0x00, 0x81, 0x01,
    };
    // clang-format on
    EXPECT_EQ(image.bytes, expected);
    EXPECT_EQ(MacroImageSize(records), expected.size());
}

TEST(MacroImage, MacroWithoutEventsKeepsItsRecord) {
    const Records records = {{}, Events(1)};
    const auto image = BuildMacroImage(records, 128);
    ASSERT_EQ(image.bytes.size(), 16u + 6 * 2 + 4);
    EXPECT_EQ(image.bytes[16], 20);
    EXPECT_EQ(image.bytes[18], 24);
    EXPECT_EQ(image.bytes[20], 0);
    EXPECT_EQ(image.bytes[24], 1);
}

TEST(MacroImage, NothingToWriteWithoutMacros) {
    EXPECT_EQ(BuildMacroImage(Records{}, 128), MacroImage{});
}

// A macro of E events takes 6 + 4E bytes after the 16-byte header. With 2 units (256 bytes), two
// macros of 57 events in all fill the memory exactly; sizes move in steps of 4 bytes, so an image 1 to 4
// bytes too large is one event too many.
TEST(MacroImage, ExactlyTheCapacityFitsAndUpToFourBytesMoreIsOneEventTooMany) {
    const size_t capacity = MacroMemoryCapacity(2);
    ASSERT_EQ(capacity, 256u);
    const Records two = {Events(30), Events(27)};
    const auto exact = BuildMacroImage(two, capacity);
    EXPECT_EQ(exact.overflow, 0);
    EXPECT_EQ(exact.bytes.size(), capacity);

    EXPECT_EQ(BuildMacroImage(Records{Events(31), Events(27)}, capacity).overflow, 1); // 260
    EXPECT_EQ(BuildMacroImage(Records{Events(59)}, capacity).overflow, 1);             // 258
    for (size_t extra = 1; extra <= 4; ++extra) {
        const auto image = BuildMacroImage(two, capacity - extra);
        EXPECT_EQ(image.overflow, 1) << extra;
        EXPECT_TRUE(image.bytes.empty());
    }
    EXPECT_EQ(BuildMacroImage(two, capacity - 5).overflow, 2);
    EXPECT_EQ(BuildMacroImage(two, capacity - 40).overflow, 10);
    EXPECT_EQ(BuildMacroImage(two, 0).overflow, 64);
}

// --- from the files ------------------------------------------------------------------------------

struct MacroFolder : ::testing::Test {
    test::TempDir dir;
    void AddMacro(const std::string& id, size_t events, uint8_t button) {
        ASSERT_TRUE(AppendMacroEntry(dir.path(), {"m_" + id, id}));
        std::vector<MacroEvent> list;
        for (size_t i = 0; i < events; ++i)
            list.push_back({i % 2 == 0, macro_event_type::kKey, button, static_cast<uint16_t>(300 + i)});
        ASSERT_TRUE(WriteMacroFile(dir.path(), {"m_" + id, id}, list));
    }
};

// Macros 0..3 whose events name their own index; the keys use 3, then 1, then 3 again: the image holds
// macro 3 in slot 0 and macro 1 in slot 1, the same numbering the key table gets.
TEST_F(MacroFolder, SlotsFollowFirstUseInPositionOrder) {
    for (uint8_t m = 0; m < 4; ++m)
        AddMacro("id" + std::to_string(m), m + 1, m);
    std::vector<uint8_t> keys;
    for (size_t j : {0, 1, 64}) {
        const auto& c = KeyboardPositionDefaults()[j];
        keys.insert(keys.end(), c.begin(), c.end());
    }
    const auto maps = MapPositions(keys, std::vector<uint8_t>{0, 1, 2}, 3, {})->maps;
    std::vector<KeyAssignmentRecord> list(kKeyboardPositions);
    list[0].code = {function_type::kMacro, 3, 0};
    list[1].code = {function_type::kMacroRepeat, 1, 2};
    list[64].code = {function_type::kMacro, 3, 1};
    const auto used = UsedMacrosInSlotOrder(maps, list, ReadMacroList(dir.path()).size());
    ASSERT_EQ(used, (std::vector<int>{3, 1}));

    const auto image = BuildMacroImage(dir.path(), used, 512);
    ASSERT_EQ(image.bytes.size(), 16u + 12 + 4 * (4 + 2));
    EXPECT_EQ(image.bytes[4], 2);
    const size_t slot0 = image.bytes[16], slot1 = image.bytes[18];
    EXPECT_EQ(image.bytes[slot0], 4);
    EXPECT_EQ(image.bytes[slot0 + 4 + 3], 3);         // macro 3's button
    EXPECT_EQ(image.bytes[slot0 + 4 + 2], 0x80 | 10); // a key press
    EXPECT_EQ(image.bytes[slot0 + 4], 300 & 0xFF);
    EXPECT_EQ(image.bytes[slot0 + 4 + 1], 300 >> 8);
    EXPECT_EQ(image.bytes[slot0 + 8 + 2], 10); // its release
    EXPECT_EQ(image.bytes[slot1], 2);
    EXPECT_EQ(image.bytes[slot1 + 4 + 3], 1);

    const auto table = BuildKeyTable(keys, maps, list, 4);
    EXPECT_EQ(table, (std::vector<uint8_t>{0x70, 0, 0, 0x71, 1, 2, 0x70, 0, 1}));
}

TEST_F(MacroFolder, UnreadableFilesAndListsAreHandledWithoutGuessing) {
    AddMacro("good", 2, 7);
    ASSERT_TRUE(AppendMacroEntry(dir.path(), {"lost", "lost_file"}));
    ASSERT_TRUE(AppendMacroEntry(dir.path(), {"evil", "../../etc/passwd"}));
    dir.Write("broken.mac", "{\"Events\": [");
    ASSERT_TRUE(AppendMacroEntry(dir.path(), {"broken", "broken"}));

    // Missing, refused and unparsable files keep their slot with no events; an index past the list too.
    const std::vector<int> used = {1, 2, 3, 9, 0};
    const auto image = BuildMacroImage(dir.path(), used, 512);
    ASSERT_EQ(image.bytes.size(), 16u + 6 * 5 + 4 * 2);
    for (size_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(image.bytes[image.bytes[16 + 2 * slot]], 0) << slot;
    EXPECT_EQ(image.bytes[image.bytes[16 + 8]], 2);

    EXPECT_EQ(BuildMacroImage(dir.path(), std::vector<int>{}, 512), MacroImage{});
    dir.Write("macro.config", "not json");
    EXPECT_EQ(BuildMacroImage(dir.path(), used, 512), MacroImage{});
}

} // namespace
} // namespace talonyx
