/*
 * Turns a device family's lighting settings into a frame of packed values, one per LED, with the
 * colour in the low 24 bits and the level in the top byte. Other threads hand over state, records,
 * sequences, custom and audio colours and key presses through setters that keep pending copies
 * under pendingLock_. TakePending moves them in at the start of each Advance. Advance counts ticks
 * and runs Step each time Pacing ticks have passed. Step draws the effect scaled by brightness,
 * then ApplyRecords overwrites LEDs that have their own records. Restart resets per-run state on
 * an effect change and draws at once.
 */
#include "lighting/lighting_engine.h"

#include "lighting/keyboard_led_layout.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace talonyx::lighting {
namespace {

using namespace std::chrono_literals;

// Re-sending keyboard effect 20 restarts it although the effect number is unchanged, so the custom
// colours are redrawn at once instead of waiting for a step.
constexpr uint8_t kKeyboardCustomColourEffect = 20;
// levels_ and colours_ get at least this many entries. Every keyboard layout LED number is below
// KeyboardLedLayout::kNone (170), so it indexes them even on a device with fewer LEDs.
constexpr size_t kMinPerKey = 170; // per-key arrays cover every page position of a keyboard

// Each family's effect numbers for the five effects every family has. An effect's position in the
// array is its CommonEffect value, since CommonEffectOf and EffectOfCommon convert by index.
struct CommonRow {
    Family family;
    std::array<int, 5> effects; // breathing, static, blink, spectrum, off
};
constexpr std::array<CommonRow, 3> kCommonEffects{{
    {Family::Keyboard, {5, 6, 23, 4, 28}},
    {Family::Mouse, {2, 3, 4, 1, 9}},
    {Family::PadOrHeadset, {2, 3, 4, 1, 8}},
}};

// Finds the row by its family field; the table has one row each for Keyboard, Mouse and
// PadOrHeadset.
const CommonRow& CommonRowOf(Family family) {
    return *std::ranges::find(kCommonEffects, family, &CommonRow::family);
}

} // namespace

// Advance adds this to nowUs_ once per tick, so blink and sequence times are measured in these
// ticks, not in wall-clock time.
std::chrono::microseconds TickLength(Family family) {
    // Keyboard: 128 steps × 1 tick × 16 ms ≈ 2 s .. × 5 ticks ≈ 10 s.
    // Others: 128 steps × 7 ticks × 2.25 ms ≈ 2 s .. × 28 ticks ≈ 8 s.
    return family == Family::Keyboard ? 16ms : 2250us;
}

// The step's time is the 32-bit value at byte offset 16 of the record. memcpy copies it without
// needing the record to be aligned, and it is read in the host's byte order.
int32_t SequenceStepTime(const SequenceRecord& step) {
    int32_t ms = 0;
    std::memcpy(&ms, step.data() + 16, sizeof ms);
    return ms;
}

// Returns the effect's position in the family's row, or nothing for effects outside the five. For
// example, keyboard effect 23 gives index 2, the blink column.
std::optional<CommonEffect> CommonEffectOf(Family family, int effect) {
    const auto& effects = CommonRowOf(family).effects;
    const auto it = std::ranges::find(effects, effect);
    if (it == effects.end()) return std::nullopt;
    return static_cast<CommonEffect>(it - effects.begin());
}

// The inverse lookup: Mouse with the off column gives effect 9.
int EffectOfCommon(Family family, CommonEffect common) {
    return CommonRowOf(family).effects[static_cast<size_t>(common)];
}

// Per-LED record state and fadeState_ get exactly ledCount entries; levels_ and colours_ get at
// least 170 for the keyboard layout. A zero seed becomes 1 because the xorshift in Random would
// otherwise stay at zero forever.
LightingEngine::LightingEngine(Family family, size_t ledCount, uint32_t seed)
    : family_(family), tick_(TickLength(family)), frame_(ledCount, 0),
      levels_(std::max(ledCount, kMinPerKey), 0), colours_(std::max(ledCount, kMinPerKey), 0),
      fadeState_(ledCount, 0), recordPhase_(ledCount, 0), recordWheel_(ledCount, 0),
      recordCount_(ledCount, 0), recordStampUs_(ledCount, 0), recordOn_(ledCount, 0),
      random_(seed ? seed : 1) {}

