// Loading a profile and writing it into an emulated device: for the keyboard the document, the
// settings block, the macro image, the custom colours and the key table, over the cable; for the mouse
// the document, the settings block, the macro image and the button table, by cable and through its
// receiver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "devices/function_code.h"
#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "devices/profile_apply.h"
#include "emulator/emulator.h"

namespace {

using namespace talonyx;

// Returns the path of the first collection whose role is Commands, built from that collection's
// index; an empty string when no collection has that role.
std::string CommandPath(const emu::UsbDevice& device) {
    const auto& collections = device.Layout().collections;
    for (size_t n = 0; n < collections.size(); ++n)
        if (collections[n].role == emu::CollectionRole::Commands) return device.Path(n);
    return {};
}

void BM_LoadAndApplyKeyboardProfile(benchmark::State& state) {
    // Every run of this benchmark uses the same fixed temp folder, so whatever an earlier run left
    // in it is still there when the next run starts.
    const auto home = std::filesystem::temp_directory_path() / "talonyx-bench-profile";
    std::filesystem::create_directories(home);
    // The third argument 1 overwrites any XDG_DATA_HOME already set, so whatever the device code
    // reads or writes under the data home goes to this temp folder, which is removed after the
    // loop.
    setenv("XDG_DATA_HOME", home.c_str(), 1);

    emu::Emulator emulator;
    HidBackends backends;
    backends.Add(emulator.Backend());
    // The plugged device is kept so that its Commands collection can be found for the transport
    // below.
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
    // The keyboard is used by cable only, so only the wired transport is opened.
    if (!channel.WiredTransport().Open(CommandPath(*cable), true, true, true, false)) {
        state.SkipWithError("the emulated keyboard cannot be opened");
        return;
    }
    // Mode 1 is the cabled mode, the same value the mouse benchmark uses when it is not going
    // through the receiver.
    channel.SetConnectionMode(1);
    channel.SetOpen(true);
    // One full read before timing, so every timed iteration applies the profile to a device whose
    // state has already been read once.
    if (keyboard.ReadDeviceState() != result::kSuccess) {
        state.SkipWithError("the first read failed");
        return;
    }
    for (auto _ : state) {
        // failedStep is None only when every step of the apply succeeded; any other value marks
        // the run as an error.
        const ProfileApplyResult result = ApplyProfile(keyboard);
        if (result.failedStep != ProfileApplyStep::None) state.SkipWithError("the profile was not applied");
        benchmark::DoNotOptimize(result);
    }
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_LoadAndApplyKeyboardProfile)->Unit(benchmark::kMillisecond);

// Argument 0: by cable; 1: through the receiver, whose link answers with the mouse's own pace.
void BM_LoadAndApplyMouseProfile(benchmark::State& state) {
    const bool wireless = state.range(0) == 1;
    const auto home = std::filesystem::temp_directory_path() / "talonyx-bench-mouse-profile";
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);

    emu::Emulator emulator;
    HidBackends backends;
    backends.Add(emulator.Backend());
    const auto cable = emulator.Plug(emu::EmuKind::Mouse, "mouse");
    // The receiver is plugged with the cable's firmware, so both paths lead to the same emulated
    // mouse.
    const auto receiver = emulator.Plug(emu::EmuKind::MouseReceiver, "rx", cable->Firmware());

    CTirevaleMouseDevice mouse(backends);
    mouse.SetModelName("mouse");
    mouse.SetProfileName("bench");
    mouse.SetConfigurationName("orvel_light");
    mouse.SetDefaultDataFolder(TALONYX_DEFAULT_DATA);
    mouse.SetLightingDataIndex(1);
    mouse.SetPageDescriptionPath("mouse.xml");
    mouse.SetKeyCount(static_cast<int>(kMouseStandardFunctions));
    mouse.SetLedCount(15);
    auto& channel = mouse.Channel();
    // The argument picks one transport; only that one is opened, and the matching connection mode
    // is set below.
    auto& transport = wireless ? channel.WirelessTransport() : channel.WiredTransport();
    // The receiver's Commands collection is used for the wireless case and the cable's for the
    // wired case.
    if (!transport.Open(CommandPath(wireless ? *receiver : *cable), true, true, true, false)) {
        state.SkipWithError("the emulated mouse cannot be opened");
        return;
    }
    // kWirelessMode goes with the receiver transport, and 1 goes with the cable.
    channel.SetConnectionMode(wireless ? CommandChannel::kWirelessMode : 1);
    channel.SetOpen(true);
    if (mouse.ReadDeviceState() != result::kSuccess) {
        state.SkipWithError("the first read failed");
        return;
    }
    for (auto _ : state) {
        const ProfileApplyResult result = ApplyProfile(mouse, 2560, 1440);
        if (result.failedStep != ProfileApplyStep::None) state.SkipWithError("the profile was not applied");
        benchmark::DoNotOptimize(result);
    }
    std::filesystem::remove_all(home);
}
// Arg 0 runs the cabled case and Arg 1 runs the receiver case.
BENCHMARK(BM_LoadAndApplyMouseProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
