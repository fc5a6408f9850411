#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace talonyx::lighting {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// One frame entry as the device objects keep it: red | green << 8 | blue << 16 | level << 24.
constexpr uint32_t Pack(Rgb c, uint8_t level) {
    return uint32_t{c.red} | uint32_t{c.green} << 8 | uint32_t{c.blue} << 16 | uint32_t{level} << 24;
}
constexpr uint8_t LevelOf(uint32_t packed) {
    return static_cast<uint8_t>(packed >> 24);
}

inline constexpr size_t kWheelSize = 192;
inline constexpr size_t kBreathingSize = 128;
inline constexpr size_t kShortBreathingSize = 96;
inline constexpr size_t kPulseSize = 192;
inline constexpr int kMaxBrightness = 4;
inline constexpr int kMaxSpeed = 4;
inline constexpr int kEffectCount = 30; // keyboard effects 1..30

// Hue circle red → yellow → green → cyan → blue → magenta → red, 32 entries per segment.
const std::array<Rgb, kWheelSize>& ColourWheel();
const std::array<uint8_t, kBreathingSize>& BreathingCurve();
const std::array<uint8_t, kShortBreathingSize>& ShortBreathingCurve();
const std::array<uint8_t, kPulseSize>& PulseCurve();
inline constexpr std::array<Rgb, 4> kFourColours{{{0, 255, 180}, {0, 255, 0}, {255, 255, 255}, {255, 0, 0}}};
// Level for brightness 0..4.
inline constexpr std::array<uint8_t, 5> kBrightnessScale{0, 80, 135, 195, 255};
// Blink half-period for speed 0..4 in units of 200 ms; also the step interval (in ticks) of the pad,
// headset and synchronised lighting.
inline constexpr std::array<uint8_t, 5> kBlinkPeriod{28, 23, 18, 13, 7};
inline constexpr int kBlinkUnitMs = 200;

Rgb Wheel(size_t index);
uint8_t BrightnessLevel(int brightness);
// Ticks between two steps of keyboard effect `effect` (1..30) at `speed`; outside 1..30 the row of effect 1.
uint8_t KeyboardPacing(int effect, int speed);
int ClampSpeed(int speed);

// The cyclic step of a counter in 0..n-1 by s: forward wraps to 0 at n; backward (variant set)
// wraps to n - s below 0.
uint8_t CyclicStep(bool backward, uint8_t n, uint8_t counter, uint8_t s);
// One decay step of a per-key level; `kind` is usually the running effect (0 and 29 have their own
// thresholds).
uint8_t Decay(uint8_t level, int kind);
// component × level / 256, as the devices scale a colour.
constexpr uint8_t Scaled(uint8_t component, uint8_t level) {
    return static_cast<uint8_t>(unsigned{component} * level >> 8);
}

} // namespace talonyx::lighting
