/*
 * Converts lighting settings to and from the 21-byte lighting block kept by the mouse pad and the
 * headset, and builds the headset's LED reports for one frame. Encoding starts from the block read
 * last, so the kept bytes go back unchanged. Decoding starts from the current lighting, so an
 * unknown effect code leaves the effect as it was.
 */
#include "devices/lighting_block.h"

#include <algorithm>

namespace talonyx {
namespace {

constexpr size_t kEffectByte = 1;
constexpr size_t kBrightnessByte = 2;
constexpr size_t kSpeedByte = 3;
constexpr size_t kColourfulByte = 5;
constexpr size_t kRedByte = 6;
constexpr uint8_t kMaxSpeed = 4;

} // namespace

LightingBlock EncodeLightingBlock(const LightingBlock& last, const LightInfo& light,
                                  std::span<const uint8_t> codes) {
    LightingBlock block = last;
    const size_t index = light.effect < kFirstUnsentEffect ? light.effect : 0;
    // Index 9 and above sends index 0's code. An index past the end of the code list goes out as
    // the index itself.
    block[kEffectByte] = index < codes.size() ? codes[index] : static_cast<uint8_t>(index);
    block[kBrightnessByte] = light.brightness;
    block[kSpeedByte] = static_cast<uint8_t>(kMaxSpeed - std::min(light.speed, kMaxSpeed));
    block[kColourfulByte] = light.colourful;
    block[kRedByte] = light.red;
    block[kRedByte + 1] = light.green;
    block[kRedByte + 2] = light.blue;
    return block;
}

LightInfo DecodeLightingBlock(const LightingBlock& block, LightInfo current, std::span<const uint8_t> codes) {
    // When codes repeat, the first index carrying the code is taken.
    if (const auto it = std::ranges::find(codes, block[kEffectByte]); it != codes.end())
        current.effect = static_cast<uint8_t>(it - codes.begin());
    // Brightness is clamped to 4 on reading, though encoding writes it unclamped.
    current.brightness = std::min<uint8_t>(block[kBrightnessByte], 4);
    // An inverted speed above 4 reads as 0; 1 reads as 3.
    current.speed = static_cast<uint8_t>(kMaxSpeed - std::min(block[kSpeedByte], kMaxSpeed));
    // Any nonzero flag reads as 1.
    current.colourful = block[kColourfulByte] ? 1 : 0;
    current.red = block[kRedByte];
    current.green = block[kRedByte + 1];
    current.blue = block[kRedByte + 2];
    return current;
}

// Order: (0x22, 0xAA), (0x22, 0xAD), (0x44, 0xAA), (0x44, 0xAD), then the same with 0xAB/0xAE (green)
// and 0xAC/0xAF (blue). Registers 0xAA-0xAC carry LEDs 0-6, 0xAD-0xAF LEDs 7-12.
std::vector<std::array<uint8_t, kHeadsetReportSize>> HeadsetLightingReports(std::span<const uint8_t> rgb) {
    constexpr std::array<uint8_t, 2> targets{0x22, 0x44};
    std::vector<std::array<uint8_t, kHeadsetReportSize>> reports;
    // Twelve reports: three colour components times two targets times two halves, each carrying
    // one component of 7 or 6 LEDs.
    for (uint8_t component = 0; component < 3; ++component)
        for (const uint8_t target : targets)
            for (const bool high : {false, true}) {
                std::array<uint8_t, kHeadsetReportSize> r{};
                r[0] = 0xFF;
                r[1] = target;
                r[2] = static_cast<uint8_t>((high ? 0xAD : 0xAA) + component);
                const size_t first = high ? 7 : 0;
                const size_t count = high ? 6 : 7;
                for (size_t k = 0; k < count; ++k) {
                    // Example: green of LED 8 sits in the high report at k = 1, at 3 × 8 + 1 = 25.
                    // Positions past the end of rgb read 0, so a short frame leaves the remaining
                    // LEDs dark.
                    const size_t at = 3 * (first + k) + component;
                    r[4 + k] = at < rgb.size() ? std::min(rgb[at], kHeadsetValueCap) : 0;
                }
                reports.push_back(r);
            }
    return reports;
}

} // namespace talonyx
