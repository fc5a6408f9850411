#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "profiles/profile_records.h"

namespace talonyx {

// The lighting settings block the mouse pad and the headset keep per onboard profile (21 bytes):
// 0 profile, 1 effect code, 2 brightness, 3 speed inverted (4 - speed), 4 kept, 5 colourful flag,
// 6-8 colour, 9-20 kept. It is read as 26 bytes at p × 25 and written as 21 bytes at p × 64.
using LightingBlock = std::array<uint8_t, 21>;
inline constexpr size_t kLightingBlockReadSize = 26;
inline constexpr uint16_t kLightingBlockReadStride = 25;
inline constexpr uint16_t kLightingBlockWriteStride = 64;
// Effect indexes from this one on are sent as the code of index 0.
inline constexpr uint8_t kFirstUnsentEffect = 9;

// The block to write: `last` (the block read last) with the lighting of `light`; the effect index
// becomes its device code.
LightingBlock EncodeLightingBlock(const LightingBlock& last, const LightInfo& light,
                                  std::span<const uint8_t> codes);
// The lighting a block read holds, on top of `current` (what the block does not carry stays). An
// effect code that is not in the list leaves the effect index as it was.
LightInfo DecodeLightingBlock(const LightingBlock& block, LightInfo current, std::span<const uint8_t> codes);

// The headset's lighting output reports for one frame of up to 13 LEDs (3 bytes each, already scaled
// by their level): twelve 17-byte reports, each LED value capped at 247.
inline constexpr size_t kHeadsetReportSize = 17;
inline constexpr size_t kHeadsetLeds = 13;
inline constexpr uint8_t kHeadsetValueCap = 247;
std::vector<std::array<uint8_t, kHeadsetReportSize>> HeadsetLightingReports(std::span<const uint8_t> rgb);

} // namespace talonyx
