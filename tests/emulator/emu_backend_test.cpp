/*
 * Tests the emulator's HID backend as the program reaches it through HidBackends. Plugged devices
 * enumerate their collections as hidraw-style path tokens, and opened collections report identity
 * and caps. Unplugging removes paths, and replugging brings them back; plugging refuses bad names.
 * Closing or unplugging wakes a blocked read, and an idle read times out. A firmware's
 * notification reaches each of its connections that has a notification collection and a live link.
 * A last test covers parsing of the --emulate option.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "emu_test_client.h"
#include "hid/hid_path.h"
#include "hid/supported_devices.h"
#include "support/thread_wakeups.h"

namespace talonyx::emu::test {
namespace {

using namespace std::chrono_literals;

TEST_F(EmuTest, EnumeratesEveryCollectionWithHidrawStyleTokens) {
    std::string error;
    emulator.PlugKinds(*ParseEmulateOption("all", error));
    std::vector<std::string> paths;
    ASSERT_TRUE(backends.Enumerate(paths));

    // Each path must appear exactly once, so a duplicated path fails the check.
    auto has = [&](const std::string& p) { return std::ranges::count(paths, p) == 1; };
    EXPECT_TRUE(has("emu:keyboard?vid_320F&pid_5055&mi_01&col04"));
    EXPECT_TRUE(has("emu:keyboard?vid_320F&pid_5055&mi_01&col03"));
    EXPECT_TRUE(has("emu:keyboard?vid_320F&pid_5055&mi_00")); // boot keyboard: nothing for the program
    EXPECT_TRUE(has("emu:keyboard-receiver?vid_320F&pid_5058&mi_01&col04"));
    EXPECT_TRUE(has("emu:mouse?vid_320F&pid_221C&mi_01&col04"));
    EXPECT_TRUE(has("emu:mouse-receiver?vid_320F&pid_2228&mi_01&col03"));
    EXPECT_TRUE(has("emu:mousepad?vid_320F&pid_6020&mi_01&col04"));
    EXPECT_TRUE(has("emu:headset?vid_0C76&pid_1A10&mi_03"));
    // "all" gives 26 paths, written as five times five plus one.
    EXPECT_EQ(paths.size(), 5u * 5u + 1u);

    const std::string headset = "emu:headset?vid_0C76&pid_1A10&mi_03";
    // The headset path has an interface but no "col" part, so its collection number comes out as
    // 0.
    EXPECT_EQ(ParseInterfaceNumber(headset), 3);
    EXPECT_EQ(ParseCollectionNumber(headset), 0);
}

TEST_F(EmuTest, OpenedCollectionsReportIdentityAndCaps) {
    auto kb = emulator.Plug(EmuKind::Keyboard);
    auto vendor = Open(*kb);
    ASSERT_TRUE(vendor);
    EXPECT_EQ(vendor->VendorId(), kVendorTirevale);
    EXPECT_EQ(vendor->ProductId(), kProductKeyboard);
    EXPECT_EQ(vendor->UsagePage(), kUsagePageVendor);
    EXPECT_EQ(vendor->Usage(), kUsageVendor);
    EXPECT_EQ(vendor->InputReportLength(), 64);
    EXPECT_EQ(vendor->OutputReportLength(), 64);
    // The command collection of the keyboard uses only report ID 4.
    EXPECT_EQ(vendor->Collection().reportIds, std::vector<uint8_t>{4});

    auto consumer = Open(*kb, CollectionRole::Notifications);
    ASSERT_TRUE(consumer);
    EXPECT_EQ(consumer->UsagePage(), kUsagePageConsumer);
    EXPECT_EQ(consumer->Usage(), kUsageConsumerControl);
    const auto& cap = consumer->Collection().input.buttons.at(0);
    EXPECT_TRUE(cap.isArray);
    EXPECT_EQ(cap.usagePage, kUsagePageConsumer);
    EXPECT_NE(cap.reportId, 0);
    // The consumer array must cover at least usages 0x0401 and 0x0402, the notification codes sent
    // by the tests below.
    EXPECT_LE(cap.usageMin, 0x0401);
    EXPECT_GE(cap.usageMax, 0x0402);
}

TEST_F(EmuTest, UnplugRemovesPathsAndAllowsReplug) {
    auto kb = emulator.Plug(EmuKind::Keyboard, "kb");
    const auto path = kb->Path(IndexOf(*kb, CollectionRole::Commands));
    EXPECT_TRUE(backends.Exists(path));
    // Exists matches whole paths: a lengthened path or another device name does not match.
    EXPECT_FALSE(backends.Exists(path + "0"));
    EXPECT_FALSE(backends.Exists("emu:other?vid_320F&pid_5055&mi_01&col04"));

    EXPECT_TRUE(emulator.Unplug("kb"));
    EXPECT_FALSE(backends.Exists(path));
    EXPECT_EQ(backends.Open(path, {}), nullptr);
    std::vector<std::string> paths;
    backends.Enumerate(paths);
    EXPECT_TRUE(paths.empty());

    // Replugging under the same name gives back the same path.
    EXPECT_NE(emulator.Plug(EmuKind::Keyboard, "kb"), nullptr);
    EXPECT_TRUE(backends.Exists(path));
}

TEST_F(EmuTest, PlugRefusesBadNamesAndMismatchedFirmware) {
    EXPECT_NE(emulator.Plug(EmuKind::Mouse, "m1"), nullptr);
    // A name already in use is refused, as are names with path syntax and firmware of another
    // kind. An unknown kind is refused too. Unnamed devices take the kind's name, then a "-2"
    // suffix.
    EXPECT_EQ(emulator.Plug(EmuKind::Mouse, "m1"), nullptr);
    EXPECT_EQ(emulator.Plug(EmuKind::Mouse, "a?vid_1&mi_01"), nullptr);
    EXPECT_EQ(emulator.Plug(EmuKind::KeyboardReceiver, "r", MakeFirmware(EmuKind::Mouse)), nullptr);
    EXPECT_EQ(emulator.Plug("trackball", "t"), nullptr);
    EXPECT_EQ(emulator.Plug("mouse")->Name(), "mouse");
    EXPECT_EQ(emulator.Plug(EmuKind::Mouse)->Name(), "mouse-2");
}

TEST_F(EmuTest, UnplugAndCloseWakeABlockedRead) {
    auto kb = emulator.Plug(EmuKind::Keyboard, "kb");
    auto reader = Open(*kb, CollectionRole::Notifications);
    auto closed = Open(*kb);
    ASSERT_TRUE(reader && closed);

    auto read = [](HidInterface* hid) {
        uint8_t buffer[64];
        size_t n = 0;
        return hid->ReadReport(buffer, sizeof buffer, &n, HidInterface::kInfinite);
    };
    auto unplugged = std::async(std::launch::async, read, reader.get());
    auto aborted = std::async(std::launch::async, read, closed.get());
    // Gives both readers time to block with an infinite timeout before they are woken.
    std::this_thread::sleep_for(50ms);
    closed->Close();
    // Close wakes its reader with false; unplugging then wakes the reader on the other collection
    // the same way.
    ASSERT_EQ(aborted.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(aborted.get());
    emulator.Unplug("kb");
    ASSERT_EQ(unplugged.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(unplugged.get());
}

// Like a hidraw node, a reply to a command wakes only the reader of the command collection.
TEST_F(EmuTest, ACommandReplyDoesNotWakeTheNotificationReader) {
    auto kb = emulator.Plug(EmuKind::Keyboard);
    auto commands = Open(*kb);
    auto events = Open(*kb, CollectionRole::Notifications);
    ASSERT_TRUE(commands && events);

    // The reader thread publishes its id so the main thread can watch its sleep state and count
    // its context switches.
    std::atomic<pid_t> tid{0};
    auto notice = std::async(std::launch::async, [&] {
        tid = talonyx::test::CurrentThreadId();
        uint8_t report[8] = {};
        size_t n = 0;
        return events->ReadReport(report, sizeof report, &n, 10000) ? report[1] : 0;
    });
    ASSERT_TRUE(talonyx::test::WaitUntilSleeping(tid));
    const long before = talonyx::test::VoluntarySwitches(tid);
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(Exchange(*commands, Request(kCmdReadInfo, 16)));
        ASSERT_TRUE(talonyx::test::WaitUntilSleeping(tid)); // a woken reader is counted once it sleeps again
    }
    // Thirty command replies may cost the notification reader at most one wakeup.
    EXPECT_LE(talonyx::test::VoluntarySwitches(tid) - before, 1);
    EXPECT_TRUE(kb->Notify(0x0402));
    // Report byte 1 is the low byte of the code, so 0x0402 reads as 0x02.
    EXPECT_EQ(notice.get(), 0x02);
}

TEST_F(EmuTest, ReadWithoutReportTimesOut) {
    auto kb = emulator.Plug(EmuKind::Keyboard);
    auto hid = Open(*kb);
    uint8_t buffer[64];
    size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(hid->ReadReport(buffer, sizeof buffer, &n, 100));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The 90 ms floor allows for clock granularity on a 100 ms timeout; the 3 s ceiling catches a
    // read that never gives up.
    EXPECT_GE(waited, 90ms);
    EXPECT_LT(waited, 3s);
}

TEST_F(EmuTest, NotificationsReachEveryConnectionOfTheFirmware) {
    auto devices = emulator.PlugKinds({EmuKind::Keyboard, EmuKind::KeyboardReceiver});
    ASSERT_EQ(devices.size(), 2u);
    const auto wired = devices[0];
    const auto receiver = devices[1];
    ASSERT_EQ(wired->Firmware(), receiver->Firmware());
    auto wiredEvents = Open(*wired, CollectionRole::Notifications);
    auto radioEvents = Open(*receiver, CollectionRole::Notifications);

    // The return value counts the connections reached. Each report is the report ID followed by
    // the code, low byte first.
    EXPECT_EQ(emulator.Notify(*wired->Firmware(), 0x0402), 2u);
    for (auto* hid : {wiredEvents.get(), radioEvents.get()}) {
        uint8_t report[8] = {};
        size_t n = 0;
        ASSERT_TRUE(hid->ReadReport(report, sizeof report, &n, 1000));
        EXPECT_EQ(std::vector<uint8_t>(report, report + n),
                  (std::vector<uint8_t>{kNotificationReportId, 0x02, 0x04}));
    }

    // With the receiver's link down, only the wired connection is reached. A headset has no
    // notification collection, so it cannot be notified.
    receiver->SetLinkUp(false); // the keyboard is out of reach: nothing comes through the receiver
    EXPECT_FALSE(receiver->Notify(0x0401));
    EXPECT_EQ(emulator.Notify(*wired->Firmware(), 0x0401), 1u);
    EXPECT_FALSE(emulator.Plug(EmuKind::Headset)->Notify(0x0401)); // no notification collection
}

TEST(EmulateOption, ParsesKindListsAndNamesTheUnknown) {
    std::string error;
    EXPECT_EQ(ParseEmulateOption("all", error)->size(), 6u);
    // Spaces after commas are accepted. An unknown kind, an empty option, or an empty item fails,
    // and the error names the option and quotes the unknown kind.
    EXPECT_EQ(*ParseEmulateOption("keyboard, mouse-receiver", error),
              (std::vector<EmuKind>{EmuKind::Keyboard, EmuKind::MouseReceiver}));
    for (const char* bad : {"keyboard,trackball", "", "mouse,,headset"}) {
        error.clear();
        EXPECT_FALSE(ParseEmulateOption(bad, error)) << bad;
        EXPECT_NE(error.find("--emulate"), std::string::npos) << bad;
    }
    ParseEmulateOption("keyboard,trackball", error);
    EXPECT_NE(error.find("\"trackball\""), std::string::npos);
}

} // namespace
} // namespace talonyx::emu::test
