#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/keyboard_key_table.h"
#include "profiles/profile_records.h"

namespace talonyx {

// The mouse's standard functions, in the order its profiles' key lists use: left, right, middle,
// forward, back, the three sensitivity keys (up, down, cycle), game mode, a function of the mouse's own
// (16 90 01) and fire. The
// mouse's buttons carry them in an order of its own; a profile says what each function becomes.
inline constexpr size_t kMouseStandardFunctions = 11;
inline constexpr std::array<FunctionCode, kMouseStandardFunctions> kMouseStandardCodes{{
    {0x10, 0x01, 0x00},
    {0x10, 0x02, 0x00},
    {0x10, 0x04, 0x00},
    {0x10, 0x10, 0x00},
    {0x10, 0x08, 0x00},
    {0x13, 0x01, 0x00},
    {0x13, 0x02, 0x00},
    {0x13, 0x03, 0x00},
    {0xA0, 0x1B, 0x00},
    {0x16, 0x90, 0x01},
    {0x14, 0x78, 0x02},
}};

// A button table holds 3 bytes per button in at most 512 bytes.
inline constexpr size_t kMaxMouseButtons = 170;
// The button of each standard function; kNoButton when no button carries it.
inline constexpr uint8_t kNoButton = 0xAA;
using MouseButtonMap = std::array<uint8_t, kMouseStandardFunctions>;

// Each function goes to the first button whose entry is its code. `table` holds 3 bytes per button.
MouseButtonMap MapMouseButtons(std::span<const uint8_t> table);

inline KeyRowMap RowsOf(const MouseButtonMap& map) {
    return {map, kNoButton};
}

} // namespace talonyx