// --- hand-over from other threads --------------------------------------------------------------------

void LightingEngine::SetState(const LightInfo& state) {
    // Two copies are kept. pendingState_ waits for TakePending on the engine thread, while
    // publishedState_ answers State() at once, so readers see the new settings before the engine
    // takes them. A second call before TakePending replaces the first.
    std::lock_guard lock(pendingLock_);
    pendingState_ = state;
    publishedState_ = state;
    stateChanged_ = true;
}

LightInfo LightingEngine::State() const {
    std::lock_guard lock(pendingLock_);
    return publishedState_;
}

// Like the other setters, this only marks the data pending. Records, sequences and custom colours
// take effect at the next TakePending, and a later call replaces an earlier one not yet taken.
void LightingEngine::SetLedRecords(std::vector<LedRecord> records) {
    std::lock_guard lock(pendingLock_);
    pendingRecords_ = std::move(records);
    recordsChanged_ = true;
}

void LightingEngine::SetSequence(std::vector<SequenceRecord> steps) {
    std::lock_guard lock(pendingLock_);
    pendingSequence_ = std::move(steps);
    sequenceChanged_ = true;
}

void LightingEngine::SetCustomColours(std::vector<uint32_t> colours) {
    std::lock_guard lock(pendingLock_);
    pendingCustom_ = std::move(colours);
    customChanged_ = true;
}

// Lock-free: a relaxed atomic store of the colour packed with level 0. Effect 30 reads it, and
// TakePending compares it with shownExternal_.
void LightingEngine::SetExternalColour(Rgb colour) {
    externalColour_.store(Pack(colour, 0), std::memory_order_relaxed);
}

void LightingEngine::SetAudioColours(const AudioLightInfo& colours) {
    std::lock_guard lock(pendingLock_);
    pendingAudio_ = colours;
    publishedAudio_ = colours;
    audioChanged_ = true;
}

AudioLightInfo LightingEngine::AudioColours() const {
    std::lock_guard lock(pendingLock_);
    return publishedAudio_;
}

// Only the low byte of each of the first three values is used, as red, green and blue; missing
// values give 0. For example, {300, 5} becomes red 44, green 5, blue 0.
void LightingEngine::FeedAudioLevels(std::span<const int32_t> values) {
    auto byte = [&](size_t i) {
        return i < values.size() ? static_cast<uint8_t>(values[i] & 0xFF) : uint8_t{0};
    };
    SetExternalColour({byte(0), byte(1), byte(2)});
}

void LightingEngine::KeyEvent(int position, int kind) {
    // Only kind 1 events count, and positions outside levels_ are dropped before the lock is
    // taken, so every queued position indexes levels_ and colours_ in TakePending.
    if (kind != 1 || position < 0 || static_cast<size_t>(position) >= levels_.size()) return;
    std::lock_guard lock(pendingLock_);
    // Presses faster than the effect steps only need remembering once each.
    if (pendingKeys_.size() < 64) pendingKeys_.push_back(position);
}

