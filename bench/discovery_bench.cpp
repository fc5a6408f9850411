// Discovery: one pass over emulated interfaces, and over fixture trees of 20, 100 and 500 hidraw
// nodes a pass with nothing changed (what the fallback cycle costs), a pass after one hotplug event,
// and the CPU the discovery thread takes while nothing happens.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "emulator/emulator.h"
#include "hid/discovery.h"
#include "hid/hidraw_backend.h"
#include "hidraw_fixture_tree.h"

namespace {

using namespace talonyx;

class NullOwner : public DiscoveryOwner {
public:
    void OnInterfaceArrived(int) override {}
    void OnInterfaceRemoved(int) override {}
    void OnFirstPassComplete() override {}
};

// Hotplug events written into a pipe by the benchmark, in place of the udev monitor.
class PipeEvents : public HidrawEvents {
public:
    PipeEvents() {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) readFd_ = fds[0], writeFd = fds[1];
    }
    ~PipeEvents() override { close(readFd_), close(writeFd); }
    int Fd() const override { return readFd_; }
    void Read(std::vector<std::string>& nodes) override {
        char chunk[256];
        for (ssize_t n; (n = read(readFd_, chunk, sizeof chunk)) > 0;)
            for (ssize_t i = 0; i < n; ++i)
                nodes.emplace_back("hidraw1"); // the only node the bench changes
    }
    int writeFd = -1;

private:
    int readFd_ = -1;
};

void BM_DiscoveryCycle(benchmark::State& state) {
    emu::Emulator emulator;
    HidBackends backends;
    backends.Add(emulator.Backend());
    // Every kind but the headset, so that a slot stays free; then more keyboards and mice, whose
    // slots are taken, up to 50 interfaces.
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
    for (auto _ : state)
        benchmark::DoNotOptimize(discovery.RunCycle());
    state.counters["interfaces"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_DiscoveryCycle)->Unit(benchmark::kMicrosecond);

struct HidrawSetup {
    explicit HidrawSetup(int nodes) : tree(nodes) {
        auto source = std::make_unique<PipeEvents>();
        events = source.get();
        backends.Add(MakeHidrawBackend(tree.Sys(), tree.Dev(), std::move(source)));
    }
    bench::HidrawFixtureTree tree;
    PipeEvents* events = nullptr;
    HidBackends backends;
    InterfaceSlots slots;
    NullOwner owner;
    Discovery discovery{slots, owner, backends};
};

// What a pass costs when nothing changed: the fallback cycle's cost, ten times a second.
void BM_HidrawPassUnchanged(benchmark::State& state) {
    HidrawSetup setup(static_cast<int>(state.range(0)));
    setup.discovery.RunCycle();
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.discovery.RunCycle());
}
BENCHMARK(BM_HidrawPassUnchanged)->Arg(20)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// One device plugged out and in again and its event: the pass that follows reads that node again.
void BM_HidrawPassAfterHotplug(benchmark::State& state) {
    HidrawSetup setup(static_cast<int>(state.range(0)));
    setup.discovery.RunCycle();
    for (auto _ : state) {
        state.PauseTiming();
        setup.tree.Remove(1);
        setup.tree.Add(1);
        [[maybe_unused]] const ssize_t n = write(setup.events->writeFd, "x", 1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(setup.discovery.RunCycle());
    }
}
BENCHMARK(BM_HidrawPassAfterHotplug)->Arg(20)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// The discovery thread over a second in which nothing is plugged: the process's CPU time.
void BM_HidrawIdleSecond(benchmark::State& state) {
    HidrawSetup setup(static_cast<int>(state.range(0)));
    const auto cpu = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    };
    setup.discovery.RunCycle(); // the nodes are read; the thread's first pass finds them known
    setup.discovery.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto _ : state) {
        const double before = cpu();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        state.counters["cpu_ms_per_s"] = cpu() - before;
    }
    setup.discovery.Stop();
}
BENCHMARK(BM_HidrawIdleSecond)->Arg(20)->Arg(100)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
