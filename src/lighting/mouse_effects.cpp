// The mouse's own effects: its LEDs light in seven groups, front to back along both sides.
#include <algorithm>

#include "lighting/lighting_engine.h"

namespace talonyx::lighting {
namespace {

constexpr uint8_t kFadeRising = 1;
constexpr uint8_t kFadeFalling = 2;
constexpr int kFadeStep = 15;
// The group wave lights the next group every this many steps.
constexpr uint8_t kGroupWaveSpacing = 8;

struct LedGroup {
    std::array<uint8_t, 3> leds;
    uint8_t count;
};
constexpr std::array<LedGroup, 7> kMouseGroups{{
    {{0, 13}, 2},
    {{1, 12}, 2},
    {{2, 11}, 2},
    {{3, 10}, 2},
    {{4, 9}, 2},
    {{5, 8}, 2},
    {{6, 14, 7}, 3},
}};

} // namespace

void LightingEngine::MouseStep() {
    switch (state_.effect) {
    case 0:
        return MouseWave();
    case 1:
        return Spectrum();
    case 2:
        return Breathing(false);
    case 3:
        Fill({state_.red, state_.green, state_.blue}, 255);
        return ScaleByBrightness(0, frame_.size());
    case 4:
        return Blink(false, state_.speed);
    case 5:
        return MouseGroupWave();
    case 6:
        return ReactiveFade();
    case 7:
        return Breathing(true);
    case 8:
        return Blink(true, state_.speed);
    default:
        // 9 is off; the others show only the LEDs' own effects.
        return Off();
    }
}

void LightingEngine::PutGroup(size_t group, Rgb colour, uint8_t level) {
    const LedGroup& g = kMouseGroups[group];
    for (size_t k = 0; k < g.count; ++k)
        Put(g.leds[k], colour, level);
}

// With the colourful flag group i shows wheel entry (phase + 1 + 7i), the phase one entry per step;
// otherwise the effect colour at curve[(phase + 1 + 7i) mod 96].
void LightingEngine::MouseWave() {
    const bool back = state_.variant != 0;
    Off();
    if (state_.colourful) {
        phase_ = CyclicStep(back, kWheelSize, phase_, 1);
        for (size_t i = 0; i < kMouseGroups.size(); ++i)
            PutGroup(i, Wheel(phase_ + 1 + 7 * i), 255);
    } else {
        phase_ = CyclicStep(back, kShortBreathingSize, phase_, 1);
        const Rgb colour{state_.red, state_.green, state_.blue};
        for (size_t i = 0; i < kMouseGroups.size(); ++i)
            PutGroup(i, colour, ShortBreathingCurve()[(phase_ + 1 + 7 * i) % kShortBreathingSize]);
    }
    ScaleByBrightness(0, frame_.size());
}

// A light runs from group to group and fades behind. Each group takes its colour when it lights: the
// effect colour, or the wheel 12 entries further on per group; with the variant byte a group keeps the
// colour it took the first time.
void LightingEngine::MouseGroupWave() {
    phase_ = static_cast<uint8_t>((phase_ + 1) % kWheelSize);
    for (size_t i = 0; i < kMouseGroups.size(); ++i)
        levels_[i] = Decay(levels_[i], 0);
    if (++counter_ >= kGroupWaveSpacing * kMouseGroups.size()) counter_ = 0;
    if (counter_ % kGroupWaveSpacing == 0) {
        const size_t group = counter_ / kGroupWaveSpacing;
        levels_[group] = 255;
        if (!state_.variant || !groupColoured_[group]) {
            colours_[group] = static_cast<uint8_t>((phase_ + 12 * group) % kWheelSize);
            groupColoured_[group] = true;
        }
    }
    Off();
    const Rgb fixed{state_.red, state_.green, state_.blue};
    for (size_t i = 0; i < kMouseGroups.size(); ++i)
        PutGroup(i, state_.colourful ? Wheel(colours_[i]) : fixed, levels_[i]);
    ScaleByBrightness(0, frame_.size());
}

// Each LED rises by 15 a step to full level and falls back to dark; a click starts them all at full.
void LightingEngine::ReactiveFade() {
    const Rgb fixed{state_.red, state_.green, state_.blue};
    for (size_t i = 0; i < frame_.size(); ++i) {
        int level = levels_[i];
        if (fadeState_[i] == kFadeRising) {
            level = std::min(level + kFadeStep, 255);
            if (level == 255) fadeState_[i] = kFadeFalling;
        } else {
            level = std::max(level - kFadeStep, 0);
        }
        levels_[i] = static_cast<uint8_t>(level);
        Put(i, state_.colourful ? Wheel(colours_[i]) : fixed, levels_[i]);
    }
    ScaleByBrightness(0, frame_.size());
}

void LightingEngine::MouseClick() {
    if (state_.effect != 6) return;
    for (size_t i = 0; i < frame_.size(); ++i) {
        levels_[i] = 255;
        fadeState_[i] = kFadeRising;
        colours_[i] = static_cast<uint8_t>(Random() % kWheelSize);
    }
}

} // namespace talonyx::lighting
