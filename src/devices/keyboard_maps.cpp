#include "devices/keyboard_maps.h"

#include <algorithm>

namespace talonyx {

PositionMaps EmptyPositionMaps() {
    PositionMaps maps;
    maps.keys.fill(PositionMaps::kNone);
    maps.leds.fill(PositionMaps::kNone);
    return maps;
}

std::optional<PositionMaps> BuildPositionMaps(std::span<const uint8_t> keyTable,
                                              std::span<const uint8_t> ledTable, size_t keyCount) {
    if (keyCount > kMaxKeyboardKeys || keyTable.size() < keyCount * 3) return std::nullopt;
    PositionMaps maps = EmptyPositionMaps();
    const auto& defaults = KeyboardPositionDefaults();
    for (size_t j = 0; j < kKeyboardPositions; ++j) {
        for (size_t k = 0; k < keyCount; ++k) {
            if (std::ranges::equal(keyTable.subspan(k * 3, 3), defaults[j])) {
                maps.keys[j] = static_cast<uint8_t>(k);
                if (k < ledTable.size()) maps.leds[j] = ledTable[k];
                break;
            }
        }
    }
    return maps;
}

void CompletePositionMaps(PositionMaps& maps, std::span<const uint8_t> keyTable,
                          std::span<const uint8_t> ledTable, size_t keyCount, const PositionMaps& previous,
                          std::span<const std::optional<FunctionCode>> expected) {
    keyCount = std::min({keyCount, kMaxKeyboardKeys, keyTable.size() / 3});
    std::array<bool, kMaxKeyboardKeys> held{};
    for (uint8_t k : maps.keys)
        if (k < keyCount) held[k] = true;
    const auto take = [&](size_t j, size_t k) {
        maps.keys[j] = static_cast<uint8_t>(k);
        maps.leds[j] = k < ledTable.size() ? ledTable[k] : PositionMaps::kNone;
        held[k] = true;
    };
    for (size_t j = 0; j < kKeyboardPositions; ++j) {
        if (maps.keys[j] != PositionMaps::kNone) continue;
        if (const size_t k = previous.keys[j]; k < keyCount && !held[k]) {
            take(j, k);
            continue;
        }
        if (j >= expected.size() || !expected[j]) continue;
        for (size_t k = 0; k < keyCount; ++k) {
            if (!held[k] && std::ranges::equal(keyTable.subspan(k * 3, 3), *expected[j])) {
                take(j, k);
                break;
            }
        }
    }
}

} // namespace talonyx
