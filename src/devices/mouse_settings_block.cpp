/*
 * Converts between the mouse's settings memory and the program's values. EncodeMouseSettingsBlock
 * lays a MouseSettings into the 66 bytes written for a profile, and DecodeMouseSettingsBlock takes
 * the lighting and the active stage back from the 71 bytes read. MouseSettingsBlockAddress places
 * each profile's block. Effect indices and device codes are mapped through the model's effect list
 * in both directions. DecodeMouseNotification sorts notification codes into clicks, profile
 * changes and stage changes.
 */
#include "devices/mouse_settings_block.h"

#include <algorithm>

namespace talonyx {
namespace {

// Speed travels inverted as 4 - speed, so speed 1 goes out as 3, and a byte of 3 reads back as 1.
constexpr uint8_t kMaxSpeed = 4;

void PutU16(std::span<uint8_t> bytes, size_t at, int value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A screen size that does not fit the field is sent as 0, which the mouse reads as unknown, never as
// the low bits of another size.
int FieldValue(int value) {
    return value < 0 || value > 0xFFFF ? 0 : value;
}

} // namespace

uint8_t MouseEffectCodeFor(uint8_t effectIndex, std::span<const uint8_t> effectCodes) {
    // An index of 10 or more, or one the list does not reach, goes out as index 0's code; an empty
    // list sends 0.
    size_t index = effectIndex >= kMouseEffectsWithCode ? 0 : effectIndex;
    if (index >= effectCodes.size()) index = 0;
    return effectCodes.empty() ? 0 : effectCodes[index];
}

uint8_t MouseEffectIndexFor(uint8_t code, std::span<const uint8_t> effectCodes) {
    const auto found = std::ranges::find(effectCodes, code);
    // Decoding has no such fallback: a code missing from the list comes back as the raw byte, so
    // 0x2A with no match becomes effect index 0x2A.
    return found == effectCodes.end() ? code : static_cast<uint8_t>(found - effectCodes.begin());
}

std::array<uint8_t, kMouseBlockWriteSize> EncodeMouseSettingsBlock(const MouseSettings& s, uint8_t firstByte,
                                                                   uint8_t flag,
                                                                   std::span<const uint8_t> effectCodes) {
    using namespace mouse_byte;
    std::array<uint8_t, kMouseBlockWriteSize> block{};
    block[kFirst] = firstByte;
    block[kEffect] = MouseEffectCodeFor(s.light.effect, effectCodes);
    block[kBrightness] = s.light.brightness;
    // Speeds above 4 are clamped before the subtraction, so the byte never wraps: speed 9 goes out
    // as 0.
    block[kInvertedSpeed] = static_cast<uint8_t>(kMaxSpeed - std::min(s.light.speed, kMaxSpeed));
    block[kVariant] = s.light.variant;
    block[kColourful] = s.light.colourful;
    block[kRed] = s.light.red;
    block[kRed + 1] = s.light.green;
    block[kRed + 2] = s.light.blue;
    // The mouse has five report rates and five stages; anything else is not one of them.
    block[kReportRate] = static_cast<uint8_t>(s.reportRate >= 0 && s.reportRate <= 4 ? s.reportRate : 0);
    block[kActiveStage] = static_cast<uint8_t>(s.activeStage >= 0 && s.activeStage < 5 ? s.activeStage : 0);
    // Each stage takes 9 bytes from byte 14, so stage 4 fills bytes 50-58, just before the flag at
    // 59. Stages the vector lacks stay zero.
    for (size_t i = 0; i < kMouseStages && i < s.stages.size(); ++i)
        std::ranges::copy(EncodeDpiStage(s.stages[i]), block.begin() + static_cast<long>(kStages + 9 * i));
    block[kFlag] = flag;
    PutU16(block, kScreenWidth, FieldValue(s.screenWidth));
    PutU16(block, kScreenHeight, FieldValue(s.screenHeight));
    // Without a selected correction, bytes 64 and 65 stay 0.
    if (s.correction) {
        block[kCorrectionMinSquare] = s.correction->minimumSquare;
        block[kCorrectionThreshold] = s.correction->pixelThreshold;
    }
    return block;
}

std::optional<uint16_t> MouseSettingsBlockAddress(int profile) {
    // Profile 2 sits at 256. Profile 511 (65408 + 71 = 65479) is the last that fits, and 512 is
    // refused.
    const long address = static_cast<long>(profile) * kMouseBlockStride;
    if (profile < 0 || address + static_cast<long>(kMouseBlockReadSize) > 0x10000) return std::nullopt;
    return static_cast<uint16_t>(address);
}

MouseSettingsReading DecodeMouseSettingsBlock(const MouseSettingsBlock& block, const LightInfo& current,
                                              std::span<const uint8_t> effectCodes) {
    using namespace mouse_byte;
    LightInfo light = current;
    light.effect = MouseEffectIndexFor(block[kEffect], effectCodes);
    light.brightness = block[kBrightness];
    // An inverted speed the mouse cannot have reads as the slowest.
    light.speed =
        static_cast<uint8_t>(block[kInvertedSpeed] > kMaxSpeed ? 0 : kMaxSpeed - block[kInvertedSpeed]);
    light.colourful = block[kColourful];
    light.red = block[kRed];
    light.green = block[kRed + 1];
    light.blue = block[kRed + 2];
    const uint8_t stage = block[kActiveStage];
    // A stage byte of 7 reads as stage 0.
    return {light, static_cast<uint8_t>(stage < kMouseStages ? stage : 0)};
}

std::optional<CorrectionEntry> SelectedCorrection(std::span<const CorrectionEntry> entries) {
    const auto found =
        std::ranges::find_if(entries, [](const CorrectionEntry& e) { return e.selected != 0; });
    // Entries are searched in order, so when the second and third are both selected, the second is
    // returned.
    return found == entries.end() ? std::nullopt : std::optional(*found);
}

MouseNotification DecodeMouseNotification(uint16_t code, bool fromCable) {
    using Kind = MouseNotification::Kind;
    // From the receiver, 0x0403 is not a click: it falls to the switch, where high byte 0x04 is
    // ignored.
    if (code == 0x0403 && fromCable) return {Kind::Click};
    // For 0x1123 the high byte 0x11 gives StageChanged with profile 3 (the low nibble) and stage 2
    // (the next nibble up). For 0x1002 the result is ProfileChanged to profile 2.
    const auto low = static_cast<uint8_t>(code & 0x0F);
    switch (code >> 8) {
    case 0x10:
        return {Kind::ProfileChanged, low};
    case 0x11:
        return {Kind::StageChanged, low, static_cast<uint8_t>((code >> 4) & 0x0F)};
    default:
        return {};
    }
}

} // namespace talonyx
