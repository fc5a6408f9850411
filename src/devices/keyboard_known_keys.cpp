/*
 * Loads and saves the keys learned on a keyboard as a JSON document holding a key count and a list
 * of position, key and LED entries. Reading checks each entry against the count and drops repeats,
 * then sorts by position so the result keeps the order KnownKeys promises. Writing emits the
 * entries as they are held.
 */
#include "devices/keyboard_known_keys.h"

#include <algorithm>

#include "profiles/json_access.h"
#include "profiles/json_file.h"

namespace talonyx {

KnownKeys ReadKnownKeys(const std::filesystem::path& file) {
    const Json::Value document = ReadJsonFile(file);
    const int32_t count = IntOf(MemberOf(document, "KeyCount"), 0);
    // A missing KeyCount reads as 0. A zero, negative or too large count gives an empty KnownKeys
    // with keyCount 0, which MapPositions treats as nothing known.
    if (count <= 0 || static_cast<size_t>(count) > kMaxKeyboardKeys) return {};
    KnownKeys known{static_cast<size_t>(count), {}};
    const Json::Value& keys = MemberOf(document, "Keys");
    std::array<bool, kKeyboardPositions> position{};
    std::array<bool, kMaxKeyboardKeys> key{};
    for (Json::ArrayIndex i = 0; i < BoundedSize(keys, kKeyboardPositions); ++i) {
        const Json::Value& entry = ElementOf(keys, i);
        const int32_t p = IntOf(MemberOf(entry, "Position"), -1);
        const int32_t k = IntOf(MemberOf(entry, "Key"), -1);
        const int32_t led = IntOf(MemberOf(entry, "Led"), -1);
        // A missing member reads as -1 and fails here. The first entry naming a position or key
        // wins: with two entries for Position 5, only the earlier one is kept, and the same holds
        // for Key.
        if (p < 0 || p >= static_cast<int32_t>(kKeyboardPositions) || k < 0 || k >= count || led < 0 ||
            led > 255 || position[static_cast<size_t>(p)] || key[static_cast<size_t>(k)])
            continue;
        position[static_cast<size_t>(p)] = key[static_cast<size_t>(k)] = true;
        known.keys.push_back({static_cast<uint8_t>(p), static_cast<uint8_t>(k), static_cast<uint8_t>(led)});
    }
    // Sorting restores position order when the file lists entries out of order.
    std::ranges::sort(known.keys, {}, &KnownKey::position);
    return known;
}

bool WriteKnownKeys(const std::filesystem::path& file, const KnownKeys& known) {
    Json::Value document(Json::objectValue);
    document["KeyCount"] = static_cast<int>(known.keyCount);
    Json::Value& keys = document["Keys"] = Json::Value(Json::arrayValue);
    for (const KnownKey& key : known.keys) {
        Json::Value entry(Json::objectValue);
        entry["Position"] = ByteValue(key.position);
        entry["Key"] = ByteValue(key.key);
        entry["Led"] = ByteValue(key.led);
        keys.append(entry);
    }
    bool ok = false;
    WriteJsonFile(file, document, &ok);
    return ok;
}

} // namespace talonyx
