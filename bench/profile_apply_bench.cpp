// Loading a keyboard profile and writing it into the emulated keyboard: the document, the settings
// block, the macro image, the custom colours and the key table, over the cable.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "devices/function_code.h"
#include "devices/keyboard_device.h"
#include "devices/profile_apply.h"
#include "emulator/emulator.h"

namespace {

using namespace talonyx;

std::string CommandPath(const emu::UsbDevice& device) {
    const auto& collections = device.Layout().collections;
    for (size_t n = 0; n < collections.size(); ++n)
        if (collections[n].role == emu::CollectionRole::Commands) return device.Path(n);
    return {};
}

void BM_LoadAndApplyKeyboardProfile(benchmark::State& state) {
    const auto home = std::filesystem::temp_directory_path() / "talonyx-bench-profile";
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);

    emu::Emulator emulator;
    HidBackends backends;
    backends.Add(emulator.Backend());
    const auto cable = emulator.Plug(emu::EmuKind::Keyboard, "kb");

    CTirevaleKeyboardDevice keyboard(backends);
    keyboard.SetModelName("keyboard");
    keyboard.SetProfileName("bench");
    keyboard.SetConfigurationName("orvel_light");
    keyboard.SetDefaultDataFolder(TALONYX_DEFAULT_DATA);
    keyboard.SetPageDescriptionPath("keyboard.xml");
    keyboard.SetKeyCount(static_cast<int>(kKeyboardPositions));
    keyboard.SetLedCount(static_cast<int>(kKeyboardPositions));
    auto& channel = keyboard.Channel();
    if (!channel.WiredTransport().Open(CommandPath(*cable), true, true, true, false)) {
        state.SkipWithError("the emulated keyboard cannot be opened");
        return;
    }
    channel.SetConnectionMode(1);
    channel.SetOpen(true);
    if (keyboard.ReadDeviceState() != result::kSuccess) {
        state.SkipWithError("the first read failed");
        return;
    }
    for (auto _ : state) {
        const ProfileApplyResult result = ApplyProfile(keyboard);
        if (result.failedStep != ProfileApplyStep::None) state.SkipWithError("the profile was not applied");
        benchmark::DoNotOptimize(result);
    }
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_LoadAndApplyKeyboardProfile)->Unit(benchmark::kMillisecond);

} // namespace
