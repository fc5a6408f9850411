#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace talonyx {

// The keyboard's power status block (6 bytes from address 0 of its status memory). The power widget
// reads all six; the program itself uses the connection byte and the battery level.
inline constexpr size_t kPowerStatusSize = 6;
using KeyboardPowerStatusBlock = std::array<uint8_t, kPowerStatusSize>;
inline constexpr size_t kPowerConnectionByte = 3;
inline constexpr size_t kPowerBatteryByte = 4;

struct KeyboardPowerStatus {
    KeyboardPowerStatusBlock bytes{}; // for the power widget
    uint8_t battery = 0;              // for the main window
    bool operator==(const KeyboardPowerStatus&) const = default;
};

// The keyboard does not say by itself how it is connected; the program knows, and the widget draws the
// cable or the radio from byte 3.
KeyboardPowerStatus DecodeKeyboardPowerStatus(const KeyboardPowerStatusBlock& raw, bool wireless);

// What a code the keyboard sends on its notification interface asks for.
struct KeyboardNotification {
    enum class Kind {
        Ignored,
        Reread,              // 0x0401: the settings changed on the keyboard
        RereadProfiles,      // 0x0402: as 0x0401, and the profile list and profile must be reloaded
        ActiveProfileChanged // 0x10xx and 0x11xx: the user switched profile on the keyboard
    };
    Kind kind = Kind::Ignored;
    uint8_t activeProfile = 0;           // ActiveProfileChanged: the low nibble
    std::optional<uint8_t> notifiedByte; // 0x11xx: the new value of block byte 17
    bool operator==(const KeyboardNotification&) const = default;
};

KeyboardNotification DecodeKeyboardNotification(uint16_t code);

} // namespace talonyx