// Runs on the engine thread at the start of each Advance and moves everything pending in under one
// lock.
void LightingEngine::TakePending() {
    std::lock_guard lock(pendingLock_);
    // New records are padded with default records or cut to the frame's size, and each LED's
    // record phase, wheel and count restart. Stamping with nowUs_ makes a blinking record wait a
    // full period before its first toggle.
    if (recordsChanged_) {
        records_ = std::move(pendingRecords_);
        records_.resize(frame_.size(), LedRecord{});
        std::ranges::fill(recordPhase_, 0);
        std::ranges::fill(recordWheel_, 0);
        std::ranges::fill(recordCount_, 0);
        std::ranges::fill(recordStampUs_, nowUs_);
        recordsChanged_ = false;
    }
    // A new sequence starts again at its first step, timed from now.
    if (sequenceChanged_) {
        sequence_ = std::move(pendingSequence_);
        sequenceIndex_ = 0;
        sequenceStampUs_ = nowUs_;
        sequenceChanged_ = false;
    }
    if (customChanged_) {
        custom_ = std::move(pendingCustom_);
        customChanged_ = false;
    }
    if (audioChanged_) {
        audio_ = pendingAudio_;
        audioChanged_ = false;
    }
    // Records and custom colours are taken before the state, so a restart's immediate step already
    // draws with them. A restart happens on the first state, on an effect change, or when keyboard
    // effect 20 is sent again.
    if (stateChanged_) {
        const bool restart =
            !started_ || pendingState_.effect != state_.effect ||
            (family_ == Family::Keyboard && pendingState_.effect == kKeyboardCustomColourEffect);
        state_ = pendingState_;
        stateChanged_ = false;
        if (restart) Restart();
    }
    // The external colour effect only steps when its colour changed; it shows a new one at once.
    if (family_ == Family::Keyboard && state_.effect == 30 && started_) {
        const uint32_t external = externalColour_.load(std::memory_order_relaxed);
        if (external != shownExternal_) Step();
    }
    // A pending beat is consumed on every call but only seeds the audio effect while the keyboard
    // shows effect 29; otherwise it is dropped.
    if (beatPending_) {
        beatPending_ = false;
        if (family_ == Family::Keyboard && state_.effect == 29) SeedBeat();
    }
    // A mouse turns any number of pending presses into one MouseClick. Clearing them here keeps
    // them out of the keyboard handling below.
    if (!pendingKeys_.empty() && family_ == Family::Mouse) {
        MouseClick();
        pendingKeys_.clear();
    }
    // Only keyboard effects 7, 8, 9 and 25 use presses; for any other effect the loop stops at
    // once and the presses are discarded. Each pressed key goes to full level with a random wheel
    // colour.
    if (!pendingKeys_.empty()) {
        const auto& layout = KeyboardLayout();
        const bool reactive = family_ == Family::Keyboard && (state_.effect == 7 || state_.effect == 8 ||
                                                              state_.effect == 9 || state_.effect == 25);
        for (const int key : pendingKeys_) {
            if (!reactive) break;
            const auto k = static_cast<size_t>(key);
            levels_[k] = 255;
            colours_[k] = static_cast<uint8_t>(Random() % kWheelSize);
            // Effect 25 also lifts the key's four matrix neighbours to at least 160, never
            // lowering a brighter one, and gives them the key's colour. The kNone bound is needed
            // because queued positions can exceed the layout's range on larger devices. 23 and 6
            // are the matrix's column and row counts.
            if (state_.effect == 25 && k < KeyboardLedLayout::kNone &&
                layout.columnOf[k] != KeyboardLedLayout::kNone) {
                const int c = layout.columnOf[k], r = layout.rowOf[k];
                for (const auto& [dc, dr] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const int nc = c + dc, nr = r + dr;
                    if (nc < 0 || nr < 0 || nc >= 23 || nr >= 6) continue;
                    const uint8_t n = layout.matrix[static_cast<size_t>(nc)][static_cast<size_t>(nr)];
                    if (n == KeyboardLedLayout::kNone || n >= levels_.size()) continue;
                    levels_[n] = std::max<uint8_t>(levels_[n], 160);
                    colours_[n] = colours_[k];
                }
            }
            // For effects 8 and 9, the key's row bit goes into its column in all four masks.
            // ReactiveWave shifts each mask its own way, so the press spreads left and right, and
            // for effect 9 also along the column.
            if ((state_.effect == 8 || state_.effect == 9) && k < KeyboardLedLayout::kNone &&
                layout.columnOf[k] != KeyboardLedLayout::kNone) {
                const auto bit = static_cast<uint8_t>(1u << layout.rowOf[k]);
                for (auto& mask : masks_)
                    mask[layout.columnOf[k]] |= bit;
            }
        }
        pendingKeys_.clear();
    }
}

// --- time ----------------------------------------------------------------------------------------

uint32_t LightingEngine::Pacing() const {
    // Returns ticks per step. Other families use the blink period of the clamped speed. Keyboard
    // effect 19 and numbers outside 1..kEffectCount take one tick because SequenceStep paces
    // itself. The rest use KeyboardPacing, but never less than one tick.
    if (family_ != Family::Keyboard) return kBlinkPeriod[static_cast<size_t>(ClampSpeed(state_.speed))];
    if (state_.effect < 1 || state_.effect > kEffectCount || state_.effect == 19) return 1; // sequence
    return std::max<uint32_t>(KeyboardPacing(state_.effect, state_.speed), 1);
}

