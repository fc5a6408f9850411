#include "devices/function_code.h"

namespace talonyx {
namespace {

using namespace function_type;

constexpr FunctionCode M(uint8_t bits) {
    return KeyCode(0, bits);
}
constexpr FunctionCode K(uint8_t usage) {
    return KeyCode(usage);
}
constexpr FunctionCode E = kEmptyKeyCode;

// Rows of the page's picture; the gaps are positions without a key.
constexpr std::array<FunctionCode, kKeyboardPositions> kDefaults = {
    // 0-15: Esc, F1-F12, Print Screen, Scroll Lock, Pause
    K(0x29), K(0x3A), K(0x3B), K(0x3C), K(0x3D), K(0x3E), K(0x3F), K(0x40), K(0x41), K(0x42), K(0x43),
    K(0x44), K(0x45), K(0x46), K(0x47), K(0x48),
    // 16-20: game mode, the key beside it, three gaps
    MakeFunctionCode(kSpecialKey, 0x1B), MakeFunctionCode(kSpecialKey, 0x24), E, E, E,
    // 21-41: ` 1-0 - = Backspace Insert Home PageUp NumLock Num/ Num* Num-
    K(0x35), K(0x1E), K(0x1F), K(0x20), K(0x21), K(0x22), K(0x23), K(0x24), K(0x25), K(0x26), K(0x27),
    K(0x2D), K(0x2E), K(0x2A), K(0x49), K(0x4A), K(0x4B), K(0x53), K(0x54), K(0x55), K(0x56),
    // 42-61: Tab Q-P [ ] \ Delete End PageDown Num7-9
    K(0x2B), K(0x14), K(0x1A), K(0x08), K(0x15), K(0x17), K(0x1C), K(0x18), K(0x0C), K(0x12), K(0x13),
    K(0x2F), K(0x30), K(0x31), K(0x4C), K(0x4D), K(0x4E), K(0x5F), K(0x60), K(0x61),
    // 62-83: international, Caps Lock, A-L ; ' Enter Num4-6, international keys
    K(0x32), K(0x39), K(0x04), K(0x16), K(0x07), K(0x09), K(0x0A), K(0x0B), K(0x0D), K(0x0E), K(0x0F),
    K(0x33), K(0x34), K(0x28), K(0x5C), K(0x5D), K(0x5E), K(0x8A), K(0x8B), K(0x90), K(0x91), K(0x88),
    // 84-104: left Shift, Z-M , . / right Shift Up Num1-3, international keys, a gap
    M(0x02), K(0x1D), K(0x1B), K(0x06), K(0x19), K(0x05), K(0x11), K(0x10), K(0x36), K(0x37), K(0x38),
    M(0x20), K(0x52), K(0x59), K(0x5A), K(0x5B), K(0x87), K(0x89), K(0x64), K(0x85), E,
    // 105-125: left Ctrl, left Windows, left Alt, Space, right Alt, Fn, Application, right Ctrl,
    // Left Down Right, Num0 Num. NumEnter Num+, M1-M5, right Windows
    M(0x01), M(0x08), M(0x04), K(0x2C), M(0x40), MakeFunctionCode(kSpecialKey, 0x01), K(0x65), M(0x10),
    K(0x50), K(0x51), K(0x4F), K(0x62), K(0x63), K(0x58), K(0x57), MakeFunctionCode(kMacroKey, 0xA2, 1),
    MakeFunctionCode(kMacroKey, 0xA2, 2), MakeFunctionCode(kMacroKey, 0xA2, 3),
    MakeFunctionCode(kMacroKey, 0xA2, 4), MakeFunctionCode(kMacroKey, 0xA2, 5), M(0x80),
    // 126-169 are gaps: value-initialised below would give 00 00 00, so they are listed.
    E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E,
    E, E, E, E, E, E, E, E, E};

static_assert(kDefaults[125] == M(0x80) && kDefaults[169] == E, "a row of the table lost or gained a key");

} // namespace

const std::array<FunctionCode, kKeyboardPositions>& KeyboardPositionDefaults() {
    return kDefaults;
}

} // namespace talonyx
