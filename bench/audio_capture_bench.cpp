// The processor time of the sound-driven lighting while music plays: the audio capture companion
// (capture, spectrum, messages) and the program's side (supervision, analysis, effect 29 in routine 0
// and the host frames to the emulated keyboard), both as a share of one core over a fixed span of
// wall time. Runs on a private PulseAudio daemon with a null sink; music is pink noise pulsing at two
// beats a second over all bands. A second case runs with the keyboard on a device effect: the
// companion must then not capture at all.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/audio_capture_worker.h"
#include "devices/emulated_device_rig.h"
#include "devices/keyboard_device.h"
#include "emulator/emulator.h"
#include "support/private_pulse.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

using namespace std::chrono_literals;

constexpr auto kSpan = 10s;

double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// utime + stime of another process from /proc, in seconds; 0 when it is gone.
double CpuSecondsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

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

void Run(benchmark::State& state, int effect) {
    test::PrivatePulse pulse;
    if (!pulse.Up()) {
        state.SkipWithError("no PulseAudio daemon could be started");
        return;
    }
    test::TempDir home;
    ScopedDataHome dataHome(home.path());
    emu::Emulator emulator;
    HidBackends backends;
    backends.Add(emulator.Backend());
    auto cable = emulator.Plug(emu::EmuKind::Keyboard, "kb");
    CTirevaleKeyboardDevice keyboard(backends);
    keyboard.SetModelName("keyboard");
    keyboard.SetProfileName("first");
    keyboard.SetConfigurationName("orvel_light");
    keyboard.SetDefaultDataFolder(TALONYX_DEFAULT_DATA);
    keyboard.SetPageDescriptionPath("keyboard.xml");
    keyboard.SetKeyCount(static_cast<int>(kKeyboardPositions));
    keyboard.SetLedCount(static_cast<int>(kKeyboardPositions));
    keyboard.SetPageBinding(std::make_unique<NullPage>());
    keyboard.InitPage();
    auto& channel = keyboard.Channel();
    channel.WiredTransport().Open(PathOf(*cable, emu::CollectionRole::Commands), true, true, true, false);
    channel.SetConnectionMode(1);
    channel.SetOpen(true);
    keyboard.ReadDeviceState();
    keyboard.StartLighting();
    AudioLightInfo colours;
    colours.foreRed = 255;
    const auto packed = PackAudioLightInfo(colours);
    keyboard.SetColourSelection(packed[0], packed[1], packed[2]);

    AudioCompanion::Options options;
    options.executable = TALONYX_AUDIO_COMPANION;
    AudioCaptureWorker worker(options);
    keyboard.SetEffectListener([&worker] { worker.RefreshCapture(); });
    worker.SetTarget(&keyboard);
    worker.Start();
    keyboard.SetLightState(effect | 4 << 8, 0, 0, 0);
    pid_t music = pulse.Play("sox -q -n -t wav - synth 60 pinknoise tremolo 2 90 vol 0.5");
    for (int i = 0; i < 200 && !worker.Companion().Running(); ++i)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(2s); // connected and capturing

    for (auto _ : state) {
        const pid_t companion = worker.Companion().Pid();
        const double own = OwnCpuSeconds(), other = CpuSecondsOf(companion);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kSpan);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["program_cpu_pct"] = 100 * (OwnCpuSeconds() - own) / wall;
        state.counters["companion_cpu_pct"] = 100 * (CpuSecondsOf(companion) - other) / wall;
        state.counters["frames_sent"] = static_cast<double>(cable->Firmware()->LightingFrameCount());
    }
    test::End(music);
    worker.Stop();
    keyboard.SetEffectListener({});
    keyboard.StopLighting();
}

void BM_MusicWithEffect29(benchmark::State& state) {
    Run(state, 29);
}
BENCHMARK(BM_MusicWithEffect29)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_MusicWithADeviceEffect(benchmark::State& state) {
    Run(state, 6);
}
BENCHMARK(BM_MusicWithADeviceEffect)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace talonyx
