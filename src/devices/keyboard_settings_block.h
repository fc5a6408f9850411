#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "profiles/profile_records.h"

namespace talonyx {

// The keyboard keeps one 26-byte settings block per onboard profile, 25 bytes apart in its settings
// memory: the last byte of block p (its custom colour group) is the first byte of block p + 1, and the
// first byte of block 0 is the active profile number.
inline constexpr size_t kSettingsBlockSize = 26;
inline constexpr uint16_t kSettingsBlockStride = 25;
using SettingsBlock = std::array<uint8_t, kSettingsBlockSize>;

namespace settings_byte {
inline constexpr size_t kFirst = 0;
inline constexpr size_t kEffect = 1;
inline constexpr size_t kBrightness = 2;
inline constexpr size_t kInvertedSpeed = 3;
inline constexpr size_t kVariant = 4;
inline constexpr size_t kColourful = 5;
inline constexpr size_t kRed = 6;
inline constexpr size_t kGreen = 7;
inline constexpr size_t kBlue = 8;
inline constexpr size_t kNotified = 17; // set by the keyboard's profile notification only
inline constexpr size_t kExtraMode = 18;
inline constexpr size_t kWFlag = 19;
inline constexpr size_t kKey6Flag = 20;
inline constexpr size_t kWinFlag = 21;
inline constexpr size_t kPollingRate = 22;
inline constexpr size_t kCustomGroup = 25;
} // namespace settings_byte

// The effect code the keyboard shows while the program drives the LEDs itself.
inline constexpr uint8_t kHostEffectCode = 0xFE;
// Effect indices from here on have no code of their own on the keyboard.
inline constexpr uint8_t kFirstEffectWithoutCode = 31;
inline constexpr uint8_t kMaxSpeed = 4;

// `effectCodes` is the model's effect list: the device code of each effect index.
//
// The code sent for an effect index: indices without a code of their own (31 and above, or beyond the
// list) send the code of index 0, and the two host-driven effects (codes 29 and 30) send 0xFE.
uint8_t EffectCodeFor(uint8_t effectIndex, std::span<const uint8_t> effectCodes);

// The effect index for a code read back: what the keyboard runs. 0xFE keeps `currentIndex` when it is
// a host-driven effect (the keyboard cannot tell which of them the program runs), else it is the first
// host-driven one. Another code keeps `currentIndex` when that index has this code of its own, else it
// is the first index with that code, or the raw code when the list has none: an index without a code
// of its own (31 and above) was sent as index 0's code, and index 0 is what the keyboard runs.
uint8_t EffectIndexFor(uint8_t code, uint8_t currentIndex, std::span<const uint8_t> effectCodes);

// The block as written for the lighting state and system values of a profile. The speed goes out
// inverted (speed 0 as 4); bytes the keyboard does not use are 0.
SettingsBlock EncodeSettingsBlock(const LightInfo& light, const KeyboardSystemSettings& system,
                                  uint8_t firstByte, std::span<const uint8_t> effectCodes);

// The address of the whole block of `profile` for reading; nothing for a negative profile or one beyond
// the 16-bit address range.
std::optional<uint16_t> SettingsBlockAddress(int profile);

struct KeyboardSettingsReading {
    SettingsBlock block{}; // as read, byte 0 replaced by the active profile
    LightInfo light;
    KeyboardSystemSettings system;
    bool operator==(const KeyboardSettingsReading&) const = default;
};

// The lighting state and system values a block read back stands for, starting from the current ones
// (what the block does not hold stays as it was: the previous effect, the repeat values, the polling
// rate). An inverted speed above 4 reads as speed 0.
KeyboardSettingsReading DecodeSettingsBlock(const SettingsBlock& block, uint8_t activeProfile,
                                            const LightInfo& currentLight,
                                            const KeyboardSystemSettings& currentSystem,
                                            std::span<const uint8_t> effectCodes);

} // namespace talonyx
