// Device objects against the emulated devices: notifications through cable and receiver, readers that
// end when the device vanishes or the device object goes, host lighting and frames on the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "devices/device_factory.h"
#include "devices/keyboard_device.h"
#include "emulator/emulator.h"
#include "fake_page.h"

namespace talonyx {
namespace {

using namespace std::chrono_literals;

// Returns the path of the first collection with `role`, or an empty string if the device has none.
std::string PathOf(const emu::UsbDevice& device, emu::CollectionRole role) {
    const auto& collections = device.Layout().collections;
    for (size_t n = 0; n < collections.size(); ++n)
        if (collections[n].role == role) return device.Path(n);
    return {};
}

// Each entry in /proc/self/task is one thread of this process, so this counting works only on
// Linux.
size_t ThreadCount() {
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

// Threads end a moment after they are woken; waits for the count to settle, bounded.
bool ThreadCountBecomes(size_t n, std::chrono::milliseconds limit = 3s) {
    // Polls every 10 ms and returns false once the deadline has passed without the count reaching
    // n.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ThreadCount() != n) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A keyboard that records its profile notification codes for tests to wait on. Its destructor
// stops the readers before its own mutex and vector are destroyed, so no reader thread can call
// OnProfileNotification into freed members.
class RecordingKeyboard : public CTirevaleKeyboardDevice {
public:
    using CTirevaleKeyboardDevice::CTirevaleKeyboardDevice;
    ~RecordingKeyboard() override { StopNotificationReaders(); }

    bool WaitForProfileCodes(size_t n) {
        std::unique_lock lock(mutex_);
        // Waits up to 5 s for at least n codes and returns false on timeout.
        return changed_.wait_for(lock, 5s, [&] { return codes_.size() >= n; });
    }
    std::vector<uint16_t> ProfileCodes() {
        std::lock_guard lock(mutex_);
        return codes_;
    }

protected:
    // Called on a reader thread, so it takes the mutex and wakes any waiter.
    void OnProfileNotification(uint16_t code) override {
        std::lock_guard lock(mutex_);
        codes_.push_back(code);
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint16_t> codes_;
};

class DeviceOnEmulator : public testing::Test {
protected:
    DeviceOnEmulator() {
        backends.Add(emulator.Backend());
        cable = emulator.Plug(emu::EmuKind::Keyboard, "kb");
        // The receiver is given the cable's firmware, so both links lead to the same emulated
        // keyboard.
        receiver = emulator.Plug(emu::EmuKind::KeyboardReceiver, "rx", cable->Firmware());
        keyboard.SetEventsSink(&sink);
    }
    ~DeviceOnEmulator() override { keyboard.SetEventsSink(nullptr); }

    std::string Notifications(const std::shared_ptr<emu::UsbDevice>& device) {
        return PathOf(*device, emu::CollectionRole::Notifications);
    }

    emu::Emulator emulator;
    HidBackends backends;
    std::shared_ptr<emu::UsbDevice> cable, receiver;
    fake::EventsSink sink;
    // Declared last, so it is built after backends and sink and destroyed first, ending its
    // readers while the emulator still exists.
    RecordingKeyboard keyboard{backends};
};

TEST_F(DeviceOnEmulator, NotificationsOfCableAndReceiverReachTheKeyboard) {
    ASSERT_TRUE(keyboard.AttachNotificationInterface(Notifications(cable), kKindKeyboard));
    ASSERT_TRUE(keyboard.AttachNotificationInterface(Notifications(receiver), kKindKeyboardReceiver));
    EXPECT_TRUE(keyboard.HasNotificationInterface(kKindKeyboard));
    EXPECT_TRUE(keyboard.HasNotificationInterface(kKindKeyboardReceiver));

    size_t rereads = 0;
    std::vector<uint16_t> profile;
    for (const auto& device : {cable, receiver}) {
        SCOPED_TRACE(device->Name());
        ASSERT_TRUE(device->Notify(0x0401));
        ASSERT_TRUE(device->Notify(0x0402));
        // Each device's two 0x04xx codes become reread requests on the sink; rereads += 2 makes
        // the target cumulative, 2 after the cable and 4 after the receiver.
        EXPECT_TRUE(sink.WaitFor(rereads += 2));
        ASSERT_TRUE(device->Notify(0x0510));
        profile.push_back(0x0510);
        // 0x0510 goes to OnProfileNotification instead of the sink.
        EXPECT_TRUE(keyboard.WaitForProfileCodes(profile.size()));
    }
    EXPECT_EQ(keyboard.ProfileCodes(), profile);
    const auto delays = sink.Delays();
    // Every reread was requested with a 50 ms delay.
    EXPECT_TRUE(std::all_of(delays.begin(), delays.end(), [](auto d) { return d == 50ms; }));

    // Detaching one kind stops only that reader; the cable's reader stays attached.
    keyboard.DetachNotificationInterface(kKindKeyboardReceiver);
    EXPECT_FALSE(keyboard.HasNotificationInterface(kKindKeyboardReceiver));
    EXPECT_TRUE(keyboard.HasNotificationInterface(kKindKeyboard));
}

TEST_F(DeviceOnEmulator, AttachRefusesOtherKindsAndMissingInterfaces) {
    // The cable's interface is refused under another kind, as is a path naming no present device;
    // headset and mouse device objects refuse a notification interface as well.
    EXPECT_FALSE(keyboard.AttachNotificationInterface(Notifications(cable), kKindMouse));
    EXPECT_FALSE(
        keyboard.AttachNotificationInterface("emu:gone?vid_320F&pid_5055&mi_01&col03", kKindKeyboard));
    EXPECT_FALSE(keyboard.HasNotificationInterface(kKindKeyboard));
    const auto headset = CreateDeviceForKind(kKindHeadset, backends);
    EXPECT_FALSE(headset->AttachNotificationInterface(Notifications(cable), kKindHeadset));
    const auto mouse = CreateDeviceForKind(kKindMouse, backends);
    EXPECT_FALSE(mouse->AttachNotificationInterface(Notifications(cable), kKindKeyboard));
}

TEST_F(DeviceOnEmulator, UnplugDuringABlockedReadEndsTheReader) {
    const size_t before = ThreadCount();
    ASSERT_TRUE(keyboard.AttachNotificationInterface(Notifications(cable), kKindKeyboard));
    // Attaching starts exactly one reader thread.
    EXPECT_EQ(ThreadCount(), before + 1);
    cable->Unplug();
    // The reader ends on its own once its device vanishes, without a detach.
    EXPECT_TRUE(ThreadCountBecomes(before)) << "the reader must end when its device vanishes";

    const auto start = std::chrono::steady_clock::now();
    keyboard.DetachNotificationInterface(kKindKeyboard);
    // Detaching after the reader has already ended still returns within a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(keyboard.HasNotificationInterface(kKindKeyboard));
}

TEST_F(DeviceOnEmulator, RapidAttachAndStopCyclesLeaveNoThread) {
    const size_t before = ThreadCount();
    // 200 cycles of attach and detach on both links, with odd cycles attaching the cable twice,
    // must leave the thread count where it began.
    for (int cycle = 0; cycle < 200; ++cycle) {
        ASSERT_TRUE(keyboard.AttachNotificationInterface(Notifications(cable), kKindKeyboard)) << cycle;
        // Attaching again replaces the running reader.
        if (cycle % 2) {
            ASSERT_TRUE(keyboard.AttachNotificationInterface(Notifications(cable), kKindKeyboard));
        }
        ASSERT_TRUE(keyboard.AttachNotificationInterface(Notifications(receiver), kKindKeyboardReceiver));
        keyboard.DetachNotificationInterface(kKindKeyboard);
        keyboard.DetachNotificationInterface(kKindKeyboardReceiver);
    }
    EXPECT_EQ(ThreadCount(), before);

    // A device object that goes away takes its readers with it, while they wait.
    {
        RecordingKeyboard other(backends);
        ASSERT_TRUE(other.AttachNotificationInterface(Notifications(cable), kKindKeyboard));
        ASSERT_TRUE(other.AttachNotificationInterface(Notifications(receiver), kKindKeyboardReceiver));
        // One reader per attached kind.
        EXPECT_EQ(ThreadCount(), before + 2);
    }
    // Leaving the block destroys `other`, and both of its blocked readers end with it.
    EXPECT_EQ(ThreadCount(), before);
}

// The base form of the frame, on a device object of the keyboard's kind (the keyboard class places the
// bytes by its LED map, keyboard_device_itest.cpp).
TEST_F(DeviceOnEmulator, KeyboardTakesHostLightingAndShowsTheFrameSent) {
    // The base device class gets no automatic setup here: identity kind, wired transport on the
    // command collection, mode 1 and open state are all set by hand.
    CTirevaleUSBDevice device(backends);
    InterfaceRecord identity;
    identity.kind = kKindKeyboard;
    device.SetIdentity(identity);
    auto& channel = device.Channel();
    ASSERT_TRUE(channel.WiredTransport().Open(PathOf(*cable, emu::CollectionRole::Commands), true, true, true,
                                              false));
    channel.SetConnectionMode(1);
    channel.SetOpen(true);
    // The LED count is taken from the firmware so the frame length matches it.
    const int leds = static_cast<int>(cable->Firmware()->LedCount());
    device.SetLedCount(leds);

    EXPECT_EQ(device.SetSoftwareLighting(true), result::kSuccess);
    EXPECT_TRUE(cable->Firmware()->HostLighting());

    std::vector<uint8_t> expected(3 * static_cast<size_t>(leds), 0);
    for (int i = 0; i < leds; ++i) {
        const auto v = static_cast<uint8_t>(i);
        // Each colour has low byte i, then 0x80, 0xFF and a top byte 0x80; the expected frame
        // bytes are the low three halved, e.g. for i = 10: 0x05, 0x40, 0x7F.
        device.SetLedColour(i, v | 0x80u << 8 | 0xFFu << 16 | 0x80u << 24);
        expected[3 * i] = v >> 1;
        expected[3 * i + 1] = 0x40;
        expected[3 * i + 2] = 0x7F;
    }
    ASSERT_EQ(device.SendLightingFrame(), result::kSuccess);
    ASSERT_EQ(cable->Firmware()->LightingFrameCount(), 1u);
    // Three bytes per LED in LED order, exactly one frame received.
    EXPECT_EQ(cable->Firmware()->LightingFrames().back(), expected);
}

} // namespace
} // namespace talonyx
