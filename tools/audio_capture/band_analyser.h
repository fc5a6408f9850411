#pragma once
#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace talonyx::audio {

// Turns blocks of mono sound into the two messages the program reads.
//
// The program keeps, per band, the change of four sample values since the last message, smoothed
// over messages. So each band's loudness m (0..kMaxValue) is sent at the band's four places with a
// sign that flips from one message to the next: the program sees a change of 2m, and a band that
// stays at m settles at 8m/3. Loudness runs linearly in dB from kFloorDb (0) to full scale
// (kMaxValue), so a full-scale tone overshoots the 2000 that draws a full bar and a tone at -20 dB
// settles at 1600, two thirds of one.
class BandAnalyser {
public:
    static constexpr size_t kBlock = 1024; // samples per message
    static constexpr size_t kBands = 25;
    static constexpr size_t kValues = 500;
    static constexpr int32_t kMaxValue = 900;
    static constexpr double kFloorDb = -60.0; // quieter than this counts as silence

    explicit BandAnalyser(double sampleRate);

    // One block of kBlock samples (-1..1).
    void Analyse(std::span<const float> block);
    // Kind 1: the 500 values of the last block.
    const std::array<int32_t, kValues>& Samples() const { return samples_; }
    // Kind 2: red, green, blue (0..255) from the style colour, the gains and the loudness of bass,
    // middle and treble, then those three loudnesses (0..1000).
    std::array<int32_t, 6> Levels() const;
    // The band loudness 0..kMaxValue of the last block.
    const std::array<int32_t, kBands>& Bands() const { return bands_; }

    void SetStyleColour(int red, int green, int blue); // 0..9 each
    void SetGain(size_t channel, int gain);            // 0..255, channel 0 red, 1 green, 2 blue
    void Reset();

private:
    double sampleRate_;
    std::array<float, kBlock> window_{};
    std::vector<std::complex<float>> spectrum_;
    std::array<std::pair<size_t, size_t>, kBands> bins_{}; // first and last FFT bin of each band
    std::array<int32_t, kBands> bands_{};
    std::array<int32_t, kValues> samples_{};
    bool flip_ = false;
    std::array<int, 3> style_{9, 9, 9};
    std::array<int, 3> gain_{255, 255, 255};
};

} // namespace talonyx::audio
