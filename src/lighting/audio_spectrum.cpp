#include "lighting/audio_spectrum.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace talonyx::lighting {
namespace {

template <size_t N> size_t ReadValues(std::span<const uint8_t> data, std::array<int32_t, N>& out) {
    const size_t count = std::min(N, data.size() / 4);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = uint32_t{data[4 * i]} | uint32_t{data[4 * i + 1]} << 8 |
                           uint32_t{data[4 * i + 2]} << 16 | uint32_t{data[4 * i + 3]} << 24;
        out[i] = static_cast<int32_t>(v);
    }
    return count;
}

} // namespace

std::optional<AudioSpectrum::Bands> AudioSpectrum::Analyse(std::span<const uint8_t> data) {
    if (ReadValues(data, samples_) == 0) return std::nullopt;
    // Differences of two 32-bit values need 33 bits, four of them and the kept band 35: the sums run
    // in 64 bits and a band saturates rather than wrapping to a small value.
    std::array<uint64_t, kSampleCount> d{};
    for (size_t i = 0; i < kSampleCount; ++i)
        d[i] = static_cast<uint64_t>(std::llabs(int64_t{samples_[i]} - previous_[i]));
    previous_ = samples_;
    for (size_t j = 0; j < kBandCount; ++j) {
        const uint64_t sum =
            static_cast<uint64_t>(bands_[j]) + d[5 * j] + d[5 * j + 1] + d[5 * j + 2] + d[5 * j + 3];
        bands_[j] = static_cast<int32_t>(std::min<uint64_t>(sum / 4, std::numeric_limits<int32_t>::max()));
    }
    if (++counter_ <= 2) return std::nullopt;
    counter_ = 0;
    return bands_;
}

bool ReadLevels(std::span<const uint8_t> data, std::array<int32_t, kLevelCount>& levels) {
    return ReadValues(data, levels) > 0;
}

} // namespace talonyx::lighting
