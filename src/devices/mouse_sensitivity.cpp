#include "devices/mouse_sensitivity.h"

#include <algorithm>
#include <charconv>

namespace talonyx {
namespace {

uint16_t U16(std::span<const uint8_t, 34> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

} // namespace

int SensitivityScale::CountsPerInch(int s) const {
    s = std::clamp(s, 0, int{steps});
    if (TwoSlope() && s > kKneeStep) return kKneeStep * step + (s - kKneeStep) * kUpperSlope + base;
    return s * step + base;
}

// The exact inverse of CountsPerInch. (Taking 5000 as the knee, as if every sensor stepped by 100 from
// 200, sends 5200 typed on a scale of 100 from 200 to step 48, which shows 5000.)
int SensitivityScale::StepsFor(int v) const {
    if (!Usable() || v <= base) return 0;
    const int above = v - base;
    const int knee = kKneeStep * step;
    const int s = TwoSlope() && above > knee ? kKneeStep + (above - knee) / kUpperSlope : above / step;
    return std::min(s, int{steps});
}

int SensitivityScale::StepsForText(std::string_view text) const {
    int value = 0;
    const auto first = text.find_first_not_of(" \t");
    if (first != std::string_view::npos) {
        text.remove_prefix(first);
        // Overlong digits are more than any scale reaches: the top step.
        if (std::from_chars(text.data(), text.data() + text.size(), value).ec ==
            std::errc::result_out_of_range)
            value = text.front() == '-' ? 0 : CountsPerInch(steps);
    }
    return StepsFor(value);
}

SensitivityScale SensitivityScaleFrom(std::span<const uint8_t, 34> information) {
    return {U16(information, 9), information[11], U16(information, 12), U16(information, 14)};
}

} // namespace talonyx
