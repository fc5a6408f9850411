// Discovery over the hidraw backend on a fixture tree, with a pipe in place of the udev monitor.
#include <gtest/gtest.h>
#include <thread>

#include "hid/discovery.h"
#include "hid/hidraw_fixture.h"
#include "hid/recording_owner.h"

namespace talonyx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class HidrawDiscovery : public test::HidrawFixture {
protected:
    // With `events`, the backend hears of changes through the pipe; without, discovery falls back
    // to its cycle.
    void Start(bool events) {
        auto source = std::make_unique<test::PipeEvents>();
        eventFd_ = source->WriteFd();
        backends_.Add(MakeHidrawBackend(Sys(), Dev(), events ? std::move(source) : nullptr));
        unused_ = events ? nullptr : std::move(source);
        discovery_.Start();
        ASSERT_TRUE(owner_.WaitFor(owner_.firstPasses, 1));
    }
    void Event(const std::string& names) {
        ASSERT_EQ(write(eventFd_, names.data(), names.size()), ssize_t(names.size()));
    }

    HidBackends backends_;
    InterfaceSlots slots_;
    test::RecordingOwner owner_;
    Discovery discovery_{slots_, owner_, backends_};
    int eventFd_ = -1;
    std::unique_ptr<test::PipeEvents> unused_;
};

TEST_F(HidrawDiscovery, ArrivalAndRemovalComeWithTheirEventsAndNothingHappensBetween) {
    AddKeyboard(3);
    Start(true);
    EXPECT_TRUE(backends_.Watched());
    EXPECT_EQ(owner_.Arrived().size(), 2u);
    EXPECT_EQ(owner_.firstPasses.size(), 1u);

    const auto plugged = Clock::now();
    AddMouse(5);
    Event("hidraw5\n");
    ASSERT_TRUE(owner_.WaitFor(owner_.arrived, 4));
    EXPECT_LT(Clock::now() - plugged, 100ms);
    EXPECT_EQ(slots_.Slot(4).path, "hidraw:" + NodePath(5) + "?vid_320F&pid_221C&mi_01&col04");

    // Without an event the thread does not look: a node gone unannounced is still there for it.
    RemoveNode(3);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(owner_.Removed().empty());
    Event("hidraw3\n");
    ASSERT_TRUE(owner_.WaitFor(owner_.removed, 2));
    EXPECT_EQ(slots_.PresentSlots().size(), 2u);
    EXPECT_EQ(owner_.firstPasses.size(), 1u);
}

// A flapping connection and a hub full of devices: every arrival has its removal, the last state wins.
TEST_F(HidrawDiscovery, AFloodOfEventsLosesNoArrivalOrRemoval) {
    Start(true);
    for (int round = 0; round < 30; ++round) {
        AddMouse(5);
        for (int n = 10; n < 20; ++n)
            AddNode({n, "HID_ID=0003:0000046D:0000C077\n", test::kMouse, 0});
        Event("hidraw5\nhidraw10\nhidraw11\nhidraw12\nhidraw13\nhidraw14\nhidraw15\nhidraw16\n");
        if (round % 3 == 0) std::this_thread::sleep_for(2ms);
        RemoveNode(5);
        for (int n = 10; n < 20; ++n)
            RemoveNode(n);
        Event("hidraw5\n");
    }
    AddMouse(5);
    Event("hidraw5\n");
    ASSERT_TRUE(owner_.WaitFor(owner_.arrived, owner_.Removed().size() + 2));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(owner_.Arrived().size(), owner_.Removed().size() + 2);
    EXPECT_EQ(slots_.PresentSlots().size(), 2u);
}

TEST_F(HidrawDiscovery, WithoutEventsItLooksOnACycle) {
    Start(false);
    EXPECT_FALSE(backends_.Watched());
    AddKeyboard(3);
    ASSERT_TRUE(owner_.WaitFor(owner_.arrived, 2, 1s));
    RemoveNode(3);
    ASSERT_TRUE(owner_.WaitFor(owner_.removed, 2, 1s));
}

TEST_F(HidrawDiscovery, AnInterfaceThatCannotBeOpenedYetIsTriedAgain) {
    AddKeyboard(3);
    fs::remove(NodePath(3)); // listed in sysfs, but its device node is not there yet
    Start(true);
    EXPECT_TRUE(owner_.Arrived().empty());
    ASSERT_EQ(mkfifo(NodePath(3).c_str(), 0600), 0);
    ASSERT_TRUE(owner_.WaitFor(owner_.arrived, 2, 2s));
}

} // namespace
} // namespace talonyx
