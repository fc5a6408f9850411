#pragma once
#include <filesystem>

#include "devices/keyboard_maps.h"

namespace talonyx {

// The keys the program has learned on the user's keyboard, kept in its user folder so that a key
// remapped in one run is still known in the next.
inline constexpr char kKnownKeysFileName[] = "KeyPositions.json";

// What the file holds; nothing known when it is missing or damaged. Entries out of range, and entries
// naming a position or key an earlier entry named, are left out.
KnownKeys ReadKnownKeys(const std::filesystem::path& file);
// Replaces the file in one step; false when it could not be written.
bool WriteKnownKeys(const std::filesystem::path& file, const KnownKeys& known);

} // namespace talonyx
