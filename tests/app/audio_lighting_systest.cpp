// Lights that follow the sound, end to end: a private PulseAudio daemon with a null sink as the default
// output, the real audio capture companion, the audio daemon of the program and the keyboard device
// object driving the emulated keyboard with host frames in audio routine 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "app/audio_capture_worker.h"
#include "devices/emulated_device_rig.h"
#include "devices/keyboard_device.h"
#include "emulator/emulator.h"
#include "emulator/firmware_model.h"
#include "lighting/keyboard_led_layout.h"
#include "support/private_pulse.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The keyboard below reads its default data from this source folder, including the "orvel_light"
// configuration and the keyboard.xml page description.
const std::filesystem::path kDataFolder = std::filesystem::path(TALONYX_SOURCE_DIR) / "DefaultData";
// The companion must sit next to the test binary; SetUp fails the test when it is missing, unlike
// a missing PulseAudio daemon, which only skips it.
const std::filesystem::path kCompanion =
    std::filesystem::path(TALONYX_BINARY).parent_path() / "talonyx-audio-capture";

// A page binding with no widgets behind it, so the keyboard device runs headless. It offers one
// button per keyboard position, named key_k and light_k for position k. Every button counts as
// visible, the colour and enable calls do nothing, and selecting a tab always succeeds.
class NullPage final : public DevicePageBinding {
public:
    std::vector<PageButton> SelectPanelButtons() override {
        std::vector<PageButton> buttons;
        for (size_t k = 0; k < kKeyboardPositions; ++k)
            buttons.push_back({"key_" + std::to_string(k), "light_" + std::to_string(k)});
        return buttons;
    }
    bool ButtonVisible(size_t) const override { return true; }
    void ShowButtonColour(size_t, uint32_t, uint8_t) override {}
    void EnableButton(size_t, bool) override {}
    bool SelectTabPage(std::string_view, int) override { return true; }
    void Refresh() override {}
    void ReloadProfileList() override {}
};

// Members are built in declaration order and destroyed in reverse. That order puts home before
// dataHome, which takes its path, and backends before keyboard, which is built on it. TearDown
// stops the worker and lighting while all of them still exist.
class AudioLighting : public testing::Test {
protected:
    void SetUp() override {
        if (!pulse.Up()) GTEST_SKIP() << "no PulseAudio daemon could be started here";
        ASSERT_TRUE(std::filesystem::exists(kCompanion)) << kCompanion;
        // The emulator's backend is added before the cable is plugged and the wired transport is
        // opened on its command collection.
        backends.Add(emulator.Backend());
        cable = emulator.Plug(emu::EmuKind::Keyboard, "kb");
        firmware = cable->Firmware();
        keyboard.SetModelName("keyboard");
        keyboard.SetProfileName("first");
        keyboard.SetConfigurationName("orvel_light");
        keyboard.SetDefaultDataFolder(kDataFolder);
        keyboard.SetPageDescriptionPath("keyboard.xml");
        keyboard.SetKeyCount(static_cast<int>(kKeyboardPositions));
        keyboard.SetLedCount(static_cast<int>(kKeyboardPositions));
        keyboard.SetPageBinding(std::make_unique<NullPage>());
        keyboard.InitPage();
        auto& channel = keyboard.Channel();
        ASSERT_TRUE(channel.WiredTransport().Open(PathOf(*cable, emu::CollectionRole::Commands), true, true,
                                                  true, false));
        // The channel is put in connection mode 1 and marked open before the first read, and that
        // read must succeed before lighting starts.
        channel.SetConnectionMode(1);
        channel.SetOpen(true);
        ASSERT_EQ(keyboard.ReadDeviceState(), result::kSuccess);
        keyboard.StartLighting();

        // Routine 0 in red bars on a black background, at full brightness.
        AudioLightInfo colours;
        // Only mode and the foreground red are set, so every other field keeps its default. The
        // packed triple is what the keyboard takes as its colour selection.
        colours.mode = 0;
        colours.foreRed = 255;
        const auto packed = PackAudioLightInfo(colours);
        keyboard.SetColourSelection(packed[0], packed[1], packed[2]);

        AudioCompanion::Options options;
        options.executable = kCompanion;
        worker = std::make_unique<AudioCaptureWorker>(options);
        // Installed before the worker gets its target and starts, and before SetLightState, which
        // is the last step of SetUp.
        keyboard.SetEffectListener([w = worker.get()] { w->RefreshCapture(); });
        worker->SetTarget(&keyboard);
        worker->Start();
        keyboard.SetLightState(29 | 4 << 8, 0, 0, 0);
    }
    // The tone is ended first, then the worker is stopped before the listener that points at it is
    // cleared, and only then does lighting stop.
    void TearDown() override {
        test::End(tone);
        if (worker) worker->Stop();
        keyboard.SetEffectListener({});
        keyboard.StopLighting();
    }

