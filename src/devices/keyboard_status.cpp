/*
 * Decodes the keyboard's power status block and the codes it sends on its notification interface
 * into what the program acts on.
 */
#include "devices/keyboard_status.h"

namespace talonyx {

KeyboardPowerStatus DecodeKeyboardPowerStatus(const KeyboardPowerStatusBlock& raw, bool wireless) {
    KeyboardPowerStatus status{raw, raw[kPowerBatteryByte]};
    // Whatever the keyboard sent in the connection byte is replaced by what the program knows: 1
    // for wireless, 0 for cable.
    status.bytes[kPowerConnectionByte] = wireless ? 1 : 0;
    return status;
}

KeyboardNotification DecodeKeyboardNotification(uint16_t code) {
    using Kind = KeyboardNotification::Kind;
    if (code == 0x0401) return {Kind::Reread, 0, std::nullopt};
    if (code == 0x0402) return {Kind::RereadProfiles, 0, std::nullopt};
    // Only 0x0401, 0x0402 and the 0x10xx and 0x11xx ranges mean anything. Example: 0x1125 gives
    // profile 5 with notified byte 2.
    if (code < 0x0402) return {};
    const auto profile = static_cast<uint8_t>(code & 0x0F);
    switch (code >> 8) {
    case 0x10:
        return {Kind::ActiveProfileChanged, profile, std::nullopt};
    case 0x11:
        return {Kind::ActiveProfileChanged, profile, static_cast<uint8_t>((code >> 4) & 0x0F)};
    default:
        return {};
    }
}

} // namespace talonyx
