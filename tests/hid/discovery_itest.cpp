#include "hid/discovery.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

#include "emulator/emulator.h"
#include "hid/hid_path.h"

namespace talonyx {
namespace {

using namespace std::chrono_literals;

class RecordingOwner : public DiscoveryOwner {
public:
    void OnInterfaceArrived(int slot) override { Record(arrived, slot); }
    void OnInterfaceRemoved(int slot) override { Record(removed, slot); }
    void OnFirstPassComplete() override { Record(firstPasses, 0); }

    // Waits (bounded) until `list` holds `count` entries.
    bool WaitFor(const std::vector<int>& list, size_t count, std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return list.size() >= count; });
    }
    std::vector<int> Arrived() {
        std::lock_guard lock(mutex);
        return arrived;
    }
    std::vector<int> Removed() {
        std::lock_guard lock(mutex);
        return removed;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> arrived, removed, firstPasses;

private:
    void Record(std::vector<int>& list, int slot) {
        std::lock_guard lock(mutex);
        list.push_back(slot);
        changed.notify_all();
    }
};

class DiscoveryTest : public testing::Test {
protected:
    DiscoveryTest() { backends.Add(emulator.Backend()); }

    emu::Emulator emulator;
    HidBackends backends;
    InterfaceSlots slots;
    RecordingOwner owner;
    Discovery discovery{slots, owner, backends};
};

TEST_F(DiscoveryTest, NothingAttachedStillEndsTheFirstPassOnce) {
    EXPECT_TRUE(discovery.RunCycle());
    EXPECT_TRUE(discovery.RunCycle());
    EXPECT_EQ(owner.firstPasses.size(), 1u);
    EXPECT_TRUE(owner.Arrived().empty());
    EXPECT_TRUE(slots.PresentSlots().empty());
}

TEST_F(DiscoveryTest, WiredKeyboardClaimsItsTwoSlotsAndNothingElse) {
    ASSERT_TRUE(emulator.Plug(emu::EmuKind::Keyboard, "kb"));
    discovery.RunCycle();
    std::vector<int> arrived = owner.Arrived();
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (std::vector<int>{0, 1}));
    const InterfaceRecord config = slots.Slot(0), events = slots.Slot(1);
    EXPECT_EQ(config.path, "emu:kb?vid_320F&pid_5055&mi_01&col04");
    EXPECT_EQ(events.path, "emu:kb?vid_320F&pid_5055&mi_01&col03");
    EXPECT_EQ(config.present, 1);

    // The next cycle finds nothing new: the keyboard's interface 0 and its other collections claim nothing.
    discovery.RunCycle();
    EXPECT_EQ(owner.Arrived().size(), 2u);
}

TEST_F(DiscoveryTest, InterfaceZeroOfASupportedProductClaimsNothing) {
    // The pad's vendor collection on interface 0 has the right vendor, product and usage.
    ASSERT_TRUE(emulator.Plug(emu::EmuKind::MousePad, "pad"));
    discovery.RunCycle();
    for (const auto& [slot, path] : slots.PresentSlots()) EXPECT_EQ(ParseInterfaceNumber(path), 1) << path;
    EXPECT_EQ(owner.Arrived().size(), 2u);
}

TEST_F(DiscoveryTest, ASecondIdenticalKeyboardIsIgnoredUntilTheFirstGoes) {
    ASSERT_TRUE(emulator.Plug(emu::EmuKind::Keyboard, "first"));
    ASSERT_TRUE(emulator.Plug(emu::EmuKind::Keyboard, "second"));
    discovery.RunCycle();
    ASSERT_EQ(owner.Arrived().size(), 2u);
    EXPECT_EQ(slots.Slot(0).path.rfind("emu:first?", 0), 0u);

    emulator.Unplug("first");
    discovery.RunCycle(); // removals are checked after the probe of the same cycle
    std::vector<int> removed = owner.Removed();
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<int>{0, 1}));
    discovery.RunCycle();
    EXPECT_EQ(slots.Slot(0).path.rfind("emu:second?", 0), 0u);
}

TEST_F(DiscoveryTest, EveryKindFindsItsRows) {
    emulator.PlugKinds(std::vector<emu::EmuKind>(std::begin(emu::kAllEmuKinds), std::end(emu::kAllEmuKinds)));
    discovery.RunCycle();
    EXPECT_TRUE(slots.AllSlotsBusy());
    for (size_t n = 0; n < slots.Count(); ++n) EXPECT_EQ(slots.Slot(n).kind, SupportedInterfaces()[n].kind);
    emulator.UnplugAll();
    discovery.RunCycle();
    EXPECT_EQ(owner.Removed().size(), slots.Count());
    EXPECT_TRUE(slots.PresentSlots().empty());
}

TEST_F(DiscoveryTest, TheThreadNoticesPlugAndUnplugAndStopsPromptly) {
    discovery.Start();
    ASSERT_TRUE(owner.WaitFor(owner.firstPasses, 1));
    emulator.Plug(emu::EmuKind::Mouse, "m");
    ASSERT_TRUE(owner.WaitFor(owner.arrived, 2));
    emulator.Unplug("m");
    ASSERT_TRUE(owner.WaitFor(owner.removed, 2));

    const auto before = std::chrono::steady_clock::now();
    discovery.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(discovery.Running());
}

} // namespace
} // namespace talonyx
