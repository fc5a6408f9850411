#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "lighting/lighting_tables.h"
#include "profiles/profile_records.h"

namespace talonyx::lighting {

// The kinds of lighting the engine animates; each has its own effect numbering and pacing.
enum class Family : uint8_t {
    Keyboard,     // effects 1..30, paced by the keyboard's pacing rows
    Mouse,        // 0 wave, 1 spectrum, 2 breathing, 3 static, 4 blink, 5 group wave, 6 reactive fade,
                  // 7 and 8 four-colour breathing and blink, 9 off
    PadOrHeadset, // 0 wave, 1 spectrum, 2 breathing, 3 static, 4 blink, 6 and 7 running lights, 8 off
};

// How long one tick is for each family. Chosen so that a breathing cycle (128 steps) takes about 2 s
// at the fastest speed and 8-10 s at the slowest, as on the devices: the keyboard steps every 1..5
// ticks, the others every 7..28.
std::chrono::microseconds TickLength(Family family);

// One LED's own effect (14 bytes): kind, brightness, speed, -, colourful, red, green, blue, -, -, enabled.
using LedRecord = std::array<uint8_t, 14>;
enum LedKind : uint8_t { kLedBreathing = 0, kLedStatic = 1, kLedBlink = 2, kLedCycle = 3, kLedOff = 4 };
// One step of a saved sequence (24 bytes): kind, brightness, speed, direction, colourful, red, green,
// blue, ..., time in ms (int at 16), cycle (int at 20).
using SequenceRecord = std::array<uint8_t, 24>;
int32_t SequenceStepTime(const SequenceRecord& step);

// The effects of the common types of synchronised lighting, per family.
enum class CommonEffect : uint8_t { Breathing, Static, Blink, Spectrum, Off };
// The common type of `effect` of a device of `family`; none for effects outside the five.
std::optional<CommonEffect> CommonEffectOf(Family family, int effect);
int EffectOfCommon(Family family, CommonEffect common);

// The software lighting of one device: its lighting state, its animation state and the colour frame
// it computes. Time is passed in as ticks (TickLength), so a test drives whole animations at once.
//
// Threads: one thread (the device's lighting thread) calls Advance, Restart and reads Frame. SetState,
// the per-LED records, the sequence, the custom colours, key events and the external colour may be set
// from any thread; they are taken over at the next Advance.
class LightingEngine {
public:
    LightingEngine(Family family, size_t ledCount, uint32_t seed = 0x2545F491);

    Family GetFamily() const { return family_; }
    size_t LedCount() const { return frame_.size(); }

    void SetState(const LightInfo& state);
    LightInfo State() const;
    void SetLedRecords(std::vector<LedRecord> records);
    void SetSequence(std::vector<SequenceRecord> steps);
    // The per-key colours of the custom colour effect (keyboard effect 20), packed like frame entries.
    void SetCustomColours(std::vector<uint32_t> colours);
    // The colour the external colour effect (keyboard effect 30) shows.
    void SetExternalColour(Rgb colour);
    // The colours and drawing routine of the sound-driven effect (keyboard effect 29).
    void SetAudioColours(const AudioLightInfo& colours);
    AudioLightInfo AudioColours() const;
    // The first 25 values become the band input the sound-driven routines take at their next step;
    // an input not taken yet is replaced whole. In routine 2 they feed the beat trigger instead.
    // Values beyond the 25th are ignored, missing ones read as 0.
    void FeedAudioSpectrum(std::span<const int32_t> values);
    // The low bytes of the first three values are the external colour (red, green, blue).
    void FeedAudioLevels(std::span<const int32_t> values);
    // A key went down (1) or up (2) at page position `position`; the reactive effects (7, 8, 9, 25)
    // answer presses. On a mouse any press is the click of its reactive fade (6).
    void KeyEvent(int position, int kind);

    // Runs `ticks` ticks: the effect steps that fall due and the per-LED records after each. Returns
    // the number of steps run. A long gap runs a few steps, not all it missed.
    int Advance(uint32_t ticks);
    // Ticks until Advance runs the next step (at least 1).
    uint32_t TicksToNextStep() const;
    // False when the frame only changes when the state does (static, off, custom colours...).
    bool Animated() const;
    // red | green << 8 | blue << 16 | level << 24 per LED.
    const std::vector<uint32_t>& Frame() const { return frame_; }

    static constexpr int kMaxCatchUpSteps = 4;

private:
    void TakePending();
    void Restart(); // the effect start after a change of effect
    void Step();    // one effect step into frame_
    void ApplyRecords();
    void ScaleByBrightness(size_t from, size_t to);
    uint32_t Pacing() const;

