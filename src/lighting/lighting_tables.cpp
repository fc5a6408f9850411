/*
 * Computes the colour wheel and the three level curves that the effects index into, plus small
 * helpers that clamp brightness and speed, choose keyboard pacing, step cyclic counters and decay
 * key levels. Each table is built once, on the first call of its accessor, and returned by
 * reference. The helpers depend only on their arguments.
 */
#include "lighting/lighting_tables.h"

#include <algorithm>
#include <cmath>

namespace talonyx::lighting {
namespace {

constexpr std::array<uint8_t, 32> kRamp{1,   3,   5,   7,   10,  14,  18,  22,  26,  32,  38,
                                        44,  50,  57,  65,  73,  81,  89,  99,  109, 119, 129,
                                        140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
// The falling half of a segment: the ramp backwards, scaled so that it starts at 248 and ends at 0.
constexpr uint8_t Falling(size_t i) {
    // In integer arithmetic i = 0 gives 255 × 248 / 255 = 248, and i = 31 gives 1 × 248 / 255 = 0.
    return static_cast<uint8_t>(kRamp[31 - i] * 248 / 255);
}

std::array<Rgb, kWheelSize> BuildWheel() {
    std::array<Rgb, kWheelSize> wheel{};
    // Each pass fills the same position in all six segments, so in each segment one component
    // moves while another holds 255: entry 0 is {255, 1, 0} and entry 32 is {248, 255, 0}.
    for (size_t i = 0; i < 32; ++i) {
        const uint8_t up = kRamp[i];
        const uint8_t down = Falling(i);
        wheel[i] = {255, up, 0};
        wheel[32 + i] = {down, 255, 0};
        wheel[64 + i] = {0, 255, up};
        wheel[96 + i] = {0, down, 255};
        wheel[128 + i] = {up, 0, 255};
        wheel[160 + i] = {255, 0, down};
    }
    return wheel;
}

// Rises 0, 1, 2, ... 10 linearly, then ever faster to 248 and 255; falls back the same way.
std::array<uint8_t, kBreathingSize> BuildBreathing() {
    std::array<uint8_t, kBreathingSize> curve{};
    constexpr size_t half = kBreathingSize / 2;
    for (size_t i = 0; i < half; ++i) {
        uint8_t v = 0;
        // Only the rising half is computed and then mirrored, so entries 63 and 64 both hold 255,
        // while i = 62 gives 10 + 238 = 248.
        if (i <= 10)
            v = static_cast<uint8_t>(i);
        else if (i == half - 1)
            v = 255;
        else
            v = static_cast<uint8_t>(
                std::lround(10 + 238 * std::pow(static_cast<double>(i - 10) / 52.0, 1.8)));
        curve[i] = v;
        curve[kBreathingSize - 1 - i] = v;
    }
    return curve;
}

std::array<uint8_t, kShortBreathingSize> BuildShortBreathing() {
    std::array<uint8_t, kShortBreathingSize> curve{};
    constexpr size_t half = kShortBreathingSize / 2;
    for (size_t i = 0; i < half; ++i) {
        // This curve starts at 22 rather than 0, so it never goes dark; i = 47 gives 255.
        const auto v =
            static_cast<uint8_t>(std::lround(22 + 233 * std::pow(static_cast<double>(i) / 47.0, 1.8)));
        curve[i] = v;
        curve[kShortBreathingSize - 1 - i] = v;
    }
    return curve;
}

// A fast flash over 25 entries, a decay to 0 at entry 88, then darkness.
std::array<uint8_t, kPulseSize> BuildPulse() {
    std::array<uint8_t, kPulseSize> curve{};
    constexpr std::array<uint8_t, 10> start{0, 4, 8, 14, 22, 33, 45, 61, 77, 84};
    std::ranges::copy(start, curve.begin());
    for (size_t i = 10; i < 24; ++i)
        curve[i] = static_cast<uint8_t>(100 + (234 - 100) * (i - 10) / 13);
    curve[24] = 255;
    for (size_t i = 25; i <= 88; ++i)
        curve[i] = static_cast<uint8_t>(std::lround(248 * std::pow(static_cast<double>(88 - i) / 63.0, 2.0)));
    return curve;
}

} // namespace

const std::array<Rgb, kWheelSize>& ColourWheel() {
    // As a function-local static, it is built on the first call with thread-safe initialisation
    // and then shared.
    static const auto wheel = BuildWheel();
    return wheel;
}

const std::array<uint8_t, kBreathingSize>& BreathingCurve() {
    static const auto curve = BuildBreathing();
    return curve;
}

const std::array<uint8_t, kShortBreathingSize>& ShortBreathingCurve() {
    static const auto curve = BuildShortBreathing();
    return curve;
}

const std::array<uint8_t, kPulseSize>& PulseCurve() {
    static const auto curve = BuildPulse();
    return curve;
}

Rgb Wheel(size_t index) {
    return ColourWheel()[index % kWheelSize];
}

uint8_t BrightnessLevel(int brightness) {
    return kBrightnessScale[static_cast<size_t>(std::clamp(brightness, 0, kMaxBrightness))];
}

int ClampSpeed(int speed) {
    return std::clamp(speed, 0, kMaxSpeed);
}

uint8_t KeyboardPacing(int effect, int speed) {
    const auto s = static_cast<size_t>(ClampSpeed(speed));
    if (effect == 16) return 3;
    // Every other effect gets 5 − speed, so speed 0 waits 5 ticks and speed 4 waits 1.
    if (effect == 30) return s == 0 ? 1 : 0;
    if (effect == 29) return 2; // the sound-driven routines draw every other tick at any speed
    return static_cast<uint8_t>(5 - s);
}

uint8_t CyclicStep(bool backward, uint8_t n, uint8_t counter, uint8_t s) {
    if (!backward) {
        // The sum is taken in unsigned so it cannot wrap. Reaching n restarts at 0 without
        // carrying the excess, so n = 96, counter 94, s = 4 gives 0.
        const unsigned next = unsigned{counter} + s;
        return next >= n ? 0 : static_cast<uint8_t>(next);
    }
    // Going below zero wraps the uint8 to a large value, which the comparison catches: n = 96,
    // counter 0, s = 1 gives 255, so the result is 95.
    const auto next = static_cast<uint8_t>(counter - s);
    return next < n ? next : static_cast<uint8_t>(n - s);
}

uint8_t Decay(uint8_t level, int kind) {
    struct Threshold {
        uint8_t from;
        uint8_t step;
    };
    // The tables run from the highest threshold down, and the first one reached gives the step, so
    // a common decay takes 200 to 160 and 50 to 35.
    static constexpr std::array<Threshold, 5> kCommon{{{128, 40}, {64, 30}, {32, 15}, {17, 8}, {0, 1}}};
    static constexpr std::array<Threshold, 9> kAudio{
        {{144, 45}, {128, 40}, {112, 35}, {96, 30}, {80, 25}, {64, 20}, {32, 10}, {17, 5}, {0, 1}}};
    static constexpr std::array<Threshold, 5> kOther{{{128, 40}, {64, 30}, {32, 10}, {17, 8}, {0, 1}}};
    if (level == 0) return 0;
    auto apply = [level](const auto& table) {
        for (const Threshold& t : table)
            if (level >= t.from) return static_cast<uint8_t>(level > t.step ? level - t.step : 0);
        return uint8_t{0};
    };
    if (kind == 0) return apply(kCommon);
    if (kind == 29) return apply(kAudio);
    return apply(kOther);
}

} // namespace talonyx::lighting