// Takes pending data once, then counts ticks: nowUs_ always advances, and a step runs each time
// counted_ reaches Pacing. With pacing 3, counted_ 0 and 7 ticks, steps run at ticks 3 and 6 and
// counted_ ends at 1. Beyond kMaxCatchUpSteps in one call, further due steps are skipped, though
// time and the counter move on. Returns the number of steps drawn.
int LightingEngine::Advance(uint32_t ticks) {
    TakePending();
    int steps = 0;
    for (uint32_t t = 0; t < ticks; ++t) {
        nowUs_ += static_cast<uint64_t>(tick_.count());
        if (++counted_ < Pacing()) continue;
        counted_ = 0;
        if (steps < kMaxCatchUpSteps) {
            Step();
            ++steps;
        }
    }
    return steps;
}

// With pacing 3 and counted_ 1, two more ticks are needed. If a new state lowered Pacing to
// counted_ or below, the next tick steps, so the answer is always at least 1.
uint32_t LightingEngine::TicksToNextStep() const {
    const uint32_t pacing = Pacing();
    return counted_ >= pacing ? 1 : pacing - counted_;
}

// Reports whether further steps can change the frame. Blinking records always can; breathing and
// cycling records only with byte 10 set, since ApplyRecords leaves them alone otherwise. Keyboard
// effects 6, 17, 20, 28 and 30 draw the same frame each step, and effect 30 is redrawn by
// TakePending when its colour changes. The sequence and unknown numbers move only when a sequence
// is set.
bool LightingEngine::Animated() const {
    const bool recordsMove = std::ranges::any_of(records_, [](const LedRecord& r) {
        return r[0] == kLedBlink || ((r[0] == kLedBreathing || r[0] == kLedCycle) && r[10]);
    });
    if (recordsMove) return true;
    const int e = state_.effect;
    if (family_ == Family::Keyboard) {
        if (e == 19) return !sequence_.empty();
        if (e < 1 || e > kEffectCount) return !sequence_.empty();
        return e != 6 && e != 17 && e != 20 && e != 28 && e != 30;
    }
    // Mice animate below their off effect (9), except static effect 3. Pads and headsets animate
    // up to 7, except 3, their off effect and 5, which DeviceStep draws with Off.
    const int off = EffectOfCommon(family_, CommonEffect::Off);
    if (family_ == Family::Mouse) return e != 3 && e < off;
    return e != 3 && e != off && e <= 7 && e != 5;
}

// --- steps ---------------------------------------------------------------------------------------

void LightingEngine::Restart() {
    started_ = true;
    counter_ = 0;
    phase_ = 0;
    counted_ = 0;
    blinkOn_ = false;
    blinkStampUs_ = nowUs_;
    std::ranges::fill(levels_, 0);
    std::ranges::fill(colours_, 0);
    std::ranges::fill(fadeState_, 0);
    subCounter_ = 0;
    columnDots_.fill(0);
    groupColoured_.fill(false);
    for (auto& mask : masks_)
        mask.fill(0);
    sequenceIndex_ = 0;
    sequenceStampUs_ = nowUs_;
    sequenceCounted_ = 0;
    // KeyboardStart must follow the clearing above, because it seeds levels_, colours_ and masks_
    // that would otherwise be wiped.
    if (family_ == Family::Keyboard) KeyboardStart();
    // A change shows at once, not one step later.
    Step();
}

// Every step writes every LED (the sequence keeps the frame between its own steps).
void LightingEngine::Step() {
    if (family_ == Family::Keyboard)
        KeyboardStep();
    else if (family_ == Family::Mouse)
        MouseStep();
    else
        DeviceStep();
    // Runs last so that LEDs with their own records override whatever the effect drew.
    ApplyRecords();
}

void LightingEngine::ScaleByBrightness(size_t from, size_t to) {
    // Rescales only the top-byte level and keeps the colour. With brightness level 128, a level of
    // 255 becomes 128 and 200 becomes 100 (25600 / 255, rounded down).
    const unsigned scale = BrightnessLevel(state_.brightness);
    for (size_t i = from; i < to && i < frame_.size(); ++i) {
        const uint32_t level = LevelOf(frame_[i]) * scale / 255;
        frame_[i] = (frame_[i] & 0xFFFFFF) | level << 24;
    }
}

