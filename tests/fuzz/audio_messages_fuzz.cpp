// What the audio capture companion sends, as the program reads it: packets cut from the input (a
// length byte, then that many bytes), decoded, analysed into bands and fed with the levels to a
// keyboard's engine running the sound-driven effects, whose routine the input also picks.
//
// Invariants: bands are never negative; the frame keeps its size; effect 30 shows exactly the low
// bytes of the levels; nothing the companion sends ends the program.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <array>
#include <span>

#include "lighting/audio_capture_messages.h"
#include "lighting/audio_spectrum.h"
#include "lighting/lighting_engine.h"

namespace {

using namespace talonyx;

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::span<const uint8_t> in(data, size);
    AudioLightInfo colours;
    colours.mode = in[0] % 9; // the seven routines and two that draw nothing
    colours.sevenColour = in[0] >> 7;
    colours.foreRed = 200;
    LightInfo state;
    state.effect = in[1] & 1 ? 30 : 29;
    state.brightness = 4;
    in = in.subspan(2);

    lighting::LightingEngine engine(lighting::Family::Keyboard, 170);
    engine.SetAudioColours(colours);
    engine.SetState(state);
    engine.Advance(0);
    lighting::AudioSpectrum spectrum;
    std::array<int32_t, lighting::kLevelCount> levels{};
    while (!in.empty()) {
        const size_t length = std::min<size_t>(in[0] * 9u, in.size() - 1);
        const auto packet = in.subspan(1, length);
        in = in.subspan(1 + length);
        const auto message = audio::DecodeMessage(packet);
        if (!message || message->data.empty()) continue;
        if (message->kind == audio::kSamplesKind) {
            if (const auto bands = spectrum.Analyse(message->data)) {
                for (const int32_t b : *bands)
                    Check(b >= 0);
                engine.FeedAudioSpectrum(*bands);
            }
        } else if (message->kind == audio::kLevelsKind && lighting::ReadLevels(message->data, levels)) {
            engine.FeedAudioLevels(levels);
        }
        engine.Advance(2);
        Check(engine.Frame().size() == 170);
        if (state.effect == 30) {
            const uint32_t expected =
                lighting::Pack({static_cast<uint8_t>(levels[0]), static_cast<uint8_t>(levels[1]),
                                static_cast<uint8_t>(levels[2])},
                               255);
            Check(engine.Frame()[0] == expected);
        }
    }
    return 0;
}
