/*
 * Turns one block of sound into per-band loudness. Each block is cut or zero-padded to kBlock,
 * cleared of non-finite values, Hann-windowed and put through an in-place FFT. The strongest bin
 * in each band's precomputed bin range is then mapped from dB to 0..kMaxValue. The constructor
 * fills the window and the bin ranges that Analyse reads. Analyse leaves the band values and the
 * signed sample message for Samples, Bands and Levels to read until the next block. The style and
 * gain setters only change how Levels colours them.
 */
#include "band_analyser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talonyx::audio {
namespace {

// The bands span 40 Hz to 16 kHz, a ratio of 400, so each of the 25 bands is 400^(1/25), about
// 1.27 times, wider than the one below it.
constexpr double kLowestHz = 40.0;
constexpr double kHighestHz = 16000.0;

// In-place radix-2 FFT; n is a power of two.
void Fft(std::vector<std::complex<float>>& a) {
    const size_t n = a.size();
    // Reorders the input into bit-reversed index order: j carries the bit-reversed count of i, and
    // swapping only when i < j exchanges each pair once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        // The negative angle gives the forward transform; each butterfly stage advances its
        // twiddle by repeated multiplication with this step.
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        const std::complex<float> step(static_cast<float>(std::cos(angle)),
                                       static_cast<float>(std::sin(angle)));
        for (size_t i = 0; i < n; i += len) {
            std::complex<float> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

} // namespace

BandAnalyser::BandAnalyser(double sampleRate) : sampleRate_(sampleRate), spectrum_(kBlock) {
    for (size_t i = 0; i < kBlock; ++i)
        window_[i] =
            static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / kBlock));
    // Bands spaced evenly on a logarithmic scale; a band narrower than one bin takes the nearest bin.
    const double binHz = sampleRate_ / kBlock;
    // Bin 0 (DC) is kept out by the clamp below, and bins above N/2 - 1 mirror the lower half. At
    // 44100 Hz a bin is about 43.07 Hz, so band 0 (40 to 50.8 Hz) rounds to bins 1..1 and band 24
    // (12589 to 16000 Hz) to bins 292..371.
    const size_t lastBin = kBlock / 2 - 1;
    for (size_t j = 0; j < kBands; ++j) {
        const double from = kLowestHz * std::pow(kHighestHz / kLowestHz, static_cast<double>(j) / kBands);
        const double to = kLowestHz * std::pow(kHighestHz / kLowestHz, static_cast<double>(j + 1) / kBands);
        auto first = static_cast<size_t>(std::lround(from / binHz));
        auto last = static_cast<size_t>(std::lround(to / binHz));
        first = std::clamp<size_t>(first, 1, lastBin);
        last = std::clamp(last, first, lastBin);
        bins_[j] = {first, last};
    }
}

void BandAnalyser::Analyse(std::span<const float> block) {
    for (size_t i = 0; i < kBlock; ++i) {
        // Samples missing from a short block, and NaN or infinite ones, count as silence.
        const float s = i < block.size() && std::isfinite(block[i]) ? block[i] : 0.0f;
        spectrum_[i] = {s * window_[i], 0.0f};
    }
    Fft(spectrum_);
    // A sine of amplitude A under the Hann window peaks at A·N/4.
    const double toAmplitude = 4.0 / kBlock;
    for (size_t j = 0; j < kBands; ++j) {
        float peak = 0;
        for (size_t b = bins_[j].first; b <= bins_[j].second; ++b)
            peak = std::max(peak, std::abs(spectrum_[b]));
        // The 1e-9 floor keeps log10 finite on silence; that is -180 dB, which clamps to 0. A tone
        // at -20 dB gives a share of (-20 + 60) / 60 = 2/3, so 600.
        const double db = 20 * std::log10(std::max(peak * toAmplitude, 1e-9));
        const double share = std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
        bands_[j] = static_cast<int32_t>(share * kMaxValue);
    }
    // Band j fills slots 5j..5j+3, with a sign that alternates on every call. Slot 5j+4 and slots
    // 125..499 stay zero.
    flip_ = !flip_;
    samples_.fill(0);
    for (size_t j = 0; j < kBands; ++j)
        for (size_t k = 0; k < 4; ++k)
            samples_[5 * j + k] = flip_ ? -bands_[j] : bands_[j];
}

std::array<int32_t, 6> BandAnalyser::Levels() const {
    auto mean = [&](size_t from, size_t to) {
        int64_t sum = 0;
        for (size_t j = from; j < to; ++j)
            sum += bands_[j];
        // The mean over [from, to) is rescaled to 0..1000, so bands all at 900 give 1000.
        return static_cast<int32_t>(sum * 1000 / (static_cast<int64_t>(to - from) * kMaxValue));
    };
    const std::array<int32_t, 3> loudness{mean(0, 8), mean(8, 17), mean(17, kBands)};
    std::array<int32_t, 6> out{};
    for (size_t c = 0; c < 3; ++c) {
        // The style colour sets the hue; the loudness of the whole sound how bright it is.
        const int64_t level = std::max({loudness[0], loudness[1], loudness[2]});
        // Multiplying before each division keeps precision in int64. Example: style 9, gain 255,
        // loudest range 500 gives 9*255/9 = 255, then *255/255 = 255, then *500/1000 = 127.
        out[c] = static_cast<int32_t>(int64_t{style_[c]} * 255 / 9 * gain_[c] / 255 * level / 1000);
        out[3 + c] = loudness[c];
    }
    return out;
}

void BandAnalyser::SetStyleColour(int red, int green, int blue) {
    style_ = {std::clamp(red, 0, 9), std::clamp(green, 0, 9), std::clamp(blue, 0, 9)};
}

void BandAnalyser::SetGain(size_t channel, int gain) {
    // A channel beyond 2 is ignored.
    if (channel < gain_.size()) gain_[channel] = std::clamp(gain, 0, 255);
}

void BandAnalyser::Reset() {
    // Style colour and gains survive a reset.
    bands_.fill(0);
    samples_.fill(0);
    flip_ = false;
}

} // namespace talonyx::audio