// Layout LED numbers can exceed a smaller frame; such LEDs are skipped rather than written past
// its end.
void LightingEngine::Put(size_t led, Rgb colour, uint8_t level) {
    if (led < frame_.size()) frame_[led] = Pack(colour, level);
}

void LightingEngine::Fill(Rgb colour, uint8_t level) {
    std::ranges::fill(frame_, Pack(colour, level));
}

Rgb LightingEngine::EffectColour(size_t wheelIndex) const {
    return state_.colourful ? Wheel(wheelIndex) : Rgb{state_.red, state_.green, state_.blue};
}

// The 32-bit xorshift generator with shifts 13, 17 and 5. A nonzero state never becomes zero,
// which is why the constructor replaces a zero seed.
uint32_t LightingEngine::Random() {
    uint32_t x = random_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    random_ = x;
    return x;
}

// The period is kBlinkPeriod entries of kBlinkUnitMs milliseconds, converted to microseconds to
// compare with nowUs_. The stamp moves to now rather than forward by one period, so a late check
// toggles once instead of firing again to catch up.
bool LightingEngine::BlinkDue(int speed) {
    const uint64_t period =
        uint64_t{kBlinkPeriod[static_cast<size_t>(ClampSpeed(speed))]} * kBlinkUnitMs * 1000;
    if (nowUs_ - blinkStampUs_ < period) return false;
    blinkStampUs_ = nowUs_;
    return true;
}

// Base steps: the levels they write are relative; Step scales them by the brightness afterwards.

void LightingEngine::Breathing(bool fourColours) {
    // Each time counter_ wraps to 0 the colour moves on: to the next of kFourColours, or 16 wheel
    // entries on, back to 0 near the wheel's end. Without the colourful flag EffectColour ignores
    // wheel_, so the fixed colour just breathes.
    counter_ = CyclicStep(state_.variant != 0, kBreathingSize, counter_, 1);
    if (counter_ == 0) {
        if (fourColours)
            wheel_ = static_cast<uint8_t>((wheel_ + 1) % kFourColours.size());
        else
            wheel_ = wheel_ + 16u >= kWheelSize ? 0 : static_cast<uint8_t>(wheel_ + 16);
    }
    const Rgb colour = fourColours ? kFourColours[wheel_ % kFourColours.size()] : EffectColour(wheel_);
    Fill(colour, BreathingCurve()[counter_]);
    ScaleByBrightness(0, frame_.size());
}

// counter_ doubles as the wheel index, so the whole device shows one colour that moves one entry
// per step.
void LightingEngine::Spectrum() {
    counter_ = CyclicStep(state_.variant != 0, kWheelSize, counter_, 1);
    Fill(Wheel(counter_), 255);
    ScaleByBrightness(0, frame_.size());
}

// Each elapsed blink period flips the light on or off and moves the colour on, at the off toggle
// too; the off half is drawn by Off.
void LightingEngine::Blink(bool fourColours, int speed) {
    if (BlinkDue(speed)) {
        blinkOn_ = !blinkOn_;
        if (fourColours)
            wheel_ = static_cast<uint8_t>((wheel_ + 1) % kFourColours.size());
        else
            wheel_ = wheel_ + 16u > kWheelSize ? 0 : static_cast<uint8_t>(wheel_ + 16);
    }
    if (!blinkOn_) return Off();
    Fill(fourColours ? kFourColours[wheel_ % kFourColours.size()] : EffectColour(wheel_ % kWheelSize), 255);
    ScaleByBrightness(0, frame_.size());
}

// Pad and headset.
void LightingEngine::DeviceStep() {
    // The off effect is checked first because its number differs by family; for pads and headsets
    // it is 8.
    const int e = state_.effect;
    if (e == EffectOfCommon(family_, CommonEffect::Off)) return Off();
    switch (e) {
    case 0:
        return DeviceWave();
    case 1:
        return Spectrum();
    case 2:
        return Breathing(false);
    case 3:
        Fill({state_.red, state_.green, state_.blue}, 255);
        return ScaleByBrightness(0, frame_.size());
    case 4:
        return Blink(false, state_.speed);
    case 6:
    case 7:
        return RunningLight(e == 7);
    default:
        break;
    }
    // The remaining indexes show only the LEDs' own effects.
    Off();
}

