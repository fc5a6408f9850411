/*
 * Builds the position-to-key and position-to-LED maps from a keyboard's key table and LED table. A
 * Mapper holds both tables, the maps being filled and a held flag per device key. Take is the only
 * step that fills a position, and it is only called on a free position and an unplaced key.
 * MapPositions first re-places keys learned in earlier reads, then learns keys whose function code
 * points to a single position. It returns the maps together with every key placed, ready to be
 * saved for the next read.
 */
#include "devices/keyboard_maps.h"

#include <algorithm>

namespace talonyx {
namespace {

struct Mapper {
    std::span<const uint8_t> keyTable, ledTable;
    size_t keyCount;
    PositionMapping out{EmptyPositionMaps(), {}};
    std::array<bool, kMaxKeyboardKeys> held{};

    uint8_t LedOf(size_t k) const { return k < ledTable.size() ? ledTable[k] : PositionMaps::kNone; }
    bool Carries(size_t k, const FunctionCode& code) const {
        // Entry k is bytes 3k to 3k+2 of the key table; MapPositions checks that the table holds
        // keyCount entries before any call.
        return std::ranges::equal(keyTable.subspan(k * 3, 3), code);
    }
    bool Free(size_t position, size_t k) const {
        return out.maps.keys[position] == PositionMaps::kNone && !held[k];
    }
    void Take(size_t position, size_t k) {
        out.maps.keys[position] = static_cast<uint8_t>(k);
        out.maps.leds[position] = LedOf(k);
        held[k] = true;
        out.known.keys.push_back({static_cast<uint8_t>(position), static_cast<uint8_t>(k), LedOf(k)});
    }

    // The key a known key is now: its own index while its LED agrees, else the only key with its LED.
    std::optional<size_t> Find(const KnownKey& known) const {
        // Example: a known key 4 with LED 12 stays key 4 while the LED table still gives 12 at
        // index 4. Otherwise it becomes the single key whose LED is 12, and nothing when two keys
        // share that LED.
        if (known.key < keyCount && LedOf(known.key) == known.led) return known.key;
        std::optional<size_t> found;
        for (size_t k = 0; k < keyCount; ++k) {
            if (LedOf(k) != known.led) continue;
            if (found) return std::nullopt;
            found = k;
        }
        return found;
    }

    // The only key not yet placed that carries `code`.
    std::optional<size_t> OnlyFreeCarrier(const FunctionCode& code) const {
        std::optional<size_t> found;
        for (size_t k = 0; k < keyCount; ++k) {
            if (held[k] || !Carries(k, code)) continue;
            if (found) return std::nullopt;
            found = k;
        }
        return found;
    }
};

// A code that is the default of two positions could not tell which of them a key stands for.
bool DefaultOfOnePosition(const FunctionCode& code) {
    return std::ranges::count(KeyboardPositionDefaults(), code) == 1;
}

} // namespace

PositionMaps EmptyPositionMaps() {
    PositionMaps maps;
    maps.keys.fill(PositionMaps::kNone);
    maps.leds.fill(PositionMaps::kNone);
    return maps;
}

std::optional<PositionMapping> MapPositions(std::span<const uint8_t> keyTable,
                                            std::span<const uint8_t> ledTable, size_t keyCount,
                                            const KnownKeys& known) {
    if (keyCount > kMaxKeyboardKeys || keyTable.size() < keyCount * 3) return std::nullopt;
    Mapper m{keyTable, ledTable, keyCount};
    m.out.known.keyCount = keyCount;
    // Another key count is another layout: what was learned on it says nothing about this one.
    if (known.keyCount == keyCount) {
        for (const KnownKey& key : known.keys) {
            if (key.position >= kKeyboardPositions) continue;
            if (const auto k = m.Find(key); k && m.Free(key.position, *k)) m.Take(key.position, *k);
        }
    }
    const auto& defaults = KeyboardPositionDefaults();
    for (size_t j = 0; j < kKeyboardPositions; ++j) {
        // Skips positions already filled from known keys and positions whose default code is
        // shared.
        if (m.out.maps.keys[j] != PositionMaps::kNone || !DefaultOfOnePosition(defaults[j])) continue;
        // OnlyFreeCarrier gives nothing when two unplaced keys carry the code, so a remapped key
        // never takes a position by guess.
        if (const auto k = m.OnlyFreeCarrier(defaults[j])) m.Take(j, *k);
    }
    // Take appends in placing order, known keys first and learned ones after; sorting gives the
    // position order KnownKeys keeps.
    std::ranges::sort(m.out.known.keys, {}, &KnownKey::position);
    return m.out;
}

} // namespace talonyx
