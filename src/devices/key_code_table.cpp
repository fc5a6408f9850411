#include "devices/key_code_table.h"

#include <algorithm>

#include <linux/input-event-codes.h>

#include "devices/function_code_codec.h"

namespace talonyx {
namespace {

using namespace function_type;

constexpr KeyCodeRow Row(FunctionCode code, const char* name, uint8_t scanCode = 0, bool extended = false) {
    return {code, name, scanCode, extended};
}
constexpr KeyCodeRow Key(uint8_t usage, const char* name, uint8_t scanCode = 0, bool extended = false) {
    return Row(KeyCode(usage), name, scanCode, extended);
}
constexpr KeyCodeRow Mod(uint8_t bit, const char* name, uint8_t scanCode, bool extended = false) {
    return Row(KeyCode(0, bit), name, scanCode, extended);
}
constexpr bool E = true;

// The keys a capture can name, then the non-US # key, which shares its scan code with the backslash
// key (the keyboard's layout decides which one is printed on it), so it is never captured.
constexpr KeyCodeRow kKeyRows[] = {
    Mod(modifier::kLeftCtrl, "keyboard_key_Left Ctrl", 0x1D),
    Mod(modifier::kLeftShift, "keyboard_key_Left Shift", 0x2A),
    Mod(modifier::kLeftAlt, "keyboard_key_Left Alt", 0x38),
    Mod(modifier::kLeftWindows, "keyboard_key_Left Win", 0x5B, E),
    Mod(modifier::kRightCtrl, "keyboard_key_Right Ctrl", 0x1D, E),
    // The right Shift carries the extended flag the way keyboard hooks report it.
    Mod(modifier::kRightShift, "keyboard_key_Right Shift", 0x36, E),
    Mod(modifier::kRightAlt, "keyboard_key_Right Alt", 0x38, E),
    Mod(modifier::kRightWindows, "keyboard_key_Right Win", 0x5C, E),
    Key(0x04, "keyboard_key_A", 0x1E),
    Key(0x05, "keyboard_key_B", 0x30),
    Key(0x06, "keyboard_key_C", 0x2E),
    Key(0x07, "keyboard_key_D", 0x20),
    Key(0x08, "keyboard_key_E", 0x12),
    Key(0x09, "keyboard_key_F", 0x21),
    Key(0x0A, "keyboard_key_G", 0x22),
    Key(0x0B, "keyboard_key_H", 0x23),
    Key(0x0C, "keyboard_key_I", 0x17),
    Key(0x0D, "keyboard_key_J", 0x24),
    Key(0x0E, "keyboard_key_K", 0x25),
    Key(0x0F, "keyboard_key_L", 0x26),
    Key(0x10, "keyboard_key_M", 0x32),
    Key(0x11, "keyboard_key_N", 0x31),
    Key(0x12, "keyboard_key_O", 0x18),
    Key(0x13, "keyboard_key_P", 0x19),
    Key(0x14, "keyboard_key_Q", 0x10),
    Key(0x15, "keyboard_key_R", 0x13),
    Key(0x16, "keyboard_key_S", 0x1F),
    Key(0x17, "keyboard_key_T", 0x14),
    Key(0x18, "keyboard_key_U", 0x16),
    Key(0x19, "keyboard_key_V", 0x2F),
    Key(0x1A, "keyboard_key_W", 0x11),
    Key(0x1B, "keyboard_key_X", 0x2D),
    Key(0x1C, "keyboard_key_Y", 0x15),
    Key(0x1D, "keyboard_key_Z", 0x2C),
    Key(0x1E, "keyboard_key_1", 0x02),
    Key(0x1F, "keyboard_key_2", 0x03),
    Key(0x20, "keyboard_key_3", 0x04),
    Key(0x21, "keyboard_key_4", 0x05),
    Key(0x22, "keyboard_key_5", 0x06),
    Key(0x23, "keyboard_key_6", 0x07),
    Key(0x24, "keyboard_key_7", 0x08),
    Key(0x25, "keyboard_key_8", 0x09),
    Key(0x26, "keyboard_key_9", 0x0A),
    Key(0x27, "keyboard_key_0", 0x0B),
    Key(0x28, "keyboard_key_Enter", 0x1C),
    Key(0x29, "keyboard_key_Esc", 0x01),
    Key(0x2A, "keyboard_key_Backspace", 0x0E),
    Key(0x2B, "keyboard_key_Tab", 0x0F),
    Key(0x2C, "keyboard_key_Space", 0x39),
    Key(0x2D, "keyboard_key_-", 0x0C),
    Key(0x2E, "keyboard_key_=", 0x0D),
    Key(0x2F, "keyboard_key_[", 0x1A),
    Key(0x30, "keyboard_key_]", 0x1B),
    Key(0x31, "keyboard_key_\\", 0x2B),
    Key(0x33, "keyboard_key_;", 0x27),
    Key(0x34, "keyboard_key_'", 0x28),
    Key(0x35, "keyboard_key_`", 0x29),
    Key(0x36, "keyboard_key_,", 0x33),
    Key(0x37, "keyboard_key_.", 0x34),
    Key(0x38, "keyboard_key_/", 0x35),
    Key(0x39, "keyboard_key_Caps Lock", 0x3A),
    Key(0x3A, "keyboard_key_F1", 0x3B),
    Key(0x3B, "keyboard_key_F2", 0x3C),
    Key(0x3C, "keyboard_key_F3", 0x3D),
    Key(0x3D, "keyboard_key_F4", 0x3E),
    Key(0x3E, "keyboard_key_F5", 0x3F),
    Key(0x3F, "keyboard_key_F6", 0x40),
    Key(0x40, "keyboard_key_F7", 0x41),
    Key(0x41, "keyboard_key_F8", 0x42),
    Key(0x42, "keyboard_key_F9", 0x43),
    Key(0x43, "keyboard_key_F10", 0x44),
    Key(0x44, "keyboard_key_F11", 0x57),
    Key(0x45, "keyboard_key_F12", 0x58),
    Key(0x46, "keyboard_key_Print Screen", 0x37, E),
    Key(0x47, "keyboard_key_Scroll Lock", 0x46),
    // Pause sends E1 1D 45; what reaches the capture is its 45 without the extended flag, which keeps
    // it apart from Num Lock's 45 with the flag.
    Key(0x48, "keyboard_key_Pause", 0x45),
    Key(0x49, "keyboard_key_Insert", 0x52, E),
    Key(0x4A, "keyboard_key_Home", 0x47, E),
    Key(0x4B, "keyboard_key_Page Up", 0x49, E),
    Key(0x4C, "keyboard_key_Delete", 0x53, E),
    Key(0x4D, "keyboard_key_End", 0x4F, E),
    Key(0x4E, "keyboard_key_Page Down", 0x51, E),
    Key(0x4F, "keyboard_key_Right", 0x4D, E),
    Key(0x50, "keyboard_key_Left", 0x4B, E),
    Key(0x51, "keyboard_key_Down", 0x50, E),
    Key(0x52, "keyboard_key_Up", 0x48, E),
    Key(0x53, "keyboard_key_Num Lock", 0x45, E),
    Key(0x54, "keyboard_key_Num /", 0x35, E),
    Key(0x55, "keyboard_key_Num *", 0x37),
    Key(0x56, "keyboard_key_Num -", 0x4A),
    Key(0x57, "keyboard_key_Num +", 0x4E),
    Key(0x58, "keyboard_key_Num Enter", 0x1C, E),
    Key(0x59, "keyboard_key_Num 1", 0x4F),
    Key(0x5A, "keyboard_key_Num 2", 0x50),
    Key(0x5B, "keyboard_key_Num 3", 0x51),
    Key(0x5C, "keyboard_key_Num 4", 0x4B),
    Key(0x5D, "keyboard_key_Num 5", 0x4C),
    Key(0x5E, "keyboard_key_Num 6", 0x4D),
    Key(0x5F, "keyboard_key_Num 7", 0x47),
    Key(0x60, "keyboard_key_Num 8", 0x48),
    Key(0x61, "keyboard_key_Num 9", 0x49),
    Key(0x62, "keyboard_key_Num 0", 0x52),
    Key(0x63, "keyboard_key_Num .", 0x53),
    Key(0x65, "keyboard_key_Application", 0x5D, E),
    Key(0x64, "keyboard_key_Non-US \\", 0x56),
    Key(0x87, "keyboard_key_Ro", 0x73),
    Key(0x89, "keyboard_key_Yen", 0x7D),
    Key(0x85, "keyboard_key_Num ,", 0x7E),
    Key(0x8B, "keyboard_key_Muhenkan", 0x7B),
    Key(0x8A, "keyboard_key_Henkan", 0x79),
    Key(0x88, "keyboard_key_Katakana Hiragana", 0x70),
    Key(0x91, "keyboard_key_Hanja", 0x71),
    Key(0x90, "keyboard_key_Hangul", 0x72),
    Key(0x32, "keyboard_key_Non-US #"),
};
static_assert(std::size(kKeyRows) == kCapturableKeyRows + 1);

constexpr KeyCodeRow kDeviceKeyRows[] = {
    Row({kMacroKey, 0xA2, 1}, "keyboard_key_M1"),          Row({kMacroKey, 0xA2, 2}, "keyboard_key_M2"),
    Row({kMacroKey, 0xA2, 3}, "keyboard_key_M3"),          Row({kMacroKey, 0xA2, 4}, "keyboard_key_M4"),
    Row({kMacroKey, 0xA2, 5}, "keyboard_key_M5"),          Row({kSpecialKey, 0x01, 0}, "keyboard_key_Fn"),
    Row({kSpecialKey, 0x1B, 0}, "keyboard_key_Game Mode"),
};

// The media and system keys are those of the key page's combos, names included, so a key that sends
// one is named the way the page shows it.
std::vector<KeyCodeRow> BuildTable() {
    std::vector<KeyCodeRow> table(std::begin(kKeyRows), std::end(kKeyRows));
    for (int category : {key_category::kMedia, key_category::kSystem}) {
        for (const CategoryRow& row : CategoryRows(category))
            table.push_back(Row(row.code, row.name));
    }
    table.insert(table.end(), std::begin(kDeviceKeyRows), std::end(kDeviceKeyRows));
    return table;
}

struct LinuxKey {
    uint16_t linuxCode;
    ScanCode scan;
};

// The keys whose scan code is not their Linux code, or which have a code above KEY_F12. The right
// Shift's make code is its Linux code, but the table knows it with the extended flag.
constexpr LinuxKey kLinuxKeys[] = {
    {KEY_NUMLOCK, {0x45, true}},
    {KEY_PAUSE, {0x45, false}},
    {KEY_RIGHTSHIFT, {0x36, true}},
    {KEY_KPENTER, {0x1C, true}},
    {KEY_RIGHTCTRL, {0x1D, true}},
    {KEY_KPSLASH, {0x35, true}},
    {KEY_SYSRQ, {0x37, true}},
    {KEY_RIGHTALT, {0x38, true}},
    {KEY_HOME, {0x47, true}},
    {KEY_UP, {0x48, true}},
    {KEY_PAGEUP, {0x49, true}},
    {KEY_LEFT, {0x4B, true}},
    {KEY_RIGHT, {0x4D, true}},
    {KEY_END, {0x4F, true}},
    {KEY_DOWN, {0x50, true}},
    {KEY_PAGEDOWN, {0x51, true}},
    {KEY_INSERT, {0x52, true}},
    {KEY_DELETE, {0x53, true}},
    {KEY_LEFTMETA, {0x5B, true}},
    {KEY_RIGHTMETA, {0x5C, true}},
    {KEY_COMPOSE, {0x5D, true}},
    {KEY_RO, {0x73, false}},
    {KEY_KATAKANAHIRAGANA, {0x70, false}},
    {KEY_HENKAN, {0x79, false}},
    {KEY_MUHENKAN, {0x7B, false}},
    {KEY_YEN, {0x7D, false}},
    {KEY_KPCOMMA, {0x7E, false}},
    {KEY_HANGEUL, {0x72, false}},
    {KEY_HANJA, {0x71, false}},
};

FunctionName Disabled() {
    return {{"close_text"}, {}};
}

// Modifiers first, in the order of their bits, then the key; a modifier alone is a function too.
FunctionName NameOfKeyboardKey(const FunctionCode& code) {
    FunctionName name;
    for (size_t bit = 0; bit < kModifierKeyRows; ++bit) {
        if (code[1] & (1u << bit)) name.textIds.emplace_back(KeyCodeTable()[bit].name);
    }
    if (code[2] != 0) {
        const KeyCodeRow* key = FindKeyRow(KeyCode(code[2]));
        if (!key) return Disabled();
        name.textIds.emplace_back(key->name);
    }
    return name.textIds.empty() ? Disabled() : name;
}

// Category rows the key-code table does not hold.
const char* NameOfCategoryRow(const FunctionCode& code) {
    for (int category : {key_category::kMouseButton, key_category::kSensitivity, key_category::kGunKey}) {
        for (const CategoryRow& row : CategoryRows(category)) {
            if (row.code == code) return row.name;
        }
    }
    return nullptr;
}

} // namespace

std::span<const KeyCodeRow> KeyCodeTable() {
    static const std::vector<KeyCodeRow> table = BuildTable();
    return table;
}

const KeyCodeRow* FindKeyRowByScanCode(uint8_t scanCode, bool extended) {
    for (const KeyCodeRow& row : KeyCodeTable().first(kCapturableKeyRows)) {
        if (row.scanCode == scanCode && row.extended == extended) return &row;
    }
    return nullptr;
}

const KeyCodeRow* FindKeyRow(const FunctionCode& code) {
    const auto rows = KeyCodeTable();
    const auto found = std::ranges::find_if(rows, [&](const KeyCodeRow& row) { return row.code == code; });
    return found == rows.end() ? nullptr : &*found;
}

std::optional<ScanCode> ScanCodeOfLinuxKey(uint32_t linuxKeyCode) {
    for (const LinuxKey& key : kLinuxKeys) {
        if (key.linuxCode == linuxKeyCode) return key.scan;
    }
    // Up to F12 the Linux code is the scan code of the key's make code; the gaps of that range (codes
    // of keys the table does not know, such as KEY_ZENKAKUHANKAKU) give nothing.
    if (linuxKeyCode >= KEY_ESC && linuxKeyCode <= KEY_F12) {
        const ScanCode scan{static_cast<uint8_t>(linuxKeyCode), false};
        if (FindKeyRowByScanCode(scan.code, scan.extended)) return scan;
    }
    return std::nullopt;
}

FunctionName NameOfFunction(const FunctionCode& code, const std::vector<std::string>& macroNames) {
    switch (code[0]) {
    case kKeyboardKey:
        return NameOfKeyboardKey(code);
    // The direction combos of the key page: swing row 1 (bit 7 set) is left, row 0 right; wheel row 1
    // (bit 7 set, the count stored as 128 - count) scrolls down, row 0 up.
    case kMouseSwing:
        return {{code[2] & 0x80 ? "mouse_key_left_Swing" : "mouse_key_right_Swing"}, {}};
    case kMouseWheel:
        return {{code[2] & 0x80 ? "mouse_key_down_Swing" : "mouse_key_up_Swing"}, {}};
    case kFire:
        return {{"mouse_key_fire_key"}, {}};
    case kMacro:
    case kMacroRepeat:
        // An index past the list names no macro; the device plays the key's default for it.
        if (code[1] < macroNames.size()) return {{}, macroNames[code[1]]};
        return Disabled();
    default:
        break;
    }
    if (const KeyCodeRow* row = FindKeyRow(code)) return {{row->name}, {}};
    if (const char* name = NameOfCategoryRow(code)) return {{name}, {}};
    // The key beside the game mode key is no key the editor offers, so it has no row; its caption
    // still names it rather than calling it disabled.
    if (code == FunctionCode{kSpecialKey, 0x24, 0}) return {{"keyboard_key_Mode"}, {}};
    return Disabled();
}

} // namespace talonyx
