// The keyboard's effects 1..30 over its LED layout. Levels are relative; most steps scale them by the
// brightness at the end, so brightness 0 is dark whatever the effect.
#include <algorithm>

#include "lighting/keyboard_led_layout.h"
#include "lighting/lighting_engine.h"

namespace talonyx::lighting {
namespace {

using L = KeyboardLedLayout;

// Visits the matrix column by column from column 0, and within a column by increasing row, passing
// each LED with its column and row. Cells holding kNone are skipped, so f only sees the layout's
// LED numbers, which Build keeps below kNone.
template <class F> void ForEachMatrixLed(F&& f) {
    const auto& layout = KeyboardLayout();
    for (size_t c = 0; c < L::kColumns; ++c)
        for (size_t r = 0; r < L::kRows; ++r)
            if (const uint8_t led = layout.matrix[c][r]; led != L::kNone) f(led, c, r);
}

} // namespace

// Seeds the per-key state of the new effect. Restart calls it after clearing levels_, colours_ and
// masks_, and draws the first step right after. For 13, 15 and 22, levels_ holds a pulse phase
// rather than a brightness; 16 seeds the spreading masks.
void LightingEngine::KeyboardStart() {
    const int e = state_.effect;
    switch (e) {
    case 13: // random phases for the starlight
        for (auto& level : levels_)
            level = static_cast<uint8_t>(Random() % kPulseSize);
        break;
    case 15:
    case 22: // phases staggered by column
        ForEachMatrixLed([&](uint8_t led, size_t c, size_t) {
            // Column c starts c*8 entries into the pulse curve (column 3 at 24), so each column
            // twinkles together and neighbouring columns are offset.
            if (led < levels_.size()) levels_[led] = static_cast<uint8_t>(c * 8 % kPulseSize);
        });
        break;
    case 16:
        // Two seeds: bit 0x01 (row 0) in column 1 and 0x20 (row 5) in column 15. Spreading reseeds
        // with this same pair once the keyboard is full.
        masks_[0][1] = 0x01;
        masks_[0][15] = 0x40 >> 1; // the effect's bit 0x40 is the top row of our six-row matrix
        break;
    default:
        break;
    }
    // Every other effect starts each per-key colour 33 wheel entries after the previous one (index
    // 0 at 33, index 1 at 66), reduced modulo the wheel size. Effects 13, 15, 16 and 22 keep the
    // zeroed colours Restart left.
    if (e != 13 && e != 15 && e != 16 && e != 22)
        for (size_t i = 0; i < colours_.size(); ++i)
            colours_[i] = static_cast<uint8_t>(33 * (i + 1) % kWheelSize);
    // Effect 24 replaces that spread, so every key starts at wheel entry 0 and only
    // KeyColourCycle's differing paces pull the keys apart.
    if (e == 24) std::ranges::fill(colours_, 0);
}

// Draws one step of the current effect into frame_; Step applies the per-LED records afterwards.
void LightingEngine::KeyboardStep() {
    const int e = state_.effect;
    // The sequence and the sound-driven routines keep what they do not draw.
    if (e != 19 && e != 29) std::ranges::fill(frame_, 0);
    switch (e) {
    case 1:
        return Wave(7, false);
    case 2:
        return Wave(2, true);
    case 3:
        return Snake();
    case 4:
        return Spectrum();
    case 5:
        return KeyboardBreathing();
    case 6:
        return KeyboardStatic();
    case 7:
    case 25:
        return Reactive();
    case 8:
    case 9:
        return ReactiveWave(e == 9);
    case 10:
        return Rain();
    case 11:
        return RowColours();
    case 12:
        return RowWave();
    case 13:
        return Starlight();
    case 14:
        return BouncingColumn();
    case 15:
        return Twinkle(2, false);
    case 16:
        return Spreading();
    case 17: {
        // Variants 1, 2 and 3 pick wheel entries 25, 70 and 95; any other variant, 0 included,
        // picks 174.
        const size_t index = state_.variant == 1   ? 25
                             : state_.variant == 2 ? 70
                             : state_.variant == 3 ? 95
                                                   : 174;
        Fill(Wheel(index), 255);
        return ScaleByBrightness(0, frame_.size());
    }
    case 18:
        return Radial();
    case 20:
        return CustomColours();
    case 21:
        return RippleLine();
    case 22:
        return Twinkle(1, true);
    case 23:
        return Blink(false, state_.speed);
    case 24:
        return KeyColourCycle();
    case 26:
        return Breathing(true);
    case 27:
        return Blink(true, state_.speed);
    case 28:
        return Off();
    case 29:
        return AudioStep();
    case 30: {
        // Red is the lowest byte, green the next and blue the third, as FeedAudioLevels packs
        // them. Remembering the shown value lets TakePending step again only when a different
        // colour is stored.
        const uint32_t packed = externalColour_.load(std::memory_order_relaxed);
        shownExternal_ = packed;
        Fill({static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
              static_cast<uint8_t>(packed >> 16)},
             255);
        return ScaleByBrightness(0, frame_.size());
    }
    default:
        return SequenceStep(); // 19 and indexes outside the list
    }
}

// Each matrix column takes the colour `spacing` wheel steps after its left neighbour; without the
// colourful flag a curve travels over the columns instead.
void LightingEngine::Wave(int spacing, bool pulse) {
    // A nonzero variant runs the motion backwards through CyclicStep.
    const bool back = state_.variant != 0;
    if (state_.colourful) {
        wheel_ = CyclicStep(back, kWheelSize, wheel_, 1);
    } else {
        phase_ = pulse ? CyclicStep(back, kPulseSize, phase_, 1)
                       : CyclicStep(back, kShortBreathingSize, phase_, 1);
    }
    const Rgb fixed{state_.red, state_.green, state_.blue};
    // In colourful mode column c lags c*spacing wheel entries (spacing 7, column 3: wheel_ + 21).
    // Otherwise it lags 4c curve entries, and one curve length is added before subtracting so the
    // unsigned index stays non-negative while 4c is within that length.
    ForEachMatrixLed([&](uint8_t led, size_t c, size_t) {
        if (state_.colourful)
            Put(led, Wheel(wheel_ + static_cast<size_t>(spacing) * c), 255);
        else if (pulse)
            Put(led, fixed, PulseCurve()[(phase_ + kPulseSize - c * 4) % kPulseSize]);
        else
            Put(led, fixed,
                ShortBreathingCurve()[(phase_ + kShortBreathingSize - c * 4) % kShortBreathingSize]);
    });
    ScaleByBrightness(0, frame_.size());
}

void LightingEngine::Snake() {
    const bool back = state_.variant != 0;
    const auto& order = KeyboardLayout().waveOrder;
    const Rgb fixed{state_.red, state_.green, state_.blue};
    if (state_.colourful)
        wheel_ = CyclicStep(back, kWheelSize, wheel_, 1);
    else
        phase_ = CyclicStep(back, kShortBreathingSize, phase_, 1);
    // The j-th LED of the snake order takes wheel entry wheel_ + 5j, or lags j curve entries, so
    // the pattern slides along the snake rather than across columns. Four curve lengths are added
    // so the index stays non-negative for the first four lengths of the order.
    for (size_t j = 0; j < order.size(); ++j) {
        if (state_.colourful)
            Put(order[j], Wheel(wheel_ + 5 * j), 255);
        else
            Put(order[j], fixed,
                ShortBreathingCurve()[(phase_ + kShortBreathingSize * 4 - j) % kShortBreathingSize]);
    }
    ScaleByBrightness(0, frame_.size());
}

// The level is shared by all keys each step; colourful mode only varies the hue by column, 7 wheel
// entries apart.
void LightingEngine::KeyboardBreathing() {
    counter_ = CyclicStep(state_.variant != 0, kBreathingSize, counter_, 1);
    const uint8_t level = BreathingCurve()[counter_];
    const Rgb fixed{state_.red, state_.green, state_.blue};
    if (!state_.colourful) {
        Fill(fixed, level);
    } else {
        ForEachMatrixLed([&](uint8_t led, size_t c, size_t) { Put(led, Wheel(7 * c), level); });
    }
    ScaleByBrightness(0, frame_.size());
}

// Colourful mode colours each key by its ring distance from the centre key, 12 wheel entries per
// ring. Nothing here moves, which is why Animated reports effect 6 as still.
void LightingEngine::KeyboardStatic() {
    if (!state_.colourful) {
        Fill({state_.red, state_.green, state_.blue}, 255);
    } else {
        const auto& layout = KeyboardLayout();
        ForEachMatrixLed(
            [&](uint8_t led, size_t, size_t) { Put(led, Wheel(12u * layout.ringOf[led]), 255); });
    }
    ScaleByBrightness(0, frame_.size());
}

// 7 and 25: pressed keys light up (TakePending) and fade.
void LightingEngine::Reactive() {
    // Showing before decaying lets a key that TakePending just set to 255 appear at full level on
    // this step. Colours always come from colours_, whatever the colourful flag.
    ShowLevels(true);
    DecayAll(state_.effect);
    ScaleByBrightness(0, frame_.size());
}

// 8 and 9: the pressed keys' bits run outwards through the column masks; 9 also up and down.
void LightingEngine::ReactiveWave(bool vertical) {
    // Decaying first and then lighting the masked keys keeps the wave's front at 255 while its
    // trail fades. Shifting after lighting moves the front one column, and for effect 9 one row,
    // ready for the next step.
    DecayAll(state_.effect);
    LightMaskedKeys(vertical, true);
    ShiftMasks();
    ShowLevels(state_.colourful != 0);
    ScaleByBrightness(0, frame_.size());
}

// Lights every cell whose row bit is set in either horizontal mask of its column, and with
// vertical also in either vertical mask. With setColours, each lit key takes its column's colour,
// 8 wheel entries per column.
void LightingEngine::LightMaskedKeys(bool vertical, bool setColours) {
    const auto& layout = KeyboardLayout();
    for (size_t c = 0; c < L::kColumns; ++c)
        for (size_t r = 0; r < L::kRows; ++r) {
            const auto bit = static_cast<uint8_t>(1u << r);
            const bool lit =
                ((masks_[0][c] | masks_[1][c]) & bit) || (vertical && ((masks_[2][c] | masks_[3][c]) & bit));
            const uint8_t led = layout.matrix[c][r];
            if (lit && led != L::kNone && led < levels_.size()) {
                levels_[led] = 255;
                if (setColours) colours_[led] = static_cast<uint8_t>(c * 8);
            }
        }
}

// The left mask moves left, the right mask right; up and down shift the bits of every column.
void LightingEngine::ShiftMasks() {
    // Shifting into fresh arrays keeps each bit from moving more than one column per step. Copying
    // rightwards in place would carry a bit across the whole row in a single pass.
    std::array<uint8_t, L::kColumns> left{}, right{};
    for (size_t c = 0; c < L::kColumns; ++c) {
        if (c > 0) left[c - 1] = masks_[0][c];
        if (c + 1 < L::kColumns) right[c + 1] = masks_[1][c];
        // Masking to 0x3F drops bits shifted past row 5; the right shift drops row 0 on its own.
        masks_[2][c] = static_cast<uint8_t>(masks_[2][c] << 1 & 0x3F);
        masks_[3][c] = static_cast<uint8_t>(masks_[3][c] >> 1);
    }
    masks_[0] = left;
    masks_[1] = right;
}

void LightingEngine::Rain() {
    const auto& order = KeyboardLayout().waveOrder;
    DecayAll(state_.effect);
    // Six drops per step land at random positions of waveOrder, each at full level with a random
    // colour. A position can be picked twice. Layout numbers stay below the 170 entries that
    // levels_ always has.
    for (int n = 0; n < 6 && !order.empty(); ++n) {
        const uint8_t led = order[Random() % order.size()];
        levels_[led] = 255;
        colours_[led] = static_cast<uint8_t>(Random() % kWheelSize);
    }
    ShowLevels(state_.colourful != 0);
    ScaleByBrightness(0, frame_.size());
}

// 11: every row its own wheel colour, the colours moving down the rows.
void LightingEngine::RowColours() {
    // Always runs forward; row r shows wheel_ + 32r.
    wheel_ = CyclicStep(false, kWheelSize, wheel_, 1);
    ForEachMatrixLed([&](uint8_t led, size_t, size_t r) { Put(led, Wheel(wheel_ + 32 * r), 255); });
    ScaleByBrightness(0, frame_.size());
}

void LightingEngine::RowWave() {
    // Like RowColours, but the variant sets the direction and rows are 24 entries apart.
    wheel_ = CyclicStep(state_.variant != 0, kWheelSize, wheel_, 1);
    ForEachMatrixLed([&](uint8_t led, size_t, size_t r) { Put(led, Wheel(wheel_ + 24 * r), 255); });
    ScaleByBrightness(0, frame_.size());
}

// 13: every key pulses from its own random phase.
void LightingEngine::Starlight() {
    // Here levels_ is each key's pulse phase, seeded at random by KeyboardStart. It advances 3
    // entries a step and wraps at the curve length.
    ForEachMatrixLed([&](uint8_t led, size_t, size_t) {
        if (led >= levels_.size()) return;
        levels_[led] = static_cast<uint8_t>((levels_[led] + 3) % kPulseSize);
        Put(led, EffectColour(colours_[led]), PulseCurve()[levels_[led]]);
    });
    ScaleByBrightness(0, frame_.size());
}

// 14: a lit column runs to one side and back, fading behind.
void LightingEngine::BouncingColumn() {
    const auto& layout = KeyboardLayout();
    DecayAll(state_.effect);
    // With 23 columns span is 44, so counter_ runs 0..43. Columns 0..22 come on the way out and 44
    // - counter_ on the way back: counter_ 23 gives column 21 and 43 gives column 1, so neither
    // end column is drawn twice in a row.
    const int span = 2 * static_cast<int>(L::kColumns) - 2;
    counter_ = static_cast<uint8_t>((counter_ + 1) % span);
    const size_t column = counter_ < L::kColumns ? counter_ : static_cast<size_t>(span - counter_);
    for (size_t r = 0; r < L::kRows; ++r)
        if (const uint8_t led = layout.matrix[column][r]; led != L::kNone && led < levels_.size()) {
            levels_[led] = 255;
            colours_[led] = static_cast<uint8_t>(column * 8);
        }
    ShowLevels(state_.colourful != 0);
    ScaleByBrightness(0, frame_.size());
}

// 15 and 22: every key's pulse advances; at the end of the curve it starts again in a new colour.
void LightingEngine::Twinkle(int advance, bool) {
    ForEachMatrixLed([&](uint8_t led, size_t, size_t) {
        if (led >= levels_.size()) return;
        // The phase lives in levels_. Once it passes the curve's end, the key restarts at phase 0
        // with a new random wheel colour, which shows when the colourful flag is on.
        unsigned next = levels_[led] + static_cast<unsigned>(advance);
        if (next >= kPulseSize) {
            next = 0;
            colours_[led] = static_cast<uint8_t>(Random() % kWheelSize);
        }
        levels_[led] = static_cast<uint8_t>(next);
        Put(led, EffectColour(colours_[led]), PulseCurve()[next]);
    });
    ScaleByBrightness(0, frame_.size());
}

// 16: two seeds spread through the masks; the keys reached light up and fade; a full keyboard starts
// again from the seeds.
void LightingEngine::Spreading() {
    const auto& layout = KeyboardLayout();
    DecayAll(state_.effect);
    auto& mask = masks_[0];
    // The grown mask is built in next, so each column grows from its neighbours' masks of the
    // previous step. Growing in place would let one step's growth sweep across the whole row.
    std::array<uint8_t, L::kColumns> next = mask;
    bool full = true;
    for (size_t c = 0; c < L::kColumns; ++c) {
        // Each column grows one row each way, kept within six rows by 0x3F, and takes in its
        // neighbours' rows. Only bits new this step light their keys at 255, so the front lights
        // up while the area behind it fades.
        uint8_t m = static_cast<uint8_t>(mask[c] | (mask[c] << 1 & 0x3F) | mask[c] >> 1);
        if (c > 0) m |= mask[c - 1];
        if (c + 1 < L::kColumns) m |= mask[c + 1];
        next[c] = m;
        full = full && m == 0x3F;
        for (size_t r = 0; r < L::kRows; ++r) {
            const uint8_t led = layout.matrix[c][r];
            if ((m & ~mask[c] & 1u << r) && led != L::kNone && led < levels_.size()) levels_[led] = 255;
        }
    }
    mask = next;
    // Once every column reads 0x3F, the spread restarts from the two seeds, and the next round
    // uses a colour 32 wheel entries further on.
    if (full) {
        mask.fill(0);
        mask[1] = 0x01;
        mask[15] = 0x20;
        wheel_ = static_cast<uint8_t>((wheel_ + 32) % kWheelSize);
    }
    std::ranges::fill(colours_, wheel_);
    ShowLevels(state_.colourful != 0);
    ScaleByBrightness(0, frame_.size());
}

void LightingEngine::Radial() {
    const auto& layout = KeyboardLayout();
    // Variant 0 passes true to CyclicStep, the opposite of how Wave and RowWave use the variant.
    // Ring r shows wheel_ + 7r.
    wheel_ = CyclicStep(state_.variant == 0, kWheelSize, wheel_, 1);
    ForEachMatrixLed(
        [&](uint8_t led, size_t, size_t) { Put(led, Wheel(wheel_ + 7u * layout.ringOf[led]), 255); });
    ScaleByBrightness(0, frame_.size());
}

void LightingEngine::CustomColours() {
    // Custom colours are RGB in their low 24 bits and the top byte is forced to full level. LEDs
    // past the end of custom_ stay as KeyboardStep cleared them.
    for (size_t i = 0; i < frame_.size() && i < custom_.size(); ++i)
        frame_[i] = (custom_[i] & 0xFFFFFF) | 0xFFu << 24;
    ScaleByBrightness(0, frame_.size());
}

// 21: a short line of full-level keys runs along the ring order; the keys behind it fade.
void LightingEngine::RippleLine() {
    const auto& order = KeyboardLayout().ringOrder;
    if (order.empty()) return;
    DecayAll(state_.effect);
    // The order size is capped at 255 to fit CyclicStep's 8-bit range. The line covers the three
    // keys from counter_ onwards, wrapping at the order's end, so counter_ at the last key also
    // lights the first two.
    const auto n = static_cast<uint8_t>(std::min<size_t>(order.size(), 255));
    counter_ = CyclicStep(state_.variant != 0, n, counter_, 1);
    for (size_t k = 0; k < 3; ++k) {
        const uint8_t led = order[(counter_ + k) % order.size()];
        levels_[led] = 255;
        colours_[led] = static_cast<uint8_t>(counter_ % kWheelSize);
    }
    ShowLevels(state_.colourful != 0);
    ScaleByBrightness(0, frame_.size());
}

// 24: every key runs through the wheel at its own pace.
void LightingEngine::KeyColourCycle() {
    ForEachMatrixLed([&](uint8_t led, size_t, size_t) {
        if (led >= colours_.size()) return;
        // Each key advances 1 + led % 3 entries per step: LEDs 0, 1 and 2 move by 1, 2 and 3. This
        // lets keys drift apart from the common start that KeyboardStart gives effect 24.
        colours_[led] = static_cast<uint8_t>((colours_[led] + 1 + led % 3) % kWheelSize);
        Put(led, Wheel(colours_[led]), 255);
    });
    ScaleByBrightness(0, frame_.size());
}

} // namespace talonyx::lighting
