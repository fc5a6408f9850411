#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace talonyx {

// How the mouse turns a sensitivity stage's slider steps into counts per inch, from its information
// block: step s shows s × step + base. The sensor 0x3325 has a second, steeper slope: above step 48
// every step adds 200 counts per inch.
struct SensitivityScale {
    static constexpr uint16_t kTwoSlopeSensor = 0x3325;
    static constexpr int kKneeStep = 48;
    static constexpr int kUpperSlope = 200;

    uint16_t sensor = 0;
    uint8_t step = 0;   // counts per inch per slider step
    uint16_t steps = 0; // the slider maximum
    uint16_t base = 0;  // counts per inch at step 0

    // A block with no steps or a step of 0 gives no usable scale.
    bool Usable() const { return step != 0 && steps != 0; }
    bool TwoSlope() const { return sensor == kTwoSlopeSensor; }
    // Steps outside 0..steps are clamped.
    int CountsPerInch(int s) const;
    // The step a typed value stands for: the highest step whose shown value does not exceed it, so
    // every shown value typed back gives its own step. A value below the base gives step 0, one above
    // the top the top step. 0 for an unusable scale.
    int StepsFor(int countsPerInch) const;
    // The edit's text: empty or without leading digits counts as 0.
    int StepsForText(std::string_view text) const;
    // The top of the edit's range: the counts per inch of the top step.
    int MaximumCountsPerInch() const { return CountsPerInch(steps); }
    bool operator==(const SensitivityScale&) const = default;
};

// Bytes 9-15 of the information block: sensor (u16), step (u8), steps (u16), base (u16).
SensitivityScale SensitivityScaleFrom(std::span<const uint8_t, 34> information);

} // namespace talonyx
