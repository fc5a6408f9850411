#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace talonyx::lighting {

// What the audio capture companion measures, as the main program reads it.
inline constexpr size_t kSampleCount = 500; // data of kind 1
inline constexpr size_t kLevelCount = 6;    // data of kind 2: red, green, blue, then three levels
inline constexpr size_t kBandCount = 25;
inline constexpr int64_t kHeightScale = 600;
inline constexpr int64_t kFullBand = 2000; // a band this large draws a full bar

// The height a band value leaves free above its bar: 600 for silence, 0 for a band of 2000, below
// zero for louder bands.
constexpr int64_t Height(int64_t band) {
    return kHeightScale - band * kHeightScale / kFullBand;
}
// The same with heights below zero taken as 500, for the routines that draw short bars then.
constexpr int64_t ClampedHeight(int64_t band) {
    const int64_t h = Height(band);
    return h < 0 ? 500 : h;
}

// The analysis of the companion's data of kind 1 into 25 band values: each band is the change of
// four sample values since the last message, smoothed over messages. Every third analysis gives
// the keyboard its bands. The data come from another process and are not trusted: any length, any
// values.
class AudioSpectrum {
public:
    using Bands = std::array<int32_t, kBandCount>;

    // One message of kind 1 (little-endian signed 32-bit values). Bytes beyond 500 values are
    // ignored, values missing keep what the last message gave, a trailing partial value is ignored.
    // Returns the bands when the keyboard is due to get them.
    std::optional<Bands> Analyse(std::span<const uint8_t> data);
    const Bands& CurrentBands() const { return bands_; }

private:
    std::array<int32_t, kSampleCount> samples_{};
    std::array<int32_t, kSampleCount> previous_{};
    Bands bands_{};
    int counter_ = 0;
};

// The level buffer of data of kind 2: up to six values; those not sent keep their last value.
// Empty data change nothing and return false.
bool ReadLevels(std::span<const uint8_t> data, std::array<int32_t, kLevelCount>& levels);

} // namespace talonyx::lighting
