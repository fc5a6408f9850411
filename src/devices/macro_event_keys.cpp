/*
 * Translates captured input (Linux key codes and X mouse buttons) into macro events, and a macro
 * event back into the text id of its name. It uses the key-code table and a small mouse-button
 * table. Only key rows whose first code byte is 0x20 yield events: byte 2 carries a key's usage
 * and byte 1 a modifier's bit.
 */
#include "devices/macro_event_keys.h"

#include <array>

#include "devices/key_code_table.h"

namespace talonyx {
namespace {

// xButton is the X button number, button the bit value a macro event carries, and name the text id
// shown for it.
struct MouseRow {
    uint32_t xButton;
    int button;
    const char* name;
};

constexpr std::array kMouseRows{
    MouseRow{1, 0x01, "mouse_key_left"},    MouseRow{3, 0x02, "mouse_key_right"},
    MouseRow{2, 0x04, "mouse_key_middle"},  MouseRow{8, 0x08, "mouse_key_back"},
    MouseRow{9, 0x10, "mouse_key_forward"},
};

constexpr uint8_t kKeyFunction = 0x20;

} // namespace

std::optional<MacroEvent> MacroEventOfLinuxKey(uint32_t linuxKey, bool down) {
    const auto scan = ScanCodeOfLinuxKey(linuxKey);
    const KeyCodeRow* row = scan ? FindKeyRowByScanCode(scan->code, scan->extended) : nullptr;
    // No scan code, no matching row, or a row with another function byte gives no event.
    if (!row || row->code[0] != kKeyFunction) return std::nullopt;
    // A nonzero byte 2 makes it a key; otherwise byte 1 holds the modifier bit.
    if (row->code[2] != 0) return MacroEvent{down, macro_event_type::kKey, row->code[2], 0};
    return MacroEvent{down, macro_event_type::kModifier, row->code[1], 0};
}

std::optional<MacroEvent> MacroEventOfXButton(uint32_t button, bool down) {
    for (const MouseRow& row : kMouseRows)
        if (row.xButton == button) return MacroEvent{down, macro_event_type::kMouseButton, row.button, 0};
    return std::nullopt;
}

std::string MacroEventNameId(const MacroEvent& event) {
    const auto table = KeyCodeTable();
    // Values outside 0..255 cannot equal a code byte, so the key and modifier searches are skipped
    // for them.
    const bool byteButton = event.button >= 0 && event.button <= 0xFF;
    switch (event.type) {
    case macro_event_type::kKey:
        // Key rows come after the first kModifierKeyRows rows, which are searched only for
        // modifiers.
        for (size_t r = kModifierKeyRows; byteButton && r < table.size(); ++r)
            if (table[r].code == FunctionCode{kKeyFunction, 0, static_cast<uint8_t>(event.button)})
                return table[r].name;
        return {};
    case macro_event_type::kModifier:
        // A zero modifier bit never names a row.
        for (size_t r = 0; byteButton && event.button != 0 && r < kModifierKeyRows; ++r)
            if (table[r].code == FunctionCode{kKeyFunction, static_cast<uint8_t>(event.button), 0})
                return table[r].name;
        return {};
    case macro_event_type::kMouseButton:
        for (const MouseRow& row : kMouseRows)
            if (row.button == event.button) return row.name;
        return {};
    case macro_event_type::kHorizontalMove:
        // For move events, `down` chooses the direction: true means left or up.
        return event.down ? "mouse_move_to_left_text" : "mouse_move_to_right_text";
    case macro_event_type::kVerticalMove:
        return event.down ? "mouse_move_to_up_text" : "mouse_move_to_down_text";
    default:
        return {};
    }
}

} // namespace talonyx
