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

} // namespace talonyx
