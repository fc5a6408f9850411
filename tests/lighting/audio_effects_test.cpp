#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "lighting/audio_spectrum.h"
#include "lighting/keyboard_led_layout.h"
#include "lighting/lighting_engine.h"

namespace talonyx::lighting {
namespace {

using L = KeyboardLedLayout;

std::vector<uint8_t> Message(const std::vector<int32_t>& values) {
    std::vector<uint8_t> bytes(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) {
        const auto v = static_cast<uint32_t>(values[i]);
        for (size_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    return bytes;
}

TEST(AudioSpectrum, EveryThirdAnalysisReachesTheKeyboardWithSmoothedBands) {
    std::vector<int32_t> samples(kSampleCount, 0);
    samples[0] = 400; // band 0: differences 400, 800, 0, 0
    samples[1] = -800;
    samples[4] = 1000; // not in any band
    samples[5] = 40;   // band 1
    const auto data = Message(samples);
    AudioSpectrum analysis;
    EXPECT_FALSE(analysis.Analyse(data));
    EXPECT_EQ(analysis.CurrentBands()[0], 300);
    EXPECT_EQ(analysis.CurrentBands()[1], 10);
    EXPECT_FALSE(analysis.Analyse(data)); // no change: the band keeps a quarter
    EXPECT_EQ(analysis.CurrentBands()[0], 75);
    const auto delivered = analysis.Analyse(data);
    ASSERT_TRUE(delivered);
    EXPECT_EQ((*delivered)[0], 18);
    EXPECT_EQ((*delivered)[1], 0);
    EXPECT_TRUE(std::all_of(delivered->begin() + 2, delivered->end(), [](int32_t b) { return b == 0; }));
}

TEST(AudioSpectrum, UntrustedLengthsAndValues) {
    AudioSpectrum analysis;
    // Longer than 500 values: the excess is ignored.
    std::vector<int32_t> values(kSampleCount + 100, 1000);
    analysis.Analyse(Message(values));
    EXPECT_EQ(analysis.CurrentBands()[24], 1000);
    // Empty data and a lone partial value change nothing and do not count as an analysis.
    EXPECT_FALSE(analysis.Analyse({}));
    EXPECT_FALSE(analysis.Analyse(std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(analysis.CurrentBands()[24], 1000);
    // Short data: the rest of the sample buffer stays as it was, so only band 0 changes.
    analysis.Analyse(Message({0, 0, 0, 0}));
    EXPECT_EQ(analysis.CurrentBands()[0], 1250);
    EXPECT_EQ(analysis.CurrentBands()[24], 250);

    // The largest swings saturate a band instead of wrapping it to a small or negative value.
    AudioSpectrum hostile;
    for (int i = 0; i < 6; ++i) {
        const int32_t v = i % 2 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
        hostile.Analyse(Message(std::vector<int32_t>(kSampleCount, v)));
        EXPECT_GE(hostile.CurrentBands()[0], 0);
    }
    EXPECT_EQ(hostile.CurrentBands()[3], std::numeric_limits<int32_t>::max());
}

TEST(AudioSpectrum, Heights) {
    EXPECT_EQ(Height(0), 600);
    EXPECT_EQ(Height(2000), 0);
    EXPECT_EQ(Height(3000), -300);
    EXPECT_EQ(ClampedHeight(3000), 500);
    EXPECT_EQ(ClampedHeight(1000), 300);
}

AudioLightInfo Colours(int mode, bool sevenColour = false) {
    AudioLightInfo a;
    a.mode = static_cast<uint8_t>(mode);
    a.backRed = 1;
    a.backGreen = 2;
    a.backBlue = 3;
    a.foreRed = 200;
    a.foreGreen = 100;
    a.foreBlue = 50;
    a.sevenColour = sevenColour ? 1 : 0;
    return a;
}

struct AudioKeyboard {
    explicit AudioKeyboard(int mode, int effect = 29, int brightness = 4) : engine(Family::Keyboard, 170) {
        LightInfo s;
        s.effect = static_cast<uint8_t>(effect);
        s.brightness = static_cast<uint8_t>(brightness);
        s.speed = 0;
        engine.SetAudioColours(Colours(mode));
        engine.SetState(s);
        engine.Advance(0);
    }
    void Feed(std::array<int32_t, kBandCount> bands) { engine.FeedAudioSpectrum(bands); }
    // One step of the routine.
    void Step() { engine.Advance(KeyboardPacing(29, 0)); }
    uint32_t At(size_t c, size_t r) const { return engine.Frame()[KeyboardLayout().matrix[c][r]]; }

    LightingEngine engine;
};

constexpr Rgb kBack{1, 2, 3};
constexpr Rgb kFore{200, 100, 50};
constexpr uint32_t kBarEntry = Pack(kFore, 255 * 255 / 256);
constexpr uint32_t kBackground = Pack(kBack, 255);

bool IsBar(uint32_t entry) {
    return entry == kBarEntry;
}

TEST(AudioEffects, SilenceFadesToTheBackgroundInColumns) {
    AudioKeyboard kb(0);
    std::array<int32_t, kBandCount> loud{};
    loud.fill(2500);
    kb.Feed(loud);
    kb.Step();
    EXPECT_TRUE(IsBar(kb.At(5, 0))); // negative height: the whole column
    EXPECT_TRUE(IsBar(kb.At(5, 5)));
    for (int i = 0; i < 200; ++i)
        kb.Step(); // between deliveries the routine sees silence; each bar falls back from its top
    const auto& layout = KeyboardLayout();
    for (size_t c = 0; c < L::kColumns; ++c)
        for (size_t r = 0; r < L::kRows; ++r)
            if (layout.matrix[c][r] != L::kNone) {
                EXPECT_EQ(kb.At(c, r), kBackground) << c << "," << r;
            }
}

TEST(AudioEffects, BarsOfFullBands) {
    struct Row {
        int mode;
        size_t band;   // the band (or the bands of a group) set to 2000
        size_t count;  // how many consecutive bands
        size_t fixed;  // the column (mode 0) or row (modes 5, 6) looked at
        bool alongRow; // true: walk the columns of row `fixed`
        std::vector<size_t> lit;
    };
    const std::vector<Row> rows{
        // mode 0: band 7 → height 0 → column 7 lights rows 1-5
        {0, 7, 1, 7, false, {1, 2, 3, 4, 5}},
        // mode 5: the bass group (bands 0-1) is the bottom row; 2000 per group lights columns 0-20
        {5, 0, 2, 5, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        AudioKeyboard kb(row.mode);
        std::array<int32_t, kBandCount> bands{};
        // a group value is the sum of its bands divided by 3
        for (size_t i = 0; i < row.count; ++i)
            bands[row.band + i] = row.count == 1 ? 2000 : 3000;
        kb.Feed(bands);
        kb.Step();
        const size_t n = row.alongRow ? L::kColumns : L::kRows;
        for (size_t i = 0; i < n; ++i) {
            const size_t c = row.alongRow ? i : row.fixed, r = row.alongRow ? row.fixed : i;
            if (KeyboardLayout().matrix[c][r] == L::kNone) continue;
            const bool expected = std::ranges::find(row.lit, i) != row.lit.end();
            EXPECT_EQ(IsBar(kb.At(c, r)), expected) << c << "," << r;
        }
    }
}

TEST(AudioEffects, SilenceInAlternatingRowsKeepsColumnZeroOfOddRowsLit) {
    AudioKeyboard kb(6);
    for (int i = 0; i < 30; ++i)
        kb.Step();
    for (size_t r = 0; r < L::kRows; ++r) {
        if (KeyboardLayout().matrix[0][r] == L::kNone) continue;
        EXPECT_EQ(IsBar(kb.At(0, r)), r % 2 == 1) << r;
        EXPECT_EQ(kb.At(5, r), kBackground);
    }
}

TEST(AudioEffects, ClampedRoutinesDrawShortBarsForHugeBands) {
    AudioKeyboard kb(1);
    std::array<int32_t, kBandCount> huge{};
    huge.fill(std::numeric_limits<int32_t>::max());
    kb.Feed(huge);
    kb.Step();
    // height 500: nL = nR = 12, so the left part (columns 0-8) shows no bar and the right one only
    // its first column.
    for (size_t c = 0; c < L::kColumns; ++c) {
        if (KeyboardLayout().matrix[c][2] == L::kNone) continue;
        EXPECT_EQ(IsBar(kb.At(c, 2)), c == 9) << c;
    }
}

TEST(AudioEffects, ModesOutsideTheSevenLeaveTheFrameAsItIs) {
    AudioKeyboard kb(0);
    std::array<int32_t, kBandCount> loud{};
    loud.fill(2000);
    kb.Feed(loud);
    kb.Step();
    const auto before = kb.engine.Frame();
    kb.engine.SetAudioColours(Colours(7));
    kb.Feed(loud);
    for (int i = 0; i < 5; ++i)
        kb.Step();
    EXPECT_EQ(kb.engine.Frame(), before);
}

TEST(AudioEffects, BeatTriggerSeedsAWaveEveryThirdLoudDelivery) {
    AudioKeyboard kb(2);
    const uint8_t centre = KeyboardLayout().matrix[10][2];
    std::array<int32_t, kBandCount> loud{};
    loud.fill(2000); // b = 25 per delivery
    auto centreLevel = [&] { return LevelOf(kb.engine.Frame()[centre]); };
    for (int delivery = 1; delivery <= 6; ++delivery) {
        kb.Feed(loud);
        kb.Step();
        const bool seeded = delivery % 3 == 0;
        // a seeded key lights at full level and has decayed once: 255 - 45
        EXPECT_EQ(centreLevel() == 255 * 210 / 256, seeded) << delivery;
        for (int i = 0; i < 12; ++i)
            kb.Step(); // let the wave pass and fade
    }
    // The bands went to the trigger, not to the routine; silence does not add up to a beat.
    for (int delivery = 0; delivery < 10; ++delivery) {
        kb.Feed({});
        kb.Step();
        EXPECT_NE(centreLevel(), 255 * 210 / 256);
    }
}

TEST(AudioEffects, ExternalColourAtTheBrightnessLevel) {
    for (const int brightness : {0, 2, 4}) {
        AudioKeyboard kb(0, 30, brightness);
        kb.engine.FeedAudioLevels(std::vector<int32_t>{0x110, 0x20, -1, 999, 999, 999});
        kb.engine.Advance(0); // a new colour shows without waiting for a tick
        const uint32_t expected = Pack({0x10, 0x20, 0xFF}, BrightnessLevel(brightness));
        EXPECT_TRUE(std::ranges::all_of(kb.engine.Frame(), [&](uint32_t e) { return e == expected; }))
            << brightness;
    }
}

} // namespace
} // namespace talonyx::lighting
