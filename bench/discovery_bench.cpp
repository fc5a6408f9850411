// One discovery cycle with 50 interfaces present: the listing, the probe of those that match a free
// slot, and the presence check of the claimed ones.
#include <benchmark/benchmark.h>

#include "emulator/emulator.h"
#include "hid/discovery.h"

namespace {

class NullOwner : public talonyx::DiscoveryOwner {
public:
    void OnInterfaceArrived(int) override {}
    void OnInterfaceRemoved(int) override {}
    void OnFirstPassComplete() override {}
};

void BM_DiscoveryCycle(benchmark::State& state) {
    using namespace talonyx;
    emu::Emulator emulator;
    HidBackends backends;
    backends.Add(emulator.Backend());
    // Every kind but the headset, so that a slot stays free and every cycle lists the interfaces; then
    // more keyboards and mice, whose slots are taken, up to 50 interfaces.
    emulator.PlugKinds({emu::EmuKind::Keyboard, emu::EmuKind::KeyboardReceiver, emu::EmuKind::Mouse,
                        emu::EmuKind::MouseReceiver, emu::EmuKind::MousePad});
    std::vector<std::string> paths;
    for (int i = 0; paths.size() < 50; ++i) {
        emulator.Plug(i % 2 ? emu::EmuKind::Mouse : emu::EmuKind::Keyboard);
        paths.clear();
        backends.Enumerate(paths);
    }
    InterfaceSlots slots;
    NullOwner owner;
    Discovery discovery(slots, owner, backends);
    discovery.RunCycle();
    for (auto _ : state) benchmark::DoNotOptimize(discovery.RunCycle());
    state.counters["interfaces"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_DiscoveryCycle)->Unit(benchmark::kMicrosecond);

} // namespace
