/*
 * Checks the four path parsers on paths in the hidraw form, the Windows form with upper-case
 * tokens and '#' separators, and the emulator form. A missing token, or one without digits, gives
 * 0, and only the low 16 bits of a longer number are kept.
 */
#include "hid/hid_path.h"

#include <gtest/gtest.h>

namespace talonyx {
namespace {

TEST(HidPath, TokensParseAsHexadecimalWithoutRegardToCase) {
    const struct {
        const char* path;
        uint16_t vid, pid, mi, col;
    } cases[] = {
        {"hidraw:/dev/hidraw3?vid_320F&pid_5055&mi_01&col04", 0x320F, 0x5055, 1, 4},
        {"hidraw:/dev/hidraw1?vid_0C76&pid_1A10&mi_03", 0x0C76, 0x1A10, 3, 0},
        {"\\\\?\\HID#VID_320F&PID_5055&MI_01&COL0A#8&1b2c", 0x320F, 0x5055, 1, 0x0A},
        {"emu:keyboard?vid_320f&pid_5055", 0x320F, 0x5055, 0, 0},
        {"hidraw:/dev/hidraw0?vid_&pid_x&mi_&col", 0, 0, 0, 0}, // tokens without digits
        {"hidraw:/dev/hidraw0?vid_1320F", 0x320F, 0, 0, 0},     // only the low 16 bits count
        {"", 0, 0, 0, 0},
    };
    // SCOPED_TRACE puts the path into any failure message, so a failing row can be told apart from
    // the others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ParseVendorId(c.path), c.vid);
        EXPECT_EQ(ParseProductId(c.path), c.pid);
        EXPECT_EQ(ParseInterfaceNumber(c.path), c.mi);
        EXPECT_EQ(ParseCollectionNumber(c.path), c.col);
    }
}

} // namespace
} // namespace talonyx
