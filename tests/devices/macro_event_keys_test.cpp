/*
 * Checks how Linux key codes and X pointer buttons become macro events and which events have a
 * name id. Ordinary keys become type 10 carrying the HID usage, modifiers become type 9 with one
 * bit each, and buttons become type 1 with one bit each. A key or button that has no event gives
 * no value.
 */
#include <gtest/gtest.h>

#include "devices/macro_event_keys.h"

namespace talonyx {
namespace {

TEST(MacroEventKeys, LinuxKeysBecomeKeyOrModifierEvents) {
    struct Row {
        uint32_t linuxKey;
        std::optional<MacroEvent> event;
        const char* name;
    };
    const Row rows[] = {
        {30, MacroEvent{true, 10, 0x04, 0}, "keyboard_key_A"},
        {28, MacroEvent{true, 10, 0x28, 0}, nullptr}, // Enter
        {58, MacroEvent{true, 10, 0x39, 0}, nullptr}, // Caps Lock is recorded
        {96, MacroEvent{true, 10, 0x58, 0}, nullptr}, // keypad Enter
        {29, MacroEvent{true, 9, 0x01, 0}, nullptr},  // left Ctrl
        {100, MacroEvent{true, 9, 0x40, 0}, nullptr}, // right Alt
        {126, MacroEvent{true, 9, 0x80, 0}, nullptr}, // right Windows
        {113, std::nullopt, nullptr},                 // mute: a media key
        {0, std::nullopt, nullptr},
        {100000, std::nullopt, nullptr},
    };
    // Each mapped key also maps on release with down false and has a non-empty name; the name is
    // compared exactly only for rows that give one.
    for (const Row& r : rows) {
        EXPECT_EQ(MacroEventOfLinuxKey(r.linuxKey, true), r.event) << r.linuxKey;
        if (r.event) {
            EXPECT_FALSE(MacroEventOfLinuxKey(r.linuxKey, false)->down);
            EXPECT_FALSE(MacroEventNameId(*r.event).empty()) << r.linuxKey;
        }
        if (r.name) {
            EXPECT_EQ(MacroEventNameId(*r.event), r.name);
        }
    }
}

TEST(MacroEventKeys, ButtonsAndTheirNames) {
    struct Row {
        uint32_t xButton;
        int button;
        const char* name;
    };
    // X numbers the middle button 2 and the right button 3, while the button bits are left 0x01,
    // right 0x02 and middle 0x04, so the mapping swaps those two.
    const Row rows[] = {{1, 0x01, "mouse_key_left"},
                        {3, 0x02, "mouse_key_right"},
                        {2, 0x04, "mouse_key_middle"},
                        {8, 0x08, "mouse_key_back"},
                        {9, 0x10, "mouse_key_forward"}};
    for (const Row& r : rows) {
        const auto event = MacroEventOfXButton(r.xButton, true);
        ASSERT_TRUE(event) << r.xButton;
        EXPECT_EQ(*event, (MacroEvent{true, 1, r.button, 0}));
        EXPECT_EQ(MacroEventNameId(*event), r.name);
    }
    // X buttons 4 to 7 are the wheel and 10 lies past forward, and none of them becomes a button
    // event.
    for (uint32_t wheel : {4u, 5u, 6u, 7u, 10u})
        EXPECT_FALSE(MacroEventOfXButton(wheel, true));
    // Types 4 and 5 are named as movements left and down whatever down holds.
    EXPECT_EQ(MacroEventNameId({true, 4, 30, 0}), "mouse_move_to_left_text");
    EXPECT_EQ(MacroEventNameId({false, 5, 30, 0}), "mouse_move_to_down_text");
    // Nothing names these: the row shows no name.
    for (const MacroEvent& e :
         {MacroEvent{true, 10, 300, 0}, MacroEvent{true, 10, -1, 0}, MacroEvent{true, 9, 3, 0},
          MacroEvent{true, 1, 0x20, 0}, MacroEvent{true, 2, 1, 0}})
        EXPECT_EQ(MacroEventNameId(e), "") << e.type << " " << e.button;
}

} // namespace
} // namespace talonyx
