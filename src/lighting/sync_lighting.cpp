/*
 * Keeps one frame entry that every taking-part LED shares, and recomputes it in Step for the
 * current effect. Start stores the effect and parameters, resets all counters and runs one Step,
 * so Entry is valid at once. Advance counts pad ticks and runs Step when a blink period of them
 * has passed. It also moves nowUs_, the microsecond clock that only the Blink case reads to decide
 * when to toggle.
 */
#include "lighting/sync_lighting.h"

namespace talonyx::lighting {

void SyncLighting::Start(CommonEffect effect, const LightInfo& parameters) {
    effect_ = effect;
    p_ = parameters;
    counted_ = 0;
    counter_ = 0;
    wheel_ = 0;
    blinkOn_ = false;
    // Blink measures its first toggle from this moment. nowUs_ is not reset, so it keeps running
    // across Starts.
    blinkStampUs_ = nowUs_;
    Step();
}

bool SyncLighting::Advance(uint32_t ticks) {
    const auto period = kBlinkPeriod[static_cast<size_t>(ClampSpeed(p_.speed))];
    const auto tick = static_cast<uint64_t>(TickLength(Family::PadOrHeadset).count());
    bool stepped = false;
    for (uint32_t t = 0; t < ticks; ++t) {
        nowUs_ += tick;
        // counted_ counts ticks since the last step. With a period of 5 and counted_ at 0,
        // Advance(12) reaches the period at ticks 5 and 10 but calls Step only once, and it leaves
        // counted_ at 2.
        if (++counted_ < period) continue;
        counted_ = 0;
        if (!stepped) Step(); // a long gap runs one step, not all it missed
        stepped = true;
    }
    return stepped;
}

uint32_t SyncLighting::TicksToNextStep() const {
    const uint32_t period = kBlinkPeriod[static_cast<size_t>(ClampSpeed(p_.speed))];
    // Never returns 0, so a caller waiting this many ticks always makes progress.
    return counted_ >= period ? 1 : period - counted_;
}

void SyncLighting::Step() {
    const uint8_t scale = BrightnessLevel(p_.brightness);
    const Rgb fixed{p_.red, p_.green, p_.blue};
    switch (effect_) {
    case CommonEffect::Breathing:
        counter_ = CyclicStep(p_.variant != 0, kBreathingSize, counter_, 1);
        // The colour moves on only while counter_ is below 2, near the start of the breathing
        // table. The wheel moves by 16 and falls back to 0, not to the remainder, once it would
        // reach kWheelSize.
        if (p_.colourful && counter_ < 2)
            wheel_ = wheel_ + 16u >= kWheelSize ? 0 : static_cast<uint8_t>(wheel_ + 16);
        // The brightness level is scaled by the breathing curve's value over 256.
        entry_ = Pack(p_.colourful ? Wheel(wheel_) : fixed,
                      static_cast<uint8_t>(scale * BreathingCurve()[counter_] / 256));
        break;
    case CommonEffect::Static:
        entry_ = Pack(fixed, scale);
        break;
    case CommonEffect::Blink: {
        // The toggle goes by elapsed time rather than by steps: period ticks times kBlinkUnitMs,
        // in microseconds, must have passed since the last toggle.
        const uint64_t period =
            uint64_t{kBlinkPeriod[static_cast<size_t>(ClampSpeed(p_.speed))]} * kBlinkUnitMs * 1000;
        if (nowUs_ - blinkStampUs_ >= period) {
            blinkStampUs_ = nowUs_;
            blinkOn_ = !blinkOn_;
            wheel_ = wheel_ + 14u >= kWheelSize ? 0 : static_cast<uint8_t>(wheel_ + 14);
        }
        // The off phase is entry 0, with no colour.
        entry_ = blinkOn_ ? Pack(p_.colourful ? Wheel(wheel_) : fixed, scale) : 0;
        break;
    }
    case CommonEffect::Spectrum:
        wheel_ = CyclicStep(false, kWheelSize, wheel_, 1);
        entry_ = Pack(Wheel(wheel_), scale);
        break;
    case CommonEffect::Off:
        entry_ = 0;
        break;
    }
}

} // namespace talonyx::lighting
