#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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

// What the program knows of a keyboard's keys: the position each device key stands for, with the
// key's LED index. A remap changes what a key does, never its index or its LED, so a key once known
// stays known however it is remapped later.
struct KnownKey {
    uint8_t position = 0;
    uint8_t key = 0;
    uint8_t led = 0;
    bool operator==(const KnownKey&) const = default;
};
struct KnownKeys {
    size_t keyCount = 0;        // of the keyboard they were learned on; 0: nothing known
    std::vector<KnownKey> keys; // in position order, each position and each key at most once
    bool operator==(const KnownKeys&) const = default;
};

struct PositionMapping {
    PositionMaps maps;
    KnownKeys known; // `known` of the call plus the keys learned by it, for the next read
};

// Maps the positions to the keys of a keyboard with `keyCount` keys from its key table (3 bytes per
// device key) and LED index table (one byte per device key; a key past a short table has no LED).
//
// A key known from an earlier read (same key count) keeps its position: it is found by its index when
// its LED index is still the one learned, else by that LED index when exactly one key has it. Every
// other key is learned from its entry, but only when that cannot be a guess: its entry is the default
// code of exactly one position that no key holds yet, and no other unknown key carries that code. So
// after a remap of a key never seen before (F1 given Esc's function with Esc unseen too) both keys
// stay without a position rather than one taking the other's. Positions without a key have no LED.
// Nothing when keyCount exceeds kMaxKeyboardKeys or the key table is shorter than keyCount entries.
std::optional<PositionMapping> MapPositions(std::span<const uint8_t> keyTable,
                                            std::span<const uint8_t> ledTable, size_t keyCount,
                                            const KnownKeys& known);

// Every position without a key and without an LED, as before the first key table read.
PositionMaps EmptyPositionMaps();

} // namespace talonyx
