/*
 * Converts a profile's lighting state and system values to and from the keyboard's 26-byte
 * settings block, and gives each block's address. Effect indices go out through the model's effect
 * code list and come back by searching that list, with both host-driven codes collapsing to 0xFE.
 * Decoding starts from the current state, so values the block does not carry survive.
 */
#include "devices/keyboard_settings_block.h"

#include <algorithm>

namespace talonyx {
namespace {

constexpr uint8_t kHostEffectCodes[] = {29, 30};

bool IsHostEffect(uint8_t code) {
    return std::ranges::find(kHostEffectCodes, code) != std::end(kHostEffectCodes);
}

} // namespace

uint8_t EffectCodeFor(uint8_t effectIndex, std::span<const uint8_t> effectCodes) {
    // Example: indices 31 and 40 both send index 0's code, as does an index past the end of the
    // list; an empty list sends 0.
    size_t index = effectIndex >= kFirstEffectWithoutCode ? 0 : effectIndex;
    if (index >= effectCodes.size()) index = 0;
    const uint8_t code = effectCodes.empty() ? 0 : effectCodes[index];
    // The check is on the code, so any index whose listed code is 29 or 30 goes out as 0xFE.
    return IsHostEffect(code) ? kHostEffectCode : code;
}

uint8_t EffectIndexFor(uint8_t code, uint8_t currentIndex, std::span<const uint8_t> effectCodes) {
    // Indices that go out as the same code cannot be told apart (the host-driven effects all go out as
    // 0xFE): the current one stays when it is one of them.
    const bool ownCode = currentIndex < kFirstEffectWithoutCode && currentIndex < effectCodes.size();
    // Only an index below 31 and inside the list has a code of its own to compare.
    if (ownCode && EffectCodeFor(currentIndex, effectCodes) == code) return currentIndex;
    for (size_t i = 0; i < effectCodes.size() && i < kFirstEffectWithoutCode; ++i)
        if (EffectCodeFor(static_cast<uint8_t>(i), effectCodes) == code) return static_cast<uint8_t>(i);
    // When no index encodes to the code, the raw code becomes the index. 0xFE with no host-driven
    // entry in the list keeps the current index.
    return code == kHostEffectCode ? currentIndex : code;
}

SettingsBlock EncodeSettingsBlock(const LightInfo& light, const KeyboardSystemSettings& system,
                                  uint8_t firstByte, std::span<const uint8_t> effectCodes) {
    using namespace settings_byte;
    SettingsBlock block{};
    block[kFirst] = firstByte;
    block[kEffect] = EffectCodeFor(light.effect, effectCodes);
    block[kBrightness] = light.brightness;
    // Speed is clamped to 4 before inversion: speed 1 goes out as 3, and speed 6 as 0, like speed
    // 4.
    block[kInvertedSpeed] = static_cast<uint8_t>(kMaxSpeed - std::min(light.speed, kMaxSpeed));
    block[kVariant] = light.variant;
    block[kColourful] = light.colourful;
    block[kRed] = light.red;
    block[kGreen] = light.green;
    block[kBlue] = light.blue;
    block[kExtraMode] = light.extraMode;
    block[kWFlag] = static_cast<uint8_t>(system.wFlag);
    block[kKey6Flag] = static_cast<uint8_t>(system.key6Flag);
    block[kWinFlag] = static_cast<uint8_t>(system.winFlag);
    // The polling rate is written here, but DecodeSettingsBlock leaves it as it was.
    block[kPollingRate] = static_cast<uint8_t>(system.pollingRate);
    block[kCustomGroup] = light.customGroup;
    return block;
}

std::optional<uint16_t> SettingsBlockAddress(int profile) {
    const long address = static_cast<long>(profile) * kSettingsBlockStride;
    // All 26 bytes must fit below 0x10000. Profile 2620 starts at 65500 and passes; profile 2621
    // would start at 65525, end at 65551, and is refused.
    if (profile < 0 || address + static_cast<long>(kSettingsBlockSize) > 0x10000) return std::nullopt;
    return static_cast<uint16_t>(address);
}

KeyboardSettingsReading DecodeSettingsBlock(const SettingsBlock& block, uint8_t activeProfile,
                                            const LightInfo& currentLight,
                                            const KeyboardSystemSettings& currentSystem,
                                            std::span<const uint8_t> effectCodes) {
    using namespace settings_byte;
    KeyboardSettingsReading r{block, currentLight, currentSystem};
    // Byte 0 of block 0 is the active profile, and in later blocks it is the previous block's
    // custom group, so the caller's value replaces it.
    r.block[kFirst] = activeProfile;
    r.light.effect = EffectIndexFor(block[kEffect], currentLight.effect, effectCodes);
    r.light.brightness = block[kBrightness];
    r.light.speed =
        block[kInvertedSpeed] <= kMaxSpeed ? static_cast<uint8_t>(kMaxSpeed - block[kInvertedSpeed]) : 0;
    r.light.variant = block[kVariant];
    r.light.colourful = block[kColourful];
    r.light.red = block[kRed];
    r.light.green = block[kGreen];
    r.light.blue = block[kBlue];
    r.light.extraMode = block[kExtraMode];
    r.light.customGroup = block[kCustomGroup];
    r.system.wFlag = block[kWFlag];
    r.system.key6Flag = block[kKey6Flag];
    r.system.winFlag = block[kWinFlag];
    return r;
}

} // namespace talonyx