    void KeyboardStep();
    void KeyboardStart();
    void DeviceStep();
    // mouse steps (mouse_effects.cpp)
    void MouseStep();
    void MouseWave();
    void MouseGroupWave();
    void ReactiveFade();
    void MouseClick();
    void PutGroup(size_t group, Rgb colour, uint8_t level);
    void SequenceStep();

    // Base steps shared by all families.
    void Fill(Rgb colour, uint8_t level);
    void Breathing(bool fourColours);
    void Spectrum();
    void Blink(bool fourColours, int speed);
    void Off() { Fill({}, 0); }
    void Put(size_t led, Rgb colour, uint8_t level);
    Rgb EffectColour(size_t wheelIndex) const;
    uint32_t Random();
    bool BlinkDue(int speed);

    // keyboard steps
    void Wave(int spacing, bool pulse);
    void Snake();
    void KeyboardBreathing();
    void KeyboardStatic();
    void Reactive();
    void ReactiveWave(bool vertical);
    void Rain();
    void RowColours();
    void RowWave();
    void Starlight();
    void BouncingColumn();
    void Twinkle(int advance, bool scaled);
    void Spreading();
    void Radial();
    void CustomColours();
    void RippleLine();
    void KeyColourCycle();
    // sound-driven routines (audio_effects.cpp)
    using Bands = std::array<int32_t, 25>;
    void AudioStep();
    Bands TakeBands();
    Rgb AudioLit(size_t wheelIndex) const;
    void AudioBar(size_t led, Rgb lit);
    void AudioOffBar(size_t led, Rgb lit);
    void AudioDecayBehind(uint8_t led, uint8_t neighbour, bool edge, uint8_t threshold);
    void AudioColumns(const Bands& bands);
    void AudioSplitRows(const Bands& bands);
    void AudioBeatRipple();
    void AudioRings(const Bands& bands);
    void AudioMeltingColumns(const Bands& bands);
    void AudioRows(const Bands& bands, bool alternating);
    void LightMaskedKeys(bool vertical, bool setColours);
    void ShiftMasks();
    void SeedBeat();
    void RunningLight(bool pair);
    void DeviceWave();
    void ShowLevels(bool wheelColours);
    void DecayAll(int kind);

    const Family family_;
    const std::chrono::microseconds tick_;
    std::vector<uint32_t> frame_;

    // Handed over by other threads.
    mutable std::mutex pendingLock_;
    LightInfo pendingState_{};
    bool stateChanged_ = false;
    std::vector<LedRecord> pendingRecords_;
    bool recordsChanged_ = false;
    std::vector<SequenceRecord> pendingSequence_;
    bool sequenceChanged_ = false;
    std::vector<uint32_t> pendingCustom_;
    bool customChanged_ = false;
    std::vector<int> pendingKeys_;
    std::atomic<uint32_t> externalColour_{0};
    AudioLightInfo pendingAudio_{};
    bool audioChanged_ = false;
    AudioLightInfo publishedAudio_{};
    bool beatPending_ = false;
    // The band input: written by the feeding thread, taken and cleared by the lighting thread.
    mutable std::mutex bandLock_;
    std::array<int32_t, 25> bands_{};
    int beatAccumulator_ = 0; // under bandLock_
    LightInfo publishedState_{};

    // Owned by the lighting thread.
    LightInfo state_{};
    AudioLightInfo audio_{};
    bool started_ = false;
    std::vector<LedRecord> records_;
    std::vector<SequenceRecord> sequence_;
    std::vector<uint32_t> custom_;
    uint64_t nowUs_ = 0;
    uint32_t counted_ = 0; // ticks since the last step
    uint8_t counter_ = 0;
    uint8_t phase_ = 0;
    uint8_t wheel_ = 0;
    uint32_t shownExternal_ = 0;           // the external colour effect 30 drew last
    uint8_t subCounter_ = 0;               // steps between two phase moves of the audio routines
    std::array<uint8_t, 23> columnDots_{}; // audio routine 4: a bar was drawn in the column
    bool blinkOn_ = false;
    uint64_t blinkStampUs_ = 0;
    std::vector<uint8_t> levels_;
    std::vector<uint8_t> colours_;
    std::vector<uint8_t> fadeState_;                 // mouse reactive fade: 1 rising, 2 falling per LED
    std::array<bool, 7> groupColoured_{};            // mouse group wave: the group took its colour
    std::array<std::array<uint8_t, 23>, 4> masks_{}; // bit r = matrix row r, per column
    // per-LED record animation
    std::vector<uint8_t> recordPhase_;
    std::vector<uint8_t> recordWheel_;
    std::vector<uint8_t> recordCount_;
    std::vector<uint64_t> recordStampUs_;
    std::vector<uint8_t> recordOn_;
    // sequence
    size_t sequenceIndex_ = 0;
    uint64_t sequenceStampUs_ = 0;
    uint32_t sequenceCounted_ = 0;
    uint32_t random_;
};

} // namespace talonyx::lighting
