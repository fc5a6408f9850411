#pragma once
#include <array>
#include <cstdint>
#include <filesystem>

#include <json/value.h>

namespace talonyx {

// The colour picker's file ("color_option_info.config" in the user folder, a default copy in
// DefaultData): the twenty preset colours with the last one chosen, and twenty slots of colours the
// user collected. Colours are 0xAARRGGBB, stored as eight upper-case hexadecimal digits.
struct PickerSlot {
    uint32_t colour = 0xFFFFFFFF;
    bool filled = false; // "UserData" "1"
    bool operator==(const PickerSlot&) const = default;
};

struct ColourPickerFile {
    static constexpr int kSlots = 20;
    static constexpr const char* kFileName = "color_option_info.config";

    std::array<uint32_t, kSlots> presets{};
    int presetIndex = 4;
    std::array<PickerSlot, kSlots> collected{};
    int collectedIndex = -1;
    bool present = false; // the user's file could be read (or was recreated from the default copy)

    // The user's file; when it is missing or unreadable, the default copy, which is then written in its
    // place. Values that are not what they should be keep their defaults.
    static ColourPickerFile Load(const std::filesystem::path& userFile,
                                 const std::filesystem::path& defaultFile);
    // Rewrite the file's presets (and preset index), or its collected slots (and collected index);
    // other members of the file stay. False when the file could not be written.
    bool SavePresets(const std::filesystem::path& userFile) const;
    bool SaveCollected(const std::filesystem::path& userFile) const;
};

} // namespace talonyx
