/*
 * Drives Discovery against an emulated HID backend and a RecordingOwner that records first passes,
 * arrivals and removals by slot number. Most tests step one pass at a time with RunCycle, so each
 * plug or unplug is seen in a known cycle; the last test starts the background thread and waits on
 * the owner's counts instead. Slot n corresponds to row n of SupportedInterfaces(), so each device
 * kind lands in fixed slots, and arrival order within a cycle is not fixed, which is why the tests
 * sort before comparing.
 */
#include "hid/discovery.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

#include "emulator/emulator.h"
#include "hid/hid_path.h"
#include "hid/recording_owner.h"

namespace talonyx {
namespace {

using namespace std::chrono_literals;
using test::RecordingOwner;

// Members are built in declaration order, so discovery, declared last, is built after the slots,
// owner and backend list it is given.
class DiscoveryTest : public testing::Test {
protected:
    // The constructor body runs after every member, discovery included, is built, so the
    // emulator's backend is in the list before any cycle runs.
    DiscoveryTest() { backends.Add(emulator.Backend()); }

    emu::Emulator emulator;
    HidBackends backends;
    InterfaceSlots slots;
    RecordingOwner owner;
    Discovery discovery{slots, owner, backends};
};

// Two cycles, one first-pass report: it is sent once even when nothing is attached.
TEST_F(DiscoveryTest, NothingAttachedStillEndsTheFirstPassOnce) {
    EXPECT_TRUE(discovery.RunCycle());
    EXPECT_TRUE(discovery.RunCycle());
    EXPECT_EQ(owner.firstPasses.size(), 1u);
    EXPECT_TRUE(owner.Arrived().empty());
    EXPECT_TRUE(slots.PresentSlots().empty());
}

// The keyboard claims slots 0 and 1 from interface 1, the configuration slot through collection 04
// and the events slot through collection 03.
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
    for (const auto& [slot, path] : slots.PresentSlots())
        EXPECT_EQ(ParseInterfaceNumber(path), 1) << path;
    EXPECT_EQ(owner.Arrived().size(), 2u);
}

// Only slots 0 and 1 exist for this keyboard, so the second one waits; after the unplug one cycle
// frees them and hands them on, giving 2 + 2 = 4 arrivals.
TEST_F(DiscoveryTest, ASecondIdenticalKeyboardIsIgnoredUntilTheFirstGoes) {
    ASSERT_TRUE(emulator.Plug(emu::EmuKind::Keyboard, "first"));
    ASSERT_TRUE(emulator.Plug(emu::EmuKind::Keyboard, "second"));
    discovery.RunCycle();
    ASSERT_EQ(owner.Arrived().size(), 2u);
    EXPECT_EQ(slots.Slot(0).path.rfind("emu:first?", 0), 0u);

    emulator.Unplug("first");
    discovery.RunCycle(); // the slots are let go before new interfaces are looked for
    std::vector<int> removed = owner.Removed();
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<int>{0, 1}));
    EXPECT_EQ(slots.Slot(0).path.rfind("emu:second?", 0), 0u);
    EXPECT_EQ(owner.Arrived().size(), 4u);
}

// Replugging under the same name between cycles still counts as leaving and coming back: 2
// removals, 2 more arrivals, and slot 4 gets the same path again.
TEST_F(DiscoveryTest, ADevicePluggedOutAndInBetweenTwoPassesIsRemovedAndArrivesAgain) {
    ASSERT_TRUE(emulator.Plug(emu::EmuKind::Mouse, "m"));
    discovery.RunCycle();
    const std::string path = slots.Slot(4).path;
    emulator.Unplug("m");
    ASSERT_TRUE(emulator.Plug(emu::EmuKind::Mouse, "m"));
    discovery.RunCycle();
    EXPECT_EQ(owner.Removed().size(), 2u);
    EXPECT_EQ(owner.Arrived().size(), 4u);
    EXPECT_EQ(slots.Slot(4).path, path);
}

TEST_F(DiscoveryTest, EveryKindFindsItsRows) {
    emulator.PlugKinds(std::vector<emu::EmuKind>(std::begin(emu::kAllEmuKinds), std::end(emu::kAllEmuKinds)));
    discovery.RunCycle();
    EXPECT_TRUE(slots.AllSlotsBusy());
    for (size_t n = 0; n < slots.Count(); ++n)
        EXPECT_EQ(slots.Slot(n).kind, SupportedInterfaces()[n].kind);
    emulator.UnplugAll();
    discovery.RunCycle();
    EXPECT_EQ(owner.Removed().size(), slots.Count());
    EXPECT_TRUE(slots.PresentSlots().empty());
}

// The counts passed to WaitFor are totals since start, so the second plug waits for 4 arrivals,
// not 2.
TEST_F(DiscoveryTest, TheThreadNoticesPlugAndUnplugAndStopsPromptly) {
    discovery.Start();
    ASSERT_TRUE(owner.WaitFor(owner.firstPasses, 1));
    emulator.Plug(emu::EmuKind::Mouse, "m");
    ASSERT_TRUE(owner.WaitFor(owner.arrived, 2));
    emulator.Unplug("m");
    ASSERT_TRUE(owner.WaitFor(owner.removed, 2));
    // A device that vanishes by itself (in the middle of a transfer, say) is noticed too.
    const auto mouse = emulator.Plug(emu::EmuKind::Mouse, "m");
    ASSERT_TRUE(owner.WaitFor(owner.arrived, 4));
    mouse->UnplugAfter(0);
    ASSERT_TRUE(owner.WaitFor(owner.removed, 4));

    // Stop must end the thread within a second, even though it may be waiting between cycles.
    const auto before = std::chrono::steady_clock::now();
    discovery.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(discovery.Running());
}

} // namespace
} // namespace talonyx