    void PlayLowTone() {
        test::End(tone);
        // sox writes 20 s of a 60 Hz sine at volume 0.9 as WAV to its output, played through the
        // private daemon. Any earlier tone is ended first, so at most one plays.
        tone = pulse.Play("sox -q -n -t wav - synth 20 sine 60 vol 0.9");
    }

    // The red of the last host frame at the emulated LED of page position `position`.
    std::optional<int> RedAt(size_t position) const {
        // A position's LED number is its index in the emulated model's position list, and each
        // frame holds three bytes per LED with red first. If the position is the third entry, led
        // is 2 and the red is byte 6. The result is nullopt before any frame arrives or for a
        // position the model lacks.
        const auto frames = firmware->LightingFrames();
        if (frames.empty()) return std::nullopt;
        size_t led = 0;
        for (size_t p : emu::KeyboardModelPositions()) {
            if (p == position) return frames.back().at(3 * led);
            ++led;
        }
        return std::nullopt;
    }
    // Bottom-row LEDs of the bass columns 1-3 and of treble columns 12-14.
    std::vector<size_t> Column(std::initializer_list<size_t> columns) const {
        std::vector<size_t> out;
        for (size_t c : columns)
            out.push_back(lighting::KeyboardLayout().matrix[c][5]);
        return out;
    }
    bool Lit(const std::vector<size_t>& leds) const {
        // A missing reading counts as 0 here and as 255 in Dark, so before the first frame no LED
        // is either lit or dark.
        return std::ranges::all_of(leds, [&](size_t p) { return RedAt(p).value_or(0) > 200; });
    }
    bool Dark(const std::vector<size_t>& leds) const {
        return std::ranges::all_of(leds, [&](size_t p) { return RedAt(p).value_or(255) < 10; });
    }
    // Polls every 20 ms and returns true as soon as f holds. Once the deadline has passed it
    // returns false without checking f again, but f is always checked at least once.
    template <class F> bool Within(std::chrono::seconds limit, F&& f) {
        const auto deadline = Clock::now() + limit;
        while (!f()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    test::PrivatePulse pulse;
    test::TempDir home;
    ScopedDataHome dataHome{home.path()};
    emu::Emulator emulator;
    HidBackends backends;
    std::shared_ptr<emu::UsbDevice> cable;
    std::shared_ptr<emu::Firmware> firmware;
    CTirevaleKeyboardDevice keyboard{backends};
    std::unique_ptr<AudioCaptureWorker> worker;
    pid_t tone = -1;
};

TEST_F(AudioLighting, ALoudLowToneRaisesTheBassBarsSilenceLetsThemFallAndARestartedCompanionBringsThemBack) {
    const auto bass = Column({1, 2, 3});
    const auto treble = Column({12, 13, 14});
    // The companion must run before the tone starts, or the first bars could be missed.
    ASSERT_TRUE(Within(10s, [&] { return worker->Companion().Running(); }));

    PlayLowTone();
    ASSERT_TRUE(Within(10s, [&] { return Lit(bass); })) << "no bass bars while the tone plays";
    // A 60 Hz tone should leave the treble columns dark.
    EXPECT_TRUE(Dark(treble));

    test::End(tone);
    // The wait here is longer than the others, so the bars have time to fall after the tone ends.
    EXPECT_TRUE(Within(15s, [&] { return Dark(bass); })) << "the bars did not fall in silence";

    const pid_t first = worker->Companion().Pid();
    ::kill(first, SIGKILL);
    ASSERT_TRUE(
        Within(10s, [&] { return worker->Companion().Running() && worker->Companion().Pid() != first; }));
    EXPECT_EQ(worker->Companion().Starts(), 2);
    PlayLowTone();
    EXPECT_TRUE(Within(10s, [&] { return Lit(bass); })) << "no bars after the restart";
}

} // namespace
} // namespace talonyx
