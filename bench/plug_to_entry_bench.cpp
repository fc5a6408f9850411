// From an emulated plug-in to the device's entry shown in the device list: one discovery pass that
// finds the interfaces, and the main window attaching the device and showing its entry. The discovery
// thread's wait for its next cycle (up to 100 ms) comes on top in the program.
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/connection_manager.h"
#include "app/control_classes.h"
#include "app/device_list.h"
#include "app/device_option_entry.h"
#include "app/main_window.h"
#include "emulator/emulator.h"
#include "hid/discovery.h"
#include "ui/page_controls.h"
#include "ui/resources.h"

namespace talonyx {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "plug_to_entry_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        SetResourceFolder(QStringLiteral(TALONYX_SKIN_DIR));
        RegisterPageControls();
        RegisterControlClasses();
        return a;
    }();
    return *app;
}

class ToConnections : public DiscoveryOwner {
public:
    explicit ToConnections(CMainWnd& window) : window_(window) {}
    void OnInterfaceArrived(int slot) override { window_.Connections()->OnInterfaceArrived(slot); }
    void OnInterfaceRemoved(int slot) override { window_.Connections()->OnInterfaceRemoved(slot); }
    void OnFirstPassComplete() override {}

private:
    CMainWnd& window_;
};

void BM_PlugToVisibleEntry(benchmark::State& state) {
    App();
    emu::Emulator emulator;
    HidBackends backends;
    backends.Add(emulator.Backend());
    MainWndSetup setup;
    setup.backends = &backends;
    setup.trayAvailable = [] { return true; };
    CMainWnd window(std::move(setup));
    if (!window.Create(nullptr, QStringLiteral("TALONYX"))) {
        state.SkipWithError("the main window cannot be built");
        return;
    }
    ToConnections owner(window);
    Discovery discovery(window.Slots(), owner, backends);
    CDeviceOptionUI* entry = window.Devices()->Entry(0);
    for (auto _ : state) {
        emulator.Plug(emu::EmuKind::Mouse, "ms");
        discovery.RunCycle();
        if (!entry->IsVisibleFlag()) {
            state.SkipWithError("the entry did not show");
            break;
        }
        state.PauseTiming();
        emulator.Unplug("ms");
        discovery.RunCycle();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    window.Shutdown();
}
BENCHMARK(BM_PlugToVisibleEntry)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace talonyx