// With the colourful flag LED i shows wheel entry (phase + 1 + 16i), the phase one entry per step;
// otherwise the effect colour at curve[(phase + 10i) mod 96], the phase three entries per step.
void LightingEngine::DeviceWave() {
    const bool back = state_.variant != 0;
    if (state_.colourful) {
        phase_ = CyclicStep(back, kWheelSize, phase_, 1);
        for (size_t i = 0; i < frame_.size(); ++i)
            Put(i, Wheel(phase_ + 1 + 16 * i), 255);
    } else {
        phase_ = CyclicStep(back, kShortBreathingSize, phase_, 3);
        for (size_t i = 0; i < frame_.size(); ++i)
            Put(i, {state_.red, state_.green, state_.blue},
                ShortBreathingCurve()[(phase_ + 10 * i) % kShortBreathingSize]);
    }
    ScaleByBrightness(0, frame_.size());
}

// One light (or two from both ends) runs over the LEDs and leaves a fading tail.
void LightingEngine::RunningLight(bool pair) {
    // An empty frame returns before counter_ or n - 1 - counter_ could index it.
    const size_t n = frame_.size();
    if (n == 0) return;
    for (size_t i = 0; i < n; ++i)
        levels_[i] = Decay(levels_[i], 0);
    // Every level first decays so the LEDs already passed fade. The light runs over at most the
    // first 255 LEDs, the range CyclicStep takes.
    counter_ = CyclicStep(state_.variant != 0, static_cast<uint8_t>(std::min<size_t>(n, 255)), counter_, 1);
    levels_[counter_] = 255;
    colours_[counter_] = wheel_;
    if (pair) {
        // The partner runs mirrored: with 10 LEDs and counter_ at 2, it lights LED 7.
        levels_[n - 1 - counter_] = 255;
        colours_[n - 1 - counter_] = wheel_;
    }
    // wheel_ moves 4 entries per step, so in colourful mode the tail keeps the colours each LED
    // was lit with, giving a gradient.
    wheel_ = static_cast<uint8_t>((wheel_ + 4) % kWheelSize);
    ShowLevels(state_.colourful != 0);
    ScaleByBrightness(0, n);
}

// Writes every LED of the frame at its stored level, in its wheel colour from colours_ or in the
// fixed effect colour.
void LightingEngine::ShowLevels(bool wheelColours) {
    const Rgb fixed{state_.red, state_.green, state_.blue};
    for (size_t i = 0; i < frame_.size(); ++i)
        Put(i, wheelColours ? Wheel(colours_[i]) : fixed, levels_[i]);
}

// Callers pass their effect number as the kind Decay receives.
void LightingEngine::DecayAll(int kind) {
    for (auto& level : levels_)
        level = Decay(level, kind);
}

// --- per-LED records and sequences --------------------------------------------------------------

