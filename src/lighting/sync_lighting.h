#pragma once
#include <cstdint>

#include "lighting/lighting_engine.h"

namespace talonyx::lighting {

// The colour of synchronised lighting: one colour and level for every LED of every device that takes
// part, computed from the common effect and parameters. Ticks are those of the pad (TickLength);
// a step falls due every blink period[speed] ticks.
class SyncLighting {
public:
    void Start(CommonEffect effect, const LightInfo& parameters);
    CommonEffect Effect() const { return effect_; }
    // Runs `ticks` ticks; true when a step ran (the colour may have changed).
    bool Advance(uint32_t ticks);
    uint32_t TicksToNextStep() const;
    bool Animated() const { return effect_ != CommonEffect::Static && effect_ != CommonEffect::Off; }
    // The frame entry every LED takes.
    uint32_t Entry() const { return entry_; }

private:
    void Step();

    CommonEffect effect_ = CommonEffect::Off;
    LightInfo p_{};
    uint32_t counted_ = 0;
    uint64_t nowUs_ = 0;
    uint64_t blinkStampUs_ = 0;
    uint8_t counter_ = 0;
    uint8_t wheel_ = 0;
    bool blinkOn_ = false;
    uint32_t entry_ = 0;
};

} // namespace talonyx::lighting
