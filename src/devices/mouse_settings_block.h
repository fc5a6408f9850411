#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "profiles/profile_records.h"

namespace talonyx {

// The mouse keeps one settings block per onboard profile p at p × 128 of its settings memory. The
// program writes bytes 0-65 and reads 71; byte 0 of block 0 is the active profile number.
inline constexpr size_t kMouseBlockWriteSize = 66;
inline constexpr size_t kMouseBlockReadSize = 71;
inline constexpr uint16_t kMouseBlockStride = 128;
inline constexpr size_t kMouseStages = 5;
using MouseSettingsBlock = std::array<uint8_t, kMouseBlockReadSize>;

namespace mouse_byte {
inline constexpr size_t kFirst = 0;
inline constexpr size_t kEffect = 1;
inline constexpr size_t kBrightness = 2;
inline constexpr size_t kInvertedSpeed = 3;
inline constexpr size_t kVariant = 4;
inline constexpr size_t kColourful = 5;
inline constexpr size_t kRed = 6;
inline constexpr size_t kReportRate = 11;
inline constexpr size_t kActiveStage = 12;
inline constexpr size_t kStages = 14; // 5 × 9 bytes
inline constexpr size_t kFlag = 59;
inline constexpr size_t kScreenWidth = 60;
inline constexpr size_t kScreenHeight = 62;
inline constexpr size_t kCorrectionMinSquare = 64;
inline constexpr size_t kCorrectionThreshold = 65;
} // namespace mouse_byte

// Effect indices from here on have no code of their own on the mouse: they go out as index 0's code.
inline constexpr uint8_t kMouseEffectsWithCode = 10;

// What a block is written from.
struct MouseSettings {
    LightInfo light;
    std::vector<DpiStage> stages; // missing stages leave zero bytes
    int activeStage = 0;
    int reportRate = 0;
    std::optional<CorrectionEntry> correction; // the selected angle correction, if any
    int screenWidth = 0;
    int screenHeight = 0;
};

// `effectCodes` is the model's effect list: the device code of each effect index.
uint8_t MouseEffectCodeFor(uint8_t effectIndex, std::span<const uint8_t> effectCodes);
// The index of `code` in the list, or the raw code when the list has none.
uint8_t MouseEffectIndexFor(uint8_t code, std::span<const uint8_t> effectCodes);

std::array<uint8_t, kMouseBlockWriteSize> EncodeMouseSettingsBlock(const MouseSettings& settings,
                                                                   uint8_t firstByte, uint8_t flag,
                                                                   std::span<const uint8_t> effectCodes);

// The address of block `profile`; nothing when its 71 bytes would pass the 16-bit address range.
std::optional<uint16_t> MouseSettingsBlockAddress(int profile);

struct MouseSettingsReading {
    LightInfo light;     // starting from the current state: the variant and the rest stay
    uint8_t activeStage; // byte 12; 0 for a stage the mouse cannot have
    bool operator==(const MouseSettingsReading&) const = default;
};
MouseSettingsReading DecodeMouseSettingsBlock(const MouseSettingsBlock& block, const LightInfo& current,
                                              std::span<const uint8_t> effectCodes);

// The first correction entry that is selected.
std::optional<CorrectionEntry> SelectedCorrection(std::span<const CorrectionEntry> entries);

// What a code the mouse sends on its notification interfaces asks for (0x0401 is the re-read request
// every device sends; 0x0403 the click of the reactive effect, which only the cable reports).
struct MouseNotification {
    enum class Kind { Ignored, Click, ProfileChanged, StageChanged };
    Kind kind = Kind::Ignored;
    uint8_t profile = 0;
    uint8_t stage = 0;
    bool operator==(const MouseNotification&) const = default;
};
MouseNotification DecodeMouseNotification(uint16_t code, bool fromCable);

} // namespace talonyx