void LightingEngine::ApplyRecords() {
    // Covers the shorter of records_ and frame_. Record bytes are: 0 the kind, 1 the brightness, 2
    // the speed, 4 the wheel flag, 5 to 7 the colour, and 10 the run flag of breathing and
    // cycling. Levels come from the record's own brightness and never pass through
    // ScaleByBrightness.
    const size_t n = std::min(records_.size(), frame_.size());
    for (size_t i = 0; i < n; ++i) {
        const LedRecord& r = records_[i];
        const int speed = ClampSpeed(r[2]);
        const uint8_t level = BrightnessLevel(r[1]);
        const Rgb fixed{r[5], r[6], r[7]};
        switch (r[0]) {
        case kLedBreathing: {
            // A breathing record whose run flag is clear leaves the effect's pixel as drawn.
            if (!r[10]) break;
            // The phase advances speed + 4 entries per step; past 127 it restarts at 0 and the
            // wheel moves one entry, wrapping after 191. For example, phase 120 at speed 4 gives
            // 128, so the next breath begins.
            const unsigned next = recordPhase_[i] + static_cast<unsigned>(speed) + 4;
            if (next > 127) {
                recordPhase_[i] = 0;
                recordWheel_[i] = recordWheel_[i] >= 191 ? 0 : static_cast<uint8_t>(recordWheel_[i] + 1);
            } else {
                recordPhase_[i] = static_cast<uint8_t>(next);
            }
            const Rgb colour = r[4] ? Wheel(recordWheel_[i]) : fixed;
            // The curve value is scaled by the record's level over 256, so curve 255 at level 255
            // gives 254.
            frame_[i] = Pack(colour, static_cast<uint8_t>(BreathingCurve()[recordPhase_[i]] * level / 256));
            break;
        }
        case kLedStatic:
            frame_[i] = Pack(fixed, level);
            break;
        case kLedBlink: {
            const uint64_t period = uint64_t{kBlinkPeriod[static_cast<size_t>(speed)]} * kBlinkUnitMs * 1000;
            // Each LED blinks on its own clock from recordStampUs_, toggling every blink period
            // and moving its wheel colour 14 entries, back to 0 once it would pass 191.
            if (nowUs_ - recordStampUs_[i] >= period) {
                recordStampUs_[i] = nowUs_;
                recordOn_[i] = !recordOn_[i];
                recordWheel_[i] = recordWheel_[i] + 14 > 191 ? 0 : static_cast<uint8_t>(recordWheel_[i] + 14);
            }
            frame_[i] = recordOn_[i] ? Pack(r[4] ? Wheel(recordWheel_[i]) : fixed, level) : 0;
            break;
        }
        case kLedCycle:
            if (!r[10]) break;
            // Cycling counts steps, not time: the wheel moves one entry every kBlinkPeriod[speed]
            // steps.
            if (++recordCount_[i] >= kBlinkPeriod[static_cast<size_t>(speed)]) {
                recordCount_[i] = 0;
                recordWheel_[i] = recordWheel_[i] >= 191 ? 0 : static_cast<uint8_t>(recordWheel_[i] + 1);
            }
            frame_[i] = Pack(Wheel(recordWheel_[i]), level);
            break;
        case kLedOff:
            frame_[i] = 0;
            break;
        default:
            break;
        }
    }
}

// Effect 19: the user's sequence, one step after the other, each for its time. A step of time 0 or
// less lasts one step of the effect; an empty sequence is dark.
void LightingEngine::SequenceStep() {
    // Pacing gives effect 19 one tick, so this runs every tick. KeyboardStep does not clear the
    // frame for 19, so calls that draw nothing keep the last frame.
    if (sequence_.empty()) return Off();
    if (sequenceIndex_ >= sequence_.size()) sequenceIndex_ = 0;
    const SequenceRecord& step = sequence_[sequenceIndex_];
    const int32_t ms = SequenceStepTime(step);
    // The current step's time is checked before drawing. Once it has run out, or at once for a
    // time of 0 or less, the next step begins, wrapping to the first. Resetting sequenceCounted_
    // makes the new step draw on this call.
    if (ms <= 0 || nowUs_ - sequenceStampUs_ >= static_cast<uint64_t>(ms) * 1000) {
        sequenceIndex_ = (sequenceIndex_ + 1) % sequence_.size();
        sequenceStampUs_ = nowUs_;
        sequenceCounted_ = 0;
    }
    const SequenceRecord& now = sequence_[sequenceIndex_];
    // The step's own speed paces it like the effects.
    if (sequenceCounted_++ % KeyboardPacing(1, now[2]) != 0) return;
    // The step's bytes temporarily replace the state fields so the base routines draw with its
    // settings. The saved state is restored after drawing, so the user's state comes back
    // unchanged.
    const LightInfo saved = state_;
    state_.brightness = now[1];
    state_.speed = now[2];
    state_.variant = now[3];
    state_.colourful = now[4];
    state_.red = now[5];
    state_.green = now[6];
    state_.blue = now[7];
    // Step kinds: 0 breathing, 1 fixed colour, 2 blink, 4 spectrum, and 5 the wheel entry in byte
    // 5; any other kind draws Off.
    switch (now[0]) {
    case 0:
        Breathing(false);
        break;
    case 1:
        Fill({now[5], now[6], now[7]}, 255);
        ScaleByBrightness(0, frame_.size());
        break;
    case 2:
        Blink(false, now[2]);
        break;
    case 4:
        Spectrum();
        break;
    case 5:
        Fill(Wheel(now[5]), 255);
        ScaleByBrightness(0, frame_.size());
        break;
    default:
        Off();
        break;
    }
    state_ = saved;
}

} // namespace talonyx::lighting
