#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "devices/function_code.h"

namespace talonyx {

// Which device key and which LED stand behind each key position of the page.
struct PositionMaps {
    static constexpr uint8_t kNone = 255;
    std::array<uint8_t, kKeyboardPositions> keys; // position -> device key index
    std::array<uint8_t, kKeyboardPositions> leds; // position -> LED index
    bool operator==(const PositionMaps&) const = default;
};

// The largest key table the keyboard may report; a larger count means the information block is not
// what it should be, and no table of that size is read.
inline constexpr size_t kMaxKeyboardKeys = kKeyboardPositions;

// Builds the maps from the key table (3 bytes per device key) and the LED index table (one byte per
// device key) of a keyboard with `keyCount` keys. Position j takes the first device key whose entry
// equals j's default code, so when two keys carry the same entry every position matching it gets the
// first of them. A key without an LED table byte (short table) leaves its position without an LED.
// Nothing when keyCount exceeds kMaxKeyboardKeys or the key table is shorter than keyCount entries.
std::optional<PositionMaps> BuildPositionMaps(std::span<const uint8_t> keyTable,
                                              std::span<const uint8_t> ledTable, size_t keyCount);

// A key the user gave another function carries that function in the key table, not its position's
// default, so BuildPositionMaps leaves its position without a key, and the key could never be changed
// back. Such a position takes its key of `previous` (the maps of an earlier read: a keyboard keeps the
// order of its keys) and otherwise the first free key whose entry is `expected[j]`, the function the
// profile gives position j (nullopt: none to look for). A free key is one no position holds yet, and
// keys are only taken below `keyCount`. Positions that are mapped already stay as they are.
void CompletePositionMaps(PositionMaps& maps, std::span<const uint8_t> keyTable,
                          std::span<const uint8_t> ledTable, size_t keyCount, const PositionMaps& previous,
                          std::span<const std::optional<FunctionCode>> expected = {});

// Every position without a key and without an LED, as before the first key table read.
PositionMaps EmptyPositionMaps();

} // namespace talonyx
