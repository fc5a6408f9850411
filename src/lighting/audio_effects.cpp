// The keyboard's sound-driven effect 29: seven routines that draw the band values of the spectrum
// analysis as bars, rings or ripples. Bars are made of "bar" LEDs (full level) and fade through the
// audio decay; an LED that has faded below 10 shows the background colour.
#include <algorithm>
#include <numeric>

#include "lighting/audio_spectrum.h"
#include "lighting/keyboard_led_layout.h"
#include "lighting/lighting_engine.h"

namespace talonyx::lighting {
namespace {

using L = KeyboardLedLayout;
constexpr int kAudioModes = 7;
constexpr size_t kWheel = kWheelSize;
constexpr uint8_t kBeatColumn = 10; // the beat ripple starts at the key in column 10, row 2
constexpr uint8_t kBeatRow = 2;
constexpr int kBeatThreshold = 70;
constexpr size_t kRings = 12;

using Bands = std::array<int32_t, kBandCount>;

// Wheel position c + step, wrapped.
size_t Next(size_t c, size_t step) {
    return (c + step) % kWheel;
}

uint8_t Led(size_t c, size_t r) {
    return KeyboardLayout().matrix[c][r];
}

// Six group values from consecutive bands; each is the sum of its bands divided by 3 whatever the
// group's size, so the wider treble groups weigh more.
std::array<int64_t, 6> Groups(const Bands& bands, const std::array<size_t, 6>& sizes) {
    std::array<int64_t, 6> groups{};
    size_t band = 0;
    for (size_t g = 0; g < sizes.size(); ++g) {
        int64_t sum = 0;
        for (size_t k = 0; k < sizes[g]; ++k)
            sum += bands[band++];
        groups[g] = sum / 3;
    }
    return groups;
}

// The LEDs of the first twelve radial rings, main block only.
const std::array<std::vector<uint8_t>, kRings>& Rings() {
    static const auto rings = [] {
        std::array<std::vector<uint8_t>, kRings> out;
        const auto& layout = KeyboardLayout();
        for (const uint8_t led : layout.waveOrder)
            if (led < L::kNone && layout.ringOf[led] < kRings) out[layout.ringOf[led]].push_back(led);
        return out;
    }();
    return rings;
}

} // namespace

void LightingEngine::FeedAudioSpectrum(std::span<const int32_t> values) {
    Bands in{};
    for (size_t i = 0; i < in.size() && i < values.size(); ++i)
        in[i] = std::max(values[i], 0); // a band is an amount of change; below zero means nothing
    bool beatMode = false;
    {
        std::lock_guard lock(pendingLock_);
        beatMode = family_ == Family::Keyboard && publishedState_.effect == 29 && publishedAudio_.mode == 2;
    }
    bool seed = false;
    {
        std::lock_guard lock(bandLock_);
        if (!beatMode) {
            bands_ = in;
            return;
        }
        bands_.fill(0);
        int64_t sum = 0;
        for (const int32_t b : in)
            sum += ClampedHeight(b);
        const int64_t a = sum / kBandCount;
        beatAccumulator_ += static_cast<int>(25 - a * 25 / kHeightScale);
        if (beatAccumulator_ > kBeatThreshold) {
            beatAccumulator_ = 0;
            seed = true;
        }
    }
    if (seed) {
        std::lock_guard lock(pendingLock_);
        beatPending_ = true;
    }
}

void LightingEngine::SeedBeat() {
    const auto bit = static_cast<uint8_t>(1u << kBeatRow);
    for (auto& mask : masks_)
        mask[kBeatColumn] |= bit;
}

LightingEngine::Bands LightingEngine::TakeBands() {
    std::lock_guard lock(bandLock_);
    Bands out = bands_;
    bands_.fill(0);
    return out;
}

Rgb LightingEngine::AudioLit(size_t wheelIndex) const {
    return audio_.sevenColour ? Wheel(wheelIndex) : Rgb{audio_.foreRed, audio_.foreGreen, audio_.foreBlue};
}

void LightingEngine::AudioBar(size_t led, Rgb lit) {
    if (led >= levels_.size()) return;
    levels_[led] = 255;
    Put(led, lit, static_cast<uint8_t>(BrightnessLevel(state_.brightness) * 255 / 256));
}

void LightingEngine::AudioOffBar(size_t led, Rgb lit) {
    if (led >= levels_.size()) return;
    const unsigned s = BrightnessLevel(state_.brightness);
    if (levels_[led] < 10)
        Put(led, {audio_.backRed, audio_.backGreen, audio_.backBlue}, static_cast<uint8_t>(s));
    else
        Put(led, lit, static_cast<uint8_t>(s * levels_[led] >> 8));
}

// Decays `led` unless the LED next to it on the side the bar grows from is still lit at least
// `threshold`: a bar falls back from its tip.
void LightingEngine::AudioDecayBehind(uint8_t led, uint8_t neighbour, bool edge, uint8_t threshold) {
    if (edge || neighbour == L::kNone || neighbour >= levels_.size() || levels_[neighbour] < threshold)
        levels_[led] = Decay(levels_[led], 29);
}

void LightingEngine::AudioStep() {
    const int mode = audio_.mode;
    if (mode >= kAudioModes) return;
    Bands bands{};
    if (mode != 2) bands = TakeBands();
    if (mode != 2 && mode != 3) wheel_ = CyclicStep(state_.variant != 0, kWheel, wheel_, 1);
    switch (mode) {
    case 0:
        return AudioColumns(bands);
    case 1:
        return AudioSplitRows(bands);
    case 2:
        return AudioBeatRipple();
    case 3:
        return AudioRings(bands);
    case 4:
        return AudioMeltingColumns(bands);
    case 5:
        return AudioRows(bands, false);
    default:
        return AudioRows(bands, true);
    }
}

// 0: one bar per column, rising from the bottom row.
void LightingEngine::AudioColumns(const Bands& bands) {
    if (++subCounter_ >= 31) {
        subCounter_ = 0;
        phase_ = CyclicStep(false, kBandCount, phase_, 1);
    }
    size_t c = wheel_;
    for (size_t col = 0; col < L::kColumns; ++col) {
        const int64_t n = (Height(bands[col]) + 100) * 6 / kHeightScale;
        c = Next(c, 10);
        for (size_t r = 0; r < L::kRows; ++r) {
            const uint8_t e = Led(col, r);
            if (e == L::kNone) continue;
            AudioDecayBehind(e, r == 0 ? L::kNone : Led(col, r - 1), r == 0, 10);
            if (static_cast<int64_t>(r) < n)
                AudioOffBar(e, AudioLit(c));
            else
                AudioBar(e, AudioLit(c));
        }
    }
}

// 1: every row is split at column 8/9; the left bar grows leftwards, the right bar rightwards.
void LightingEngine::AudioSplitRows(const Bands& bands) {
    phase_ = CyclicStep(false, kBandCount, phase_, 1);
    size_t o = phase_;
    for (size_t r = 0; r < L::kRows; ++r) {
        o = (o + 3) % kBandCount;
        const int64_t nL = (ClampedHeight(bands[o]) + 100) * 12 / kHeightScale;
        const int64_t nR = (ClampedHeight(bands[2 * r + 1]) + 100) * 12 / kHeightScale;
        size_t c = wheel_;
        for (size_t col = 0; col < L::kColumns; ++col) {
            c = Next(c, 7);
            const uint8_t e = Led(col, r);
            if (e == L::kNone) continue;
            const auto at = static_cast<int64_t>(col);
            bool offBar = false;
            if (col <= 8) {
                AudioDecayBehind(e, col == 0 ? L::kNone : Led(col - 1, r), col == 0, 10);
                offBar = at < nL;
            } else {
                AudioDecayBehind(e, col >= 21 ? L::kNone : Led(col + 1, r), col >= 21, 10);
                offBar = at - 9 > 12 - nR;
            }
            if (offBar)
                AudioOffBar(e, AudioLit(c));
            else
                AudioBar(e, AudioLit(c));
        }
    }
}

// 2: the beat trigger seeds waves at the centre; they run outwards like the reactive waves.
void LightingEngine::AudioBeatRipple() {
    LightMaskedKeys(true, false);
    ShiftMasks();
    const unsigned s = BrightnessLevel(state_.brightness);
    const Rgb back{audio_.backRed, audio_.backGreen, audio_.backBlue};
    for (size_t i = 0; i < L::kNone && i < levels_.size(); ++i) {
        levels_[i] = Decay(levels_[i], 29);
        colours_[i] = CyclicStep(false, kWheel, colours_[i], 9);
        if (levels_[i] > 9)
            Put(i, AudioLit(colours_[i]), static_cast<uint8_t>(s * levels_[i] >> 8));
        else
            Put(i, back, static_cast<uint8_t>(s));
    }
}

// 3: loud sound lights more rings from the centre outwards, in wheel colours that turn faster.
void LightingEngine::AudioRings(const Bands& bands) {
    int64_t sum = 0;
    for (const int32_t b : bands)
        sum += ClampedHeight(b);
    const auto k = static_cast<uint8_t>(std::clamp<int64_t>(sum / kBandCount * 20 / kHeightScale, 0, 20));
    wheel_ = CyclicStep(state_.variant != 0, kWheel, wheel_, k);
    const unsigned s = BrightnessLevel(state_.brightness);
    size_t c = wheel_;
    for (size_t p = 0; p < kRings; ++p) {
        c = Next(c, 9);
        for (const uint8_t led : Rings()[p]) {
            if (p < size_t{20} - k) {
                levels_[led] = 255;
                colours_[led] = static_cast<uint8_t>(c);
            } else {
                levels_[led] = Decay(levels_[led], 0);
            }
            Put(led, Wheel(colours_[led]), static_cast<uint8_t>(s * levels_[led] >> 8));
        }
    }
}

// 4: a bar is drawn from its height down to the bottom and melts from its top; the column gets a new
// bar only once its bottom LED has faded.
void LightingEngine::AudioMeltingColumns(const Bands& bands) {
    if (++subCounter_ >= 11) subCounter_ = 0;
    size_t o = phase_;
    for (size_t col = 0; col < L::kColumns; ++col) {
        o = (o + 1) % kBandCount;
        const int64_t n = (Height(bands[o]) + 100) * 6 / kHeightScale;
        const uint8_t bottom = Led(col, L::kRows - 1);
        if (bottom == L::kNone) continue;
        for (size_t r = 0; r < L::kRows; ++r) {
            const uint8_t e = Led(col, r);
            if (e == L::kNone) continue;
            if (columnDots_[col] && levels_[bottom] < 10) columnDots_[col] = 0;
            AudioDecayBehind(e, r == 0 ? L::kNone : Led(col, r - 1), r == 0, 5);
            AudioOffBar(e, AudioLit(colours_[e]));
            if (static_cast<int64_t>(r) >= n && !columnDots_[col]) {
                levels_[e] = 255;
                columnDots_[col] = 1;
            }
        }
    }
}

// 5: six rows of bars from the left, bass at the bottom. 6: bars from alternating sides, bass at the
// top; in seven colours every LED lit takes the next colour.
void LightingEngine::AudioRows(const Bands& bands, bool alternating) {
    static constexpr std::array<size_t, 6> kRowGroups{2, 3, 3, 4, 5, 7};
    static constexpr std::array<size_t, 6> kAlternatingGroups{2, 2, 3, 4, 5, 5};
    const auto groups = Groups(bands, alternating ? kAlternatingGroups : kRowGroups);
    phase_ = alternating ? CyclicStep(false, kBandCount, phase_, 1) : CyclicStep(false, 8, phase_, 1);
    for (size_t r = 0; r < L::kRows; ++r) {
        size_t c = wheel_;
        if (!alternating) {
            const int64_t n = 23 - (ClampedHeight(groups[L::kRows - 1 - r]) + 100) * 23 / kHeightScale;
            for (size_t col = 0; col < L::kColumns; ++col) {
                c = Next(c, 3);
                const uint8_t e = Led(col, r);
                if (e == L::kNone) continue;
                AudioDecayBehind(e, col >= 21 ? L::kNone : Led(col + 1, r), col >= 21, 10);
                if (static_cast<int64_t>(col) > n)
                    AudioOffBar(e, AudioLit(c));
                else
                    AudioBar(e, AudioLit(c));
            }
            continue;
        }
        const int64_t n = ClampedHeight(groups[r]) * 23 / kHeightScale;
        // The colour index moves on only when a lit colour is actually used.
        auto lit = [&] {
            const Rgb colour = AudioLit(c);
            if (audio_.sevenColour) c = Next(c, 2);
            return colour;
        };
        for (size_t col = 0; col < L::kColumns; ++col) {
            const uint8_t e = Led(col, r);
            if (e == L::kNone) continue;
            const auto at = static_cast<int64_t>(col);
            bool offBar = false;
            if (r % 2 == 1) {
                AudioDecayBehind(e, col >= 21 ? L::kNone : Led(col + 1, r), col >= 21, 10);
                offBar = at > 23 - n;
            } else {
                AudioDecayBehind(e, col <= 1 ? L::kNone : Led(col - 1, r), col <= 1, 10);
                offBar = at < n;
            }
            if (!offBar)
                AudioBar(e, lit());
            else if (levels_[e] < 10)
                AudioOffBar(e, {});
            else
                AudioOffBar(e, lit());
        }
    }
}

} // namespace talonyx::lighting
