// CPU per step of each keyboard effect over 170 LEDs (the lighting engine alone, colourful and with
// keys pressed now and then so the reactive effects have work).
#include <benchmark/benchmark.h>

#include <array>

#include "lighting/lighting_engine.h"

namespace {

using namespace talonyx;
using namespace talonyx::lighting;

void KeyboardEffectStep(benchmark::State& state) {
    const int effect = static_cast<int>(state.range(0));
    LightingEngine engine(Family::Keyboard, 170);
    LightInfo light;
    light.effect = static_cast<uint8_t>(effect);
    light.brightness = 4;
    light.speed = 4;
    light.colourful = 1;
    engine.SetState(light);
    engine.SetCustomColours(std::vector<uint32_t>(170, 0xFF2040FFu));
    engine.Advance(0);
    int n = 0;
    for (auto _ : state) {
        if (++n % 16 == 0) engine.KeyEvent(n % 126, 1);
        // One tick is one step at speed 4 for every effect but 16 (every third tick) and 29 (every
        // second).
        benchmark::DoNotOptimize(engine.Advance(effect == 16 ? 3 : effect == 29 ? 2 : 1));
        benchmark::DoNotOptimize(engine.Frame().data());
    }
    state.SetLabel("effect " + std::to_string(effect));
}
BENCHMARK(KeyboardEffectStep)->DenseRange(1, 30);

// One step of each of the seven sound-driven routines of effect 29 with fresh band values before
// every step (the companion delivers about every second step), seven-colour on.
void AudioRoutineStep(benchmark::State& state) {
    LightingEngine engine(Family::Keyboard, 170);
    AudioLightInfo colours;
    colours.mode = static_cast<uint8_t>(state.range(0));
    colours.sevenColour = 1;
    engine.SetAudioColours(colours);
    LightInfo light;
    light.effect = 29;
    light.brightness = 4;
    engine.SetState(light);
    engine.Advance(0);
    std::array<int32_t, 25> bands{};
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (size_t j = 0; j < bands.size(); ++j)
            bands[j] = static_cast<int32_t>((n * 37 + j * 211) % 2400);
        engine.FeedAudioSpectrum(bands);
        benchmark::DoNotOptimize(engine.Advance(2));
        benchmark::DoNotOptimize(engine.Frame().data());
    }
    state.SetLabel("routine " + std::to_string(state.range(0)));
}
BENCHMARK(AudioRoutineStep)->DenseRange(0, 6);

void PadBreathingStep(benchmark::State& state) {
    LightingEngine engine(Family::PadOrHeadset, 15);
    LightInfo light;
    light.effect = 2;
    light.brightness = 4;
    light.speed = 4;
    engine.SetState(light);
    engine.Advance(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Advance(7));
}
BENCHMARK(PadBreathingStep);

} // namespace
