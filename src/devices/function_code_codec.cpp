/*
 * Translates between a function code (a type byte and two parameter bytes) and the numbers the key
 * assignment page's controls hold. Decoding picks the category from byte 0. It then either finds
 * the code's row in a combo table by exact match or unpacks the nibbles and bits of bytes 1 and 2.
 * Encoding reverses this from a KeyPageState, copying the record and changing its code, or
 * restoring its default. CaptureKey folds a captured key into the keyboard-key controls. The
 * key-code table reuses the media and system rows through CategoryRows, so they name those keys
 * too.
 */
#include "devices/function_code_codec.h"

#include <algorithm>
#include <array>

#include "devices/key_code_table.h"

namespace talonyx {
namespace {

using namespace function_type;

// Byte 1 is the button bit. The rows follow the combo's order, not bit order, so the decoded row
// is the position in this array.
constexpr CategoryRow kMouseButtons[] = {
    {{kMouseButton, 0x01, 0}, "mouse_key_left"},  {{kMouseButton, 0x04, 0}, "mouse_key_middle"},
    {{kMouseButton, 0x02, 0}, "mouse_key_right"}, {{kMouseButton, 0x10, 0}, "mouse_key_forward"},
    {{kMouseButton, 0x08, 0}, "mouse_key_back"},
};

constexpr CategoryRow kSensitivityKeys[] = {
    {{kSensitivity, 1, 0}, "mouse_key_DPI_add"},
    {{kSensitivity, 2, 0}, "mouse_key_DPI_sub"},
    {{kSensitivity, 3, 0}, "mouse_key_DPI_loop"},
};

// Splits a 16-bit consumer usage with the low byte in byte 1 and the high byte in byte 2; 0x0183
// gives {kConsumer, 0x83, 0x01}.
constexpr CategoryRow Media(uint16_t usage, const char* name) {
    return {{kConsumer, static_cast<uint8_t>(usage), static_cast<uint8_t>(usage >> 8)}, name};
}
constexpr CategoryRow kMediaKeys[] = {
    Media(0x0183, "media_text"),    Media(0x00CD, "media_play"),   Media(0x00B7, "media_stop"),
    Media(0x00B6, "media_prev"),    Media(0x00B5, "media_next"),   Media(0x00EA, "media_vol_sub"),
    Media(0x00E9, "media_vol_add"), Media(0x00E2, "media_mute"),   Media(0x0223, "web_text"),
    Media(0x0227, "web_refresh"),   Media(0x0226, "wed_stop"),     Media(0x0224, "wed_back"),
    Media(0x0225, "wed_forward"),   Media(0x022A, "wed_favorite"), Media(0x0221, "web_search"),
    Media(0x0194, "media_mypc"),    Media(0x0192, "media_calc"),   Media(0x018A, "media_mail"),
};

constexpr CategoryRow kSystemKeys[] = {
    {{kSystem, 0x01, 0}, "system_power"},
    {{kSystem, 0x02, 0}, "system_sleep"},
    {{kSystem, 0x04, 0}, "system_wake_up"},
};

constexpr CategoryRow kGunKeys[] = {
    {{kGunKey, 0, 0}, "gun_1_txt"},
    {{kGunKey, 1, 0}, "gun_2_txt"},
    {{kGunKey, 2, 0}, "gun_3_txt"},
    {{kGunKey, 3, 0}, "gun_4_txt"},
};

// Left Ctrl with a key; the names are the key-code table's.
constexpr CategoryRow kCombinations[] = {
    {KeyCode(0x12, modifier::kLeftCtrl), "keyboard_key_O"},
    {KeyCode(0x11, modifier::kLeftCtrl), "keyboard_key_N"},
    {KeyCode(0x1D, modifier::kLeftCtrl), "keyboard_key_Z"},
    {KeyCode(0x16, modifier::kLeftCtrl), "keyboard_key_S"},
    {KeyCode(0x06, modifier::kLeftCtrl), "keyboard_key_C"},
    {KeyCode(0x1B, modifier::kLeftCtrl), "keyboard_key_X"},
    {KeyCode(0x19, modifier::kLeftCtrl), "keyboard_key_V"},
    {KeyCode(0x09, modifier::kLeftCtrl), "keyboard_key_F"},
    {KeyCode(0x04, modifier::kLeftCtrl), "keyboard_key_A"},
    {KeyCode(0x2D, modifier::kLeftCtrl), "keyboard_key_-"},
    {KeyCode(0x2E, modifier::kLeftCtrl), "keyboard_key_="},
};

// The modifier rows of the key-code table, in its order.
constexpr std::array<uint8_t, 8> kModifierRows = {
    modifier::kLeftCtrl,  modifier::kLeftShift,  modifier::kLeftAlt,  modifier::kLeftWindows,
    modifier::kRightCtrl, modifier::kRightShift, modifier::kRightAlt, modifier::kRightWindows};

// Matches all three bytes. A code of the right type with unlisted bytes gives -1, which leaves the
// combo with nothing selected.
int RowOf(std::span<const CategoryRow> rows, const FunctionCode& code) {
    const auto found = std::ranges::find_if(rows, [&](const CategoryRow& row) { return row.code == code; });
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

// The row's code, or nothing for a row the combo does not have.
const FunctionCode* RowCode(int category, int row) {
    // Categories without a combo get an empty span, so every row of theirs, like a negative or
    // too-large row, gives null.
    const auto rows = CategoryRows(category);
    return row >= 0 && static_cast<size_t>(row) < rows.size() ? &rows[static_cast<size_t>(row)].code
                                                              : nullptr;
}

// Masks each value to 4 bits before packing; delay 3 and speed 10 give 0x3A, and a value of 17
// would be stored as 1.
uint8_t Nibbles(int high, int low) {
    return static_cast<uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
}

// Keyboard-key codes whose modifier byte is 129 or more are read as the combination category.
// Other modifier bytes stay in the keyboard-key category, which has no combo row.
void DecodeKeyboardKey(const FunctionCode& code, DecodedFunction& d) {
    auto& s = d.state;
    const uint8_t p1 = code[1], p2 = code[2];
    if (p1 >= 129) {
        s.category = key_category::kCombination;
        s.combinationRow = RowOf(kCombinations, code);
        return;
    }
    s.category = key_category::kKeyboardKey;
    // A plain key the page cannot name leaves the option at kNone and the key text empty. The
    // returned code becomes the empty key, so the caller sees what the page now stands for.
    if (p1 == 0) {
        if (IsOrdinaryKeyUsage(p2)) {
            s.modifierOption = modifier_option::kNoModifier;
            s.keyUsage = p2;
        } else {
            d.code = kEmptyKeyCode;
        }
        return;
    }
    // Several modifier bits give kNoModifier. An unknown usage empties the key text but leaves
    // d.code as decoded.
    s.modifierOption = ModifierOptionFor(p1);
    s.keyUsage = IsOrdinaryKeyUsage(p2) ? p2 : 0;
}

} // namespace

// Categories without a combo (swing, wheel, fire, keyboard key, macro, default) get an empty span.
std::span<const CategoryRow> CategoryRows(int category) {
    switch (category) {
    case key_category::kMouseButton:
        return kMouseButtons;
    case key_category::kSensitivity:
        return kSensitivityKeys;
    case key_category::kMedia:
        return kMediaKeys;
    case key_category::kSystem:
        return kSystemKeys;
    case key_category::kGunKey:
        return kGunKeys;
    case key_category::kCombination:
        return kCombinations;
    default:
        return {};
    }
}

bool IsOrdinaryKeyUsage(uint8_t usage) {
    // Usage 0 is the modifier rows' (and the empty key's); every other usage of a row is an ordinary key.
    return usage != 0 && FindKeyRow(KeyCode(usage)) != nullptr;
}

// r is the 1-based position in kModifierRows, and r % 5 + r / 5 folds the right-hand rows onto the
// left ones. Left Alt gives r=3 and option 3; right Ctrl gives r=5 and 0+1=1; right Windows gives
// r=8 and 3+1=4. Zero or several bits are not found and give kNoModifier.
int ModifierOptionFor(uint8_t modifierBits) {
    const auto found = std::ranges::find(kModifierRows, modifierBits);
    if (found == kModifierRows.end()) return modifier_option::kNoModifier;
    const int r = static_cast<int>(found - kModifierRows.begin()) + 1;
    return r % 5 + r / 5;
}

// d.code starts as the input, and only the keyboard-key path replaces it. The state's category
// starts at kNone, so an unknown type byte leaves the editor hidden.
DecodedFunction DecodeFunctionCode(const FunctionCode& code, size_t macroCount) {
    DecodedFunction d{{}, code};
    auto& s = d.state;
    const uint8_t p1 = code[1], p2 = code[2];
    switch (code[0]) {
    case kNone:
        s.category = key_category::kDefault;
        break;
    case kMouseButton:
        s.category = key_category::kMouseButton;
        s.mouseButtonRow = RowOf(kMouseButtons, code);
        break;
    case kMouseSwing:
        s.category = key_category::kSwing;
        // Byte 1 packs delay (high nibble) and speed (low); byte 2 packs the count (low 7 bits)
        // and direction (bit 7). p2 = 0x85 gives count 5 and direction 1.
        s.swingDelay = p1 >> 4;
        s.swingSpeed = p1 & 0x0F;
        s.fireCount = p2 & 0x7F;
        s.swingDirection = p2 >> 7;
        break;
    case kMouseWheel:
        s.category = key_category::kWheel;
        s.wheelDelay = p1 >> 4;
        s.wheelSpeed = p1 & 0x0F;
        s.wheelDirection = p2 >> 7;
        // Direction 1 stores 128 - count. p2 = 0xFD gives 0x7D = 125, so the count is 3. With
        // direction 0, bit 7 is clear and p2 is the count itself.
        s.wheelCount = s.wheelDirection ? 128 - (p2 & 0x7F) : p2;
        break;
    case kSensitivity:
        s.category = key_category::kSensitivity;
        s.sensitivityRow = RowOf(kSensitivityKeys, code);
        break;
    case kFire:
        s.category = key_category::kFire;
        s.fireInterval = p1;
        s.fireCount = p2;
        break;
    case kKeyboardKey:
        DecodeKeyboardKey(code, d);
        break;
    case kConsumer:
        s.category = key_category::kMedia;
        s.mediaRow = RowOf(kMediaKeys, code);
        break;
    case kSystem:
        s.category = key_category::kSystem;
        s.systemRow = RowOf(kSystemKeys, code);
        break;
    case kMacro:
        // An index at or past the end of the list names no macro: nothing is selected.
        s.category = key_category::kMacro;
        if (p1 < macroCount) {
            s.macroRow = p1;
            // A mode byte of 4 or more under this type selects no mode, since repeat play has its
            // own type.
            s.macroMode = p2 < kMacroModeRepeat ? p2 : -1;
        }
        break;
    // The mode and repeat count are set even for an index past the list. Only a valid index
    // selects the macro and shows the repeat layout.
    case kMacroRepeat:
        s.category = key_category::kMacro;
        s.macroMode = kMacroModeRepeat;
        s.macroRepeat = p2;
        if (p1 < macroCount) {
            s.macroRow = p1;
            s.macroRepeatShown = true;
        }
        break;
    case kGunKey:
        s.category = key_category::kGunKey;
        s.gunKeyRow = RowOf(kGunKeys, code);
        break;
    // Only the category is set; no combination row is picked.
    case kCombination:
        s.category = key_category::kCombination;
        break;
    default:
        break;
    }
    return d;
}

// assign changes only out.code. restoreDefault also resets out.row, and both take their values
// from the record's default fields.
KeyAssignmentRecord EncodeFunctionCode(const KeyPageState& s, const KeyAssignmentRecord& record,
                                       size_t macroCount) {
    KeyAssignmentRecord out = record;
    auto assign = [&](FunctionCode code) {
        out.code = code;
        return out;
    };
    auto restoreDefault = [&] {
        out.row = record.defaultRow;
        out.code = record.defaultCode;
        return out;
    };
    switch (s.category) {
    case key_category::kMouseButton:
    case key_category::kSensitivity:
    case key_category::kMedia:
    case key_category::kSystem:
    case key_category::kGunKey:
    case key_category::kCombination: {
        const int row = s.category == key_category::kMouseButton   ? s.mouseButtonRow
                        : s.category == key_category::kSensitivity ? s.sensitivityRow
                        : s.category == key_category::kMedia       ? s.mediaRow
                        : s.category == key_category::kSystem      ? s.systemRow
                        : s.category == key_category::kGunKey      ? s.gunKeyRow
                                                                   : s.combinationRow;
        const FunctionCode* code = RowCode(s.category, row);
        // With nothing selected, the current assignment stays as it was.
        return code ? assign(*code) : out;
    }
    case key_category::kSwing: {
        const auto count = static_cast<uint8_t>(s.fireCount);
        // Direction 1 sets bit 7 over the count; 5 to the left gives byte 2 = 0x85, which decodes
        // back to count 5 and direction 1.
        return assign({kMouseSwing, Nibbles(s.swingDelay, s.swingSpeed),
                       static_cast<uint8_t>(s.swingDirection == 1 ? count | 0x80 : count & 0x7F)});
    }
    case key_category::kWheel: {
        // Mirrors the decoder. Count 3 downwards gives (128 - 3) | 0x80 = 0xFD; upwards keeps only
        // the low 7 bits of the count.
        const uint8_t p2 = s.wheelDirection == 1 ? static_cast<uint8_t>((128 - s.wheelCount) | 0x80)
                                                 : static_cast<uint8_t>(s.wheelCount & 0x7F);
        return assign({kMouseWheel, Nibbles(s.wheelDelay, s.wheelSpeed), p2});
    }
    case key_category::kFire:
        return assign({kFire, static_cast<uint8_t>(s.fireInterval), static_cast<uint8_t>(s.fireCount)});
    case key_category::kKeyboardKey: {
        // Option n becomes the single bit 1 << (n - 1), so option 2 gives 0x02. Options 0 and -1
        // give no modifier bits, and keyUsage 0 with a bit encodes a modifier alone.
        const uint8_t bits = s.modifierOption > 0 ? static_cast<uint8_t>(1 << (s.modifierOption - 1)) : 0;
        return assign(KeyCode(s.keyUsage, bits));
    }
    case key_category::kMacro:
        // A macro row outside the list keeps the current assignment, as the header states.
        if (s.macroRow < 0 || static_cast<size_t>(s.macroRow) >= macroCount) return out;
        if (s.macroMode == kMacroModeRepeat)
            return assign(
                {kMacroRepeat, static_cast<uint8_t>(s.macroRow), static_cast<uint8_t>(s.macroRepeat)});
        return assign(
            {kMacro, static_cast<uint8_t>(s.macroRow), static_cast<uint8_t>(std::max(s.macroMode, 0))});
    default:
        // This covers kDefault, kNone and any unknown category.
        return restoreDefault();
    }
}

KeyPageState CaptureKey(KeyPageState state, const FunctionCode& captured) {
    // Only keyboard-key codes are captured; anything else returns the state unchanged.
    if (captured[0] != kKeyboardKey) return state;
    // A lone modifier row: its bits are one of kModifierRows with usage 0.
    if (captured[2] == 0 && std::ranges::find(kModifierRows, captured[1]) != kModifierRows.end()) {
        state.modifierOption = ModifierOptionFor(captured[1]);
        state.keyUsage = 0;
    } else if (captured[1] == 0 && IsOrdinaryKeyUsage(captured[2])) {
        // The option is kept unless none was chosen. A key that carries modifiers, or an unknown
        // usage, reaches neither branch and changes nothing.
        if (state.modifierOption < 0) state.modifierOption = modifier_option::kNoModifier;
        state.keyUsage = captured[2];
    }
    return state;
}

} // namespace talonyx
