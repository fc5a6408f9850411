#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "devices/keyboard_maps.h"
#include "profiles/profile_records.h"

namespace talonyx {

// Which device key (or button) carries each row of an assignment list: the keyboard's key positions,
// the mouse's standard functions. A row whose key is `none` has no key on this device.
struct KeyRowMap {
    std::span<const uint8_t> keys;
    uint8_t none = PositionMaps::kNone;
};

// The macros the keys of the keyboard play, as indices into the macro list, in the order the device
// numbers its macro slots: positions in ascending order, each macro on its first use. Only positions
// with a device key count, and only macros that exist (index below `macroCount`).
std::vector<int> UsedMacrosInSlotOrder(const PositionMaps& maps,
                                       std::span<const KeyAssignmentRecord> assignments, size_t macroCount);
std::vector<int> UsedMacrosInSlotOrder(KeyRowMap map, std::span<const KeyAssignmentRecord> assignments,
                                       size_t macroCount);

// The key table to write: `current` (the table last read, 3 bytes per device key) with the entry of
// every mapped position replaced by its assignment. A macro assignment goes out with the macro's slot
// (its place in UsedMacrosInSlotOrder) in place of its list index; one naming a macro that no longer
// exists goes out as the position's default. The assignments themselves are not changed: they keep
// list indices, which is what the profile must go on holding.
std::vector<uint8_t> BuildKeyTable(std::span<const uint8_t> current, const PositionMaps& maps,
                                   std::span<const KeyAssignmentRecord> assignments, size_t macroCount);
std::vector<uint8_t> BuildKeyTable(std::span<const uint8_t> current, KeyRowMap map,
                                   std::span<const KeyAssignmentRecord> assignments, size_t macroCount);

// Gives every assignment that plays a macro at or beyond `macroCount` its default back. True when
// any changed.
bool RestoreDanglingMacroDefaults(std::vector<KeyAssignmentRecord>& assignments, size_t macroCount);

} // namespace talonyx
