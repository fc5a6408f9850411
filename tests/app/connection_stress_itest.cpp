// Plugging and unplugging every kind of device over and over leaks no thread and no object.
#include <filesystem>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "app/connection_manager.h"
#include "connection_test_support.h"
#include "hid/discovery.h"

namespace talonyx::test {
namespace {

size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Discovery's cycles driven from the test, its messages handed straight to connection management, so
// the cycles run as fast as the machine allows.
class DirectOwner : public DiscoveryOwner {
public:
    explicit DirectOwner(CMainWnd& window) : window_(window) {}
    void OnInterfaceArrived(int slot) override { window_.Connections()->OnInterfaceArrived(slot); }
    void OnInterfaceRemoved(int slot) override { window_.Connections()->OnInterfaceRemoved(slot); }
    void OnFirstPassComplete() override {}

private:
    CMainWnd& window_;
};

TEST_F(ConnectionFixture, TwoHundredPlugCyclesLeakNoThreadAndNoObject) {
    auto window = Make(); // never shown: its own discovery thread stays off
    DirectOwner owner(*window);
    Discovery discovery(window->Slots(), owner, backends_);
    const std::vector<emu::EmuKind> all(std::begin(emu::kAllEmuKinds), std::end(emu::kAllEmuKinds));
    const size_t threadsBefore = ThreadCount();
    constexpr int kCycles = 200;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        ASSERT_EQ(emulator_.PlugKinds(all).size(), all.size()) << "cycle " << cycle;
        ASSERT_TRUE(discovery.RunCycle());
        // Now and then long enough for first reads, frames and link questions to run.
        if (cycle % 50 == 49)
            QTest::qWait(700);
        else
            QCoreApplication::processEvents();
        ASSERT_GE(window->Devices()->CountVisible().count, 3) << "cycle " << cycle;
        emulator_.UnplugAll();
        ASSERT_TRUE(discovery.RunCycle());
        QCoreApplication::processEvents();
        ASSERT_EQ(window->Devices()->CountVisible().count, 0) << "cycle " << cycle;
    }
    EXPECT_EQ(window->Devices()->Count(), 4) << "one entry per device, made once";
    EXPECT_EQ(window->Connections()->DeviceCount(), 4u);
    EXPECT_EQ(LinkAwareMouse::live, 1);
    EXPECT_LE(window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages))->count(), 5);
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threadsBefore; }, 5000))
        << ThreadCount() << " threads, " << threadsBefore << " before";
    window.reset();
    EXPECT_EQ(LinkAwareMouse::live, 0);
}

} // namespace
} // namespace talonyx::test
