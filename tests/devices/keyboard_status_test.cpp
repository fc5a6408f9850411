/*
 * Checks the decoding of the keyboard's power status block and of its 16-bit notification codes,
 * where any unrecognised code gives an empty notification.
 */
#include <gtest/gtest.h>

#include "devices/keyboard_status.h"

namespace talonyx {
namespace {

TEST(KeyboardPowerStatus, ConnectionByteFollowsTheModeAndTheBatteryIsByte4) {
    const KeyboardPowerStatusBlock raw = {85, 2, 7, 9, 64, 3};
    // Byte 3, which is 9 in the raw block, is replaced by 1 or 0 from the mode flag, and byte 4,
    // 64, also comes out as the battery level.
    EXPECT_EQ(DecodeKeyboardPowerStatus(raw, true), (KeyboardPowerStatus{{85, 2, 7, 1, 64, 3}, 64}));
    EXPECT_EQ(DecodeKeyboardPowerStatus(raw, false), (KeyboardPowerStatus{{85, 2, 7, 0, 64, 3}, 64}));
}

TEST(KeyboardNotification, Codes) {
    using Kind = KeyboardNotification::Kind;
    struct Row {
        uint16_t code;
        KeyboardNotification expected;
    };
    // A 0x10xx code takes the low nibble as the profile, so 0x10F2 gives 2. A 0x11xx code also
    // takes the next nibble, so 0x1152 gives 2 and 5, and 0x11A0 gives 0 and 10.
    const Row rows[] = {
        {0x0401, {Kind::Reread, 0, std::nullopt}},
        {0x0402, {Kind::RereadProfiles, 0, std::nullopt}},
        {0x1003, {Kind::ActiveProfileChanged, 3, std::nullopt}},
        {0x10F2, {Kind::ActiveProfileChanged, 2, std::nullopt}},
        {0x1152, {Kind::ActiveProfileChanged, 2, 5}},
        {0x11A0, {Kind::ActiveProfileChanged, 0, 10}},
        {0x0400, {}},
        {0x0000, {}},
        {0x0403, {}},
        {0x1203, {}},
        {0xFFFF, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DecodeKeyboardNotification(r.code), r.expected) << std::hex << r.code;
}

} // namespace
} // namespace talonyx
