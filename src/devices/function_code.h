#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "profiles/profile_records.h"

namespace talonyx {

// FunctionCode (profiles/profile_records.h) is the 3-byte unit of the key tables, the assignments in
// the profiles and the key assignment page: type byte, then two parameters.

namespace function_type {
inline constexpr uint8_t kNone = 0x00;
inline constexpr uint8_t kMouseButton = 0x10; // p1 button bits
inline constexpr uint8_t kMouseSwing = 0x11;  // p1 delay << 4 | speed, p2 direction bit 7 | count
inline constexpr uint8_t kMouseWheel = 0x12;  // p1 as swing, p2 count or 0x80 | (128 - count)
inline constexpr uint8_t kSensitivity = 0x13; // p1 1 up, 2 down, 3 cycle
inline constexpr uint8_t kFire = 0x14;        // p1 interval, p2 count
inline constexpr uint8_t kSensitivityShift = 0x16;
inline constexpr uint8_t kKeyboardKey = 0x20; // p1 modifier bits, p2 HID usage
inline constexpr uint8_t kShortcut = 0x22;    // p2 0..8
inline constexpr uint8_t kShowProgram = 0x23;
inline constexpr uint8_t kConsumer = 0x30;    // usage, low byte first
inline constexpr uint8_t kSystem = 0x40;      // p1 0x01 power down, 0x02 sleep, 0x04 wake up
inline constexpr uint8_t kMacro = 0x70;       // p1 macro (list index or device slot), p2 play mode 0..3
inline constexpr uint8_t kMacroRepeat = 0x71; // p1 macro, p2 repeat count
inline constexpr uint8_t kGunKey = 0x72;      // p1 gun key row
inline constexpr uint8_t kCombination = 0xB0;
inline constexpr uint8_t kSpecialKey = 0xA0; // p1 0x01 Fn, 0x1B game mode, 0x24 position 17's key
inline constexpr uint8_t kMacroKey = 0xD0;   // A2 then 1..5 for M1..M5
} // namespace function_type

// Modifier bits of p1 of a keyboard key code, left hand in the low nibble.
namespace modifier {
inline constexpr uint8_t kLeftCtrl = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kLeftAlt = 0x04;
inline constexpr uint8_t kLeftWindows = 0x08;
inline constexpr uint8_t kRightCtrl = 0x10;
inline constexpr uint8_t kRightShift = 0x20;
inline constexpr uint8_t kRightAlt = 0x40;
inline constexpr uint8_t kRightWindows = 0x80;
} // namespace modifier

constexpr FunctionCode MakeFunctionCode(uint8_t type, uint8_t p1 = 0, uint8_t p2 = 0) {
    return {type, p1, p2};
}
constexpr FunctionCode KeyCode(uint8_t usage, uint8_t modifiers = 0) {
    return {function_type::kKeyboardKey, modifiers, usage};
}
// The empty key: what a position without a key carries, and what a cleared key is set to.
inline constexpr FunctionCode kEmptyKeyCode{function_type::kKeyboardKey, 0, 0};

// Codes whose first parameter names a macro.
constexpr bool PlaysMacro(const FunctionCode& code) {
    return code[0] == function_type::kMacro || code[0] == function_type::kMacroRepeat;
}

// The keyboard page's key positions ("key_" 0..169) and the code each carries by default. A device key
// belongs to the position whose default code its key table entry equals.
inline constexpr size_t kKeyboardPositions = 170;
const std::array<FunctionCode, kKeyboardPositions>& KeyboardPositionDefaults();

} // namespace talonyx
