/*
 * Tests the lighting tables, the keyboard LED layout, the per-family stepping of LightingEngine,
 * SyncLighting and LightingThread. Each engine test follows the same order: build an engine for a
 * family and LED count, call SetState with a LightInfo from State, call Advance(0) to render the
 * first frame, then call Advance(ticks), which returns how many effect steps ran. Frame entries
 * pack a colour with a level; they are compared with Pack or read through LevelOf. The thread
 * tests step the engine from the worker's callback while the test thread keeps handing the engine
 * new state, lists and key events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <thread>

#include "lighting/keyboard_led_layout.h"
#include "lighting/lighting_engine.h"
#include "lighting/lighting_thread.h"
#include "lighting/sync_lighting.h"

namespace talonyx::lighting {
namespace {

// The fixed colour 200, 100, 50 lets expectations compare against Pack({200, 100, 50}, level).
LightInfo State(int effect, int brightness = 4, int speed = 4, bool colourful = true) {
    LightInfo s;
    s.effect = static_cast<uint8_t>(effect);
    s.brightness = static_cast<uint8_t>(brightness);
    s.speed = static_cast<uint8_t>(speed);
    s.colourful = colourful ? 1 : 0;
    s.red = 200;
    s.green = 100;
    s.blue = 50;
    return s;
}

// Polls every 2 ms for up to 5 seconds and returns false on timeout, so a wait on another thread
// fails the test instead of hanging it.
template <class F> bool Eventually(F&& f) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!f()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Only the level is checked, so an entry that keeps colour bits at level 0 still counts as dark.
bool Dark(const std::vector<uint32_t>& frame) {
    return std::ranges::all_of(frame, [](uint32_t e) { return LevelOf(e) == 0; });
}

// Steps counted one tick at a time, as the thread gives them.
int StepsOver(LightingEngine& engine, int ticks) {
    // Feeding single ticks matters for effects whose pacing is more than one tick: each step is
    // counted as it comes, not caught up in one call.
    int steps = 0;
    for (int t = 0; t < ticks; ++t)
        steps += engine.Advance(1);
    return steps;
}

TEST(LightingTables, WheelCurvesAndScales) {
    EXPECT_EQ(Wheel(0), (Rgb{255, 1, 0}));
    EXPECT_EQ(Wheel(31), (Rgb{255, 255, 0}));
    EXPECT_EQ(Wheel(32), (Rgb{248, 255, 0}));
    EXPECT_EQ(Wheel(63), (Rgb{0, 255, 0}));
    // Wheel repeats after 192 entries.
    EXPECT_EQ(Wheel(192), Wheel(0));

    const auto& breathing = BreathingCurve();
    // The breathing curve rises through its first 64 entries, holds 255 at 63 and 64, and comes
    // back to 0 at 127.
    EXPECT_EQ(breathing[0], 0);
    EXPECT_EQ(breathing[10], 10);
    EXPECT_EQ(breathing[62], 248);
    EXPECT_EQ(breathing[63], 255);
    EXPECT_EQ(breathing[64], 255);
    EXPECT_EQ(breathing[127], 0);
    EXPECT_TRUE(std::is_sorted(breathing.begin(), breathing.begin() + 64));
    const auto& shortCurve = ShortBreathingCurve();
    EXPECT_EQ(shortCurve[0], 22);
    EXPECT_EQ(shortCurve[47], 255);
    EXPECT_EQ(shortCurve[95], 22);
    const auto& pulse = PulseCurve();
    EXPECT_EQ(pulse[5], 33);
    EXPECT_EQ(pulse[24], 255);
    EXPECT_EQ(pulse[25], 248);
    EXPECT_EQ(pulse[88], 0);
    EXPECT_TRUE(std::all_of(pulse.begin() + 88, pulse.end(), [](uint8_t v) { return v == 0; }));

    // Level 135 for brightness 2 is the value the later static and sync expectations use.
    EXPECT_EQ(BrightnessLevel(0), 0);
    EXPECT_EQ(BrightnessLevel(2), 135);
    EXPECT_EQ(BrightnessLevel(9), 255); // out of range: the brightest
    // KeyboardPacing(effect, speed) is the number of ticks per step; at speed 2, effect 30 gets 0.
    EXPECT_EQ(KeyboardPacing(1, 4), 1);
    EXPECT_EQ(KeyboardPacing(1, 0), 5);
    EXPECT_EQ(KeyboardPacing(16, 0), 3);
    EXPECT_EQ(KeyboardPacing(30, 0), 1);
    EXPECT_EQ(KeyboardPacing(30, 2), 0);
}

TEST(LightingTables, CyclicStepAndDecay) {
    struct Row {
        bool back;
        uint8_t n, counter, s, expected;
    };
    // The rows cover stepping forward and backward, including the wrap at both ends, for curve
    // lengths 128 and 96.
    for (const Row& r : {Row{false, 128, 0, 1, 1}, Row{false, 128, 127, 1, 0}, Row{false, 96, 95, 3, 0},
                         Row{true, 128, 5, 1, 4}, Row{true, 128, 0, 1, 127}, Row{true, 96, 1, 3, 93}})
        EXPECT_EQ(CyclicStep(r.back, r.n, r.counter, r.s), r.expected)
            << int(r.counter) << " back " << r.back;

    struct DecayRow {
        uint8_t level;
        int kind;
        uint8_t expected;
    };
    // The rows fix the fade per kind at several levels: for example, kind 0 takes 255 to 215 and 1
    // to 0, so a fade always ends dark; kind 29 takes 150 to 105.
    for (const DecayRow& r :
         {DecayRow{0, 0, 0}, DecayRow{255, 0, 215}, DecayRow{100, 0, 70}, DecayRow{40, 0, 25},
          DecayRow{40, 7, 30}, DecayRow{20, 0, 12}, DecayRow{5, 0, 4}, DecayRow{1, 0, 0},
          DecayRow{150, 29, 105}, DecayRow{90, 29, 65}, DecayRow{20, 29, 15}})
        EXPECT_EQ(Decay(r.level, r.kind), r.expected) << int(r.level) << " kind " << r.kind;
}

TEST(KeyboardLayout, EveryLedOnceInEachOrder) {
    const auto& layout = KeyboardLayout();
    std::vector<uint8_t> inMatrix;
    // Every LED in the matrix, kNone cells skipped, is collected and sorted; adjacent_find then
    // finds no repeat, so each LED sits in one cell only.
    for (const auto& column : layout.matrix)
        for (uint8_t led : column)
            if (led != KeyboardLedLayout::kNone) inMatrix.push_back(led);
    std::ranges::sort(inMatrix);
    EXPECT_EQ(std::ranges::adjacent_find(inMatrix), inMatrix.end());
    auto sorted = [](std::vector<uint8_t> v) {
        std::ranges::sort(v);
        return v;
    };
    // The wave and ring orders must hold exactly the matrix's LEDs, each once.
    EXPECT_EQ(sorted(layout.waveOrder), inMatrix);
    EXPECT_EQ(sorted(layout.ringOrder), inMatrix);
    EXPECT_EQ(layout.matrix[0][1], 120); // M1
    EXPECT_EQ(layout.matrix[1][1], 21);
    // The centre LED is ring 0, where ring effects start.
    EXPECT_EQ(layout.ringOf[layout.centre], 0);
}

TEST(LightingEngine, PacingFollowsSpeed) {
    struct Row {
        int effect, speed, ticks, steps;
    };
    // Worked examples: effect 1 paces 5 ticks at speed 0, so 20 ticks give 4 steps; effect 16
    // gives 10 steps in 30 ticks at both speed 4 and speed 0.
    for (const Row& r :
         {Row{1, 4, 20, 20}, Row{1, 0, 20, 4}, Row{5, 2, 30, 10}, Row{16, 4, 30, 10}, Row{16, 0, 30, 10}}) {
        LightingEngine engine(Family::Keyboard, 170);
        engine.SetState(State(r.effect, 4, r.speed));
        engine.Advance(0);
        EXPECT_EQ(StepsOver(engine, r.ticks), r.steps) << "effect " << r.effect << " speed " << r.speed;
    }
    LightingEngine pad(Family::PadOrHeadset, 15);
    pad.SetState(State(2, 4, 4));
    pad.Advance(0);
    // The pad steps every 7 ticks, so 70 ticks give exactly 10 steps.
    EXPECT_EQ(pad.TicksToNextStep(), 7u);
    EXPECT_EQ(StepsOver(pad, 70), 10);
    // A long gap runs a few steps, not all it missed.
    EXPECT_EQ(pad.Advance(7000), LightingEngine::kMaxCatchUpSteps);
}

TEST(LightingEngine, BrightnessZeroIsDarkForEveryEffect) {
    struct Kind {
        Family family;
        size_t leds;
        int firstEffect, lastEffect;
    };
    // The loops cover every effect of each family, with colourful on and off, at brightness 0.
    // Custom colours, an external colour, a sequence and a key press every 50 ticks must all still
    // leave every frame dark.
    for (const Kind& k : {Kind{Family::Keyboard, 170, 0, 31}, Kind{Family::PadOrHeadset, 15, 0, 10},
                          Kind{Family::Mouse, 15, 0, 10}})
        for (int effect = k.firstEffect; effect <= k.lastEffect; ++effect)
            for (bool colourful : {false, true}) {
                LightingEngine engine(k.family, k.leds);
                engine.SetState(State(effect, 0, 4, colourful));
                engine.SetCustomColours(std::vector<uint32_t>(k.leds, 0xFFFFFFFF));
                engine.SetExternalColour({255, 255, 255});
                engine.SetSequence({SequenceRecord{1, 0, 4, 0, 0, 255, 255, 255}}); // its own brightness 0
                engine.Advance(0);
                for (int t = 0; t < 400; ++t) {
                    if (t % 50 == 0) engine.KeyEvent(49, 1);
                    engine.Advance(1);
                    ASSERT_TRUE(Dark(engine.Frame()))
                        << "family " << int(k.family) << " effect " << effect << " tick " << t;
                }
            }
}

TEST(LightingEngine, BaseStepsShowTheirColours) {
    LightingEngine pad(Family::PadOrHeadset, 15);
    pad.SetState(State(3, 2, 0, false)); // static
    pad.Advance(0);
    // Static at brightness 2 shows the effect colour at BrightnessLevel(2), and the frame never
    // changes, so it is not animated.
    EXPECT_EQ(pad.Frame()[7], Pack({200, 100, 50}, 135));
    EXPECT_FALSE(pad.Animated());

    // The headset's wave: LED i shows wheel entry (phase + 1 + 16 i), the phase one entry per step.
    pad.SetState(State(0, 4, 4, true));
    pad.Advance(0);
    // For LED 2, the term 16 i is 32; phase 1 after Advance(0) gives entry 34. Seven ticks are one
    // pad step, so the phase moves to 2.
    EXPECT_EQ(pad.Frame()[2], Pack(Wheel(1 + 1 + 32), 255));
    pad.Advance(7);
    EXPECT_EQ(pad.Frame()[2], Pack(Wheel(2 + 1 + 32), 255));
    EXPECT_TRUE(pad.Animated());

    // Breathing follows the curve; off is dark.
    pad.SetState(State(2, 4, 4, false));
    pad.Advance(0);
    // The first rendered frame already shows curve entry 1.
    EXPECT_EQ(LevelOf(pad.Frame()[0]), BreathingCurve()[1]);
    pad.SetState(State(8));
    pad.Advance(0);
    EXPECT_TRUE(Dark(pad.Frame()));

    LightingEngine keyboard(Family::Keyboard, 170);
    keyboard.SetState(State(17, 4, 4));
    keyboard.Advance(0);
    // Effect 17 on the keyboard puts wheel entry 174 on LED 30 in the first frame.
    EXPECT_EQ(keyboard.Frame()[30], Pack(Wheel(174), 255));
}

TEST(LightingEngine, ReactiveKeysLightAndFade) {
    LightingEngine engine(Family::Keyboard, 170);
    engine.SetState(State(7));
    engine.Advance(0);
    EXPECT_TRUE(Dark(engine.Frame()));
    engine.KeyEvent(49, 1);
    // Value 1 is a press and 2 a release; only the press lights its key.
    engine.KeyEvent(50, 2); // releases do nothing
    engine.Advance(1);
    EXPECT_GT(LevelOf(engine.Frame()[49]), 200);
    EXPECT_EQ(LevelOf(engine.Frame()[50]), 0);
    engine.Advance(1);
    engine.Advance(1);
    // Two more steps take the key below 200, and 40 further ticks fade it to dark.
    EXPECT_LT(LevelOf(engine.Frame()[49]), 200);
    for (int t = 0; t < 40; ++t)
        engine.Advance(1);
    EXPECT_TRUE(Dark(engine.Frame()));
}

// The mouse lights its 15 LEDs in 7 groups; a click starts its reactive fade at full level.
TEST(LightingEngine, MouseStepsLightItsGroupsAndAClickFades) {
    // Each row lists the LEDs of one group, with repeats where a group has fewer than three; the
    // loops compare every LED with its group's first.
    constexpr std::array<std::array<int, 3>, 7> kGroups{
        {{0, 13, 13}, {1, 12, 12}, {2, 11, 11}, {3, 10, 10}, {4, 9, 9}, {5, 8, 8}, {6, 14, 7}}};
    LightingEngine mouse(Family::Mouse, 15);
    mouse.SetState(State(0)); // colourful wave
    mouse.Advance(0);
    for (size_t g = 0; g < kGroups.size(); ++g)
        for (int led : kGroups[g])
            EXPECT_EQ(mouse.Frame()[static_cast<size_t>(led)], Pack(Wheel(1 + 1 + 7 * g), 255)) << led;

    mouse.SetState(State(5)); // group wave: one group lights, the others fade behind it
    // Every tick of a long run is checked, so no group ever shows two different values across its
    // LEDs.
    for (int t = 0; t < 7 * 8 * 7; ++t) {
        mouse.Advance(1);
        for (const auto& group : kGroups)
            for (int led : group)
                ASSERT_EQ(mouse.Frame()[static_cast<size_t>(led)],
                          mouse.Frame()[static_cast<size_t>(group[0])]);
    }
    EXPECT_TRUE(mouse.Animated());

    mouse.SetState(State(6, 4, 4, false)); // reactive fade in the effect colour
    mouse.Advance(0);
    EXPECT_TRUE(Dark(mouse.Frame()));
    mouse.KeyEvent(0, 1);
    mouse.Advance(7);
    // One 7-tick step after the click shows LED 14 at full level; the next step has decayed it to
    // 240.
    EXPECT_EQ(mouse.Frame()[14], Pack({200, 100, 50}, 255));
    mouse.Advance(7);
    EXPECT_EQ(LevelOf(mouse.Frame()[14]), 240);
    for (int t = 0; t < 20 * 7; ++t)
        mouse.Advance(1);
    EXPECT_TRUE(Dark(mouse.Frame()));

    mouse.SetState(State(7, 4, 4, false)); // four-colour breathing shows the first of its colours
    mouse.Advance(0);
    // The mask keeps the colour bits and drops the level, so this checks the colour while the
    // breathing level varies.
    EXPECT_EQ(mouse.Frame()[3] & 0xFFFFFF, Pack(kFourColours[0], 0));
    mouse.SetState(State(9));
    mouse.Advance(0);
    EXPECT_TRUE(Dark(mouse.Frame()));
    EXPECT_FALSE(mouse.Animated());
}

TEST(LightingEngine, SequencesAndLedRecords) {
    LightingEngine engine(Family::Keyboard, 170);
    engine.SetState(State(19));
    engine.Advance(0);
    // Effect 19 with no sequence set renders dark.
    EXPECT_TRUE(Dark(engine.Frame())); // no steps: off

    // Static red for 100 ms, then a step of time 0 and one of negative time (one step each), then green.
    auto step = [](uint8_t kind, uint8_t r, uint8_t g, int32_t ms) {
        // The millisecond time is copied into bytes 16 to 19 of the record in host byte order.
        SequenceRecord s{kind, 4, 4, 0, 0, r, g, 0};
        std::memcpy(s.data() + 16, &ms, sizeof ms);
        return s;
    };
    // The records of time 0 and of negative time each last exactly one step, so green is showing
    // within the 13 ticks counted here.
    engine.SetSequence({step(1, 255, 0, 100), step(1, 0, 0, 0), step(1, 0, 0, -5), step(1, 0, 255, 1000)});
    engine.Advance(1);
    EXPECT_EQ(engine.Frame()[0], Pack({255, 0, 0}, 255));
    for (int t = 0; t < 12; ++t)
        engine.Advance(1);
    EXPECT_EQ(engine.Frame()[0], Pack({0, 255, 0}, 255));

    // Thousands of steps of time 0: one step per tick, never a spin.
    engine.SetSequence(std::vector<SequenceRecord>(5000, step(4, 0, 0, 0)));
    // Each tick runs one record, so three ticks return 3 instead of running the zero-time records
    // in a loop.
    EXPECT_EQ(engine.Advance(3), 3);

    // A record overrides its LED after every step.
    engine.SetState(State(6, 4, 4, false));
    // LED 0 gets its record's static colour at brightness 2 (level 135); LED 1 is forced off; LED
    // 2 has no record and keeps the effect colour at level 255.
    engine.SetLedRecords({LedRecord{kLedStatic, 2, 0, 0, 0, 1, 2, 3}, LedRecord{kLedOff}});
    engine.Advance(0);
    EXPECT_EQ(engine.Frame()[0], Pack({1, 2, 3}, 135));
    EXPECT_EQ(engine.Frame()[1], 0u);
    EXPECT_EQ(engine.Frame()[2], Pack({200, 100, 50}, 255));
}

TEST(LightingEngine, CommonEffectsMapEachFamily) {
    EXPECT_EQ(CommonEffectOf(Family::Keyboard, 23), CommonEffect::Blink);
    // Keyboard effect 1 has no common equivalent, so the lookup returns nullopt.
    EXPECT_EQ(CommonEffectOf(Family::Keyboard, 1), std::nullopt);
    EXPECT_EQ(EffectOfCommon(Family::PadOrHeadset, CommonEffect::Breathing), 2);
    EXPECT_EQ(EffectOfCommon(Family::Mouse, CommonEffect::Off), 9);
    EXPECT_EQ(EffectOfCommon(Family::PadOrHeadset, CommonEffect::Off), 8);

    SyncLighting sync;
    LightInfo p = State(0, 2, 4, false);
    sync.Start(CommonEffect::Static, p);
    // Static sync uses the same brightness table: brightness 2 gives level 135.
    EXPECT_EQ(sync.Entry(), Pack({200, 100, 50}, 135));
    EXPECT_FALSE(sync.Animated());
    sync.Start(CommonEffect::Breathing, State(0, 4, 4, false));
    // Sync breathing paces 7 ticks per step like the pad. After one step, the entry's level is the
    // curve value scaled by 255/256.
    EXPECT_EQ(sync.TicksToNextStep(), 7u);
    EXPECT_TRUE(sync.Advance(7));
    EXPECT_EQ(LevelOf(sync.Entry()), 255 * BreathingCurve()[2] / 256);
    sync.Start(CommonEffect::Off, p);
    EXPECT_EQ(sync.Entry(), 0u);
}

TEST(LightingThread, RunsWhenWokenAndSleepsWhileInactive) {
    std::atomic<int> calls{0};
    std::promise<void> ran;
    std::atomic<bool> signalled{false};
    LightingThread thread(std::chrono::milliseconds(1), [&](uint32_t, bool changed) -> uint32_t {
        ++calls;
        // The exchange lets only the first changed call fulfil the promise; a second set_value
        // would throw.
        if (changed && !signalled.exchange(true)) ran.set_value();
        return 0; // only when woken
    });
    thread.Start();
    thread.Wake();
    // Inactive: the wake is kept until activation.
    EXPECT_EQ(calls.load(), 0);
    thread.SetActive(true);
    ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    thread.Stop();
    EXPECT_FALSE(thread.Running());
    // The wake that was kept caused exactly one call, and returning 0 asked for no further tick.
    EXPECT_EQ(calls.load(), 1);
}

// Everything other threads hand the engine while its thread steps it: no data race (run under TSan).
TEST(LightingThread, StepsWhileOtherThreadsChangeTheEngine) {
    LightingEngine engine(Family::Keyboard, 170);
    std::atomic<int> steps{0};
    // Returning 1 asks the thread to call again after a tick, so it keeps stepping the engine on
    // its own.
    LightingThread thread(std::chrono::microseconds(200), [&](uint32_t ticks, bool) -> uint32_t {
        steps += engine.Advance(ticks);
        return 1;
    });
    thread.Start();
    thread.SetActive(true);
    for (int i = 0; i < 300; ++i) {
        // The state, key, external colour and, every tenth pass, the LED records, sequence and
        // custom colours change while the thread steps the engine.
        engine.SetState(State(1 + i % 30, 4, i % 5));
        engine.KeyEvent(i % 170, 1);
        engine.SetExternalColour({static_cast<uint8_t>(i), 0, 0});
        if (i % 10 == 0) {
            engine.SetLedRecords(std::vector<LedRecord>(170, LedRecord{kLedBlink, 4, 4}));
            engine.SetSequence({SequenceRecord{1, 4, 4}});
            engine.SetCustomColours(std::vector<uint32_t>(170, 0xFFFFFFFF));
        }
        thread.Wake();
    }
    // At least one step must have run before Stop, so the writes really overlapped with stepping.
    EXPECT_TRUE(Eventually([&] { return steps.load() > 0; }));
    thread.Stop();
}

} // namespace
} // namespace talonyx::lighting
