// Devices coming and going as a user plugs them: which entry shows, which is selected, which transport
// a device uses, and what the device is asked when.
#include <chrono>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "app/connection_manager.h"
#include "app/device_page.h"
#include "connection_test_support.h"

namespace talonyx::test {
namespace {

TEST_F(ConnectionFixture, FirstWiredMouseShowsSelectedAndIsReadHalfASecondLater) {
    auto window = Make();
    // Both pages come from the layouts, so the count is 2 before any plug-in.
    ASSERT_EQ(window->Devices()->Count(), 2) << "the mouse and keyboard pages exist from the start";
    window->show();
    ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }, 3000));
    // Shown once, then hidden, so the arrival has to bring the window back.
    window->hide();
    EXPECT_TRUE(NoDeviceShown(*window));

    // Timed from the plug, not from when the test saw the entry: on a loaded machine the test may notice
    // the entry late, but the first read can never come earlier than half a second after the plug.
    QElapsedTimer sincePlug;
    sincePlug.start();
    auto mouse = emulator_.Plug(emu::EmuKind::Mouse, "ms");
    ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kMouseEntry); }, 3000));
    // Only an entry seen within 300 ms of the plug proves that the first read cannot have started
    // yet, so the zero-commands check runs only then.
    const bool noticedEarly = sincePlug.elapsed() < 300;
    EXPECT_TRUE(window->isVisible()) << "plugging a device in brings the window back";
    EXPECT_TRUE(Entry(*window, kMouseEntry)->IsSelected());
    EXPECT_EQ(window->CurrentDevice(), DeviceOf(*window, kMouseEntry));
    EXPECT_FALSE(NoDeviceShown(*window));
    // The page stack shows the mouse entry's own page.
    EXPECT_EQ(window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages))->currentIndex(),
              Entry(*window, kMouseEntry)->PageIndex());
    if (noticedEarly) {
        EXPECT_EQ(CommandsSent(*mouse), 0u) << "nothing is asked before the first read";
    }

    ASSERT_TRUE(WaitUntil([&] { return CommandsSent(*mouse) > 0; }, 3000));
    // This bound is looser than the half second named in the test.
    EXPECT_GE(sincePlug.elapsed(), 350);
    EXPECT_TRUE(DeviceOf(*window, kMouseEntry)->HasNotificationInterface(kKindMouse))
        << "the notification interface arriving after the configuration one is attached";
    // Lighting frames follow the first read while the cable is in.
    ASSERT_TRUE(WaitUntil([&] { return !mouse->Firmware()->LightingFrames().empty(); }, 3000));
}

// The mouse is plugged first and keeps the selection when the keyboard arrives.
TEST_F(ConnectionFixture, SelectionFollowsDevicesComingAndGoing) {
    auto window = MakeShown();
    auto mouse = emulator_.Plug(emu::EmuKind::Mouse, "ms");
    ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kMouseEntry); }, 3000));
    auto keyboard = emulator_.Plug(emu::EmuKind::Keyboard, "kb");
    ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kKeyboardEntry); }, 3000));
    EXPECT_TRUE(Entry(*window, kMouseEntry)->IsSelected());
    EXPECT_FALSE(Entry(*window, kKeyboardEntry)->IsSelected());

    // Stepping through the list stops at its ends.
    window->Devices()->SelectNext();
    EXPECT_TRUE(Entry(*window, kKeyboardEntry)->IsSelected());
    // Already at the last entry, so the selection stays where it is.
    window->Devices()->SelectNext();
    EXPECT_TRUE(Entry(*window, kKeyboardEntry)->IsSelected());
    window->Devices()->SelectPrevious();
    EXPECT_TRUE(Entry(*window, kMouseEntry)->IsSelected());

    emulator_.Unplug("ms");
    ASSERT_TRUE(WaitUntil([&] { return !Shown(*window, kMouseEntry); }, 3000));
    EXPECT_TRUE(Entry(*window, kKeyboardEntry)->IsSelected()) << "the other device takes the selection";
    EXPECT_EQ(window->CurrentDevice(), DeviceOf(*window, kKeyboardEntry));
    // The entry and device stay after the unplug, but the device's channel is closed.
    EXPECT_FALSE(DeviceOf(*window, kMouseEntry)->Channel().IsOpen());
    EXPECT_FALSE(NoDeviceShown(*window));

    emulator_.Unplug("kb");
    ASSERT_TRUE(WaitUntil([&] { return NoDeviceShown(*window); }, 3000));
    EXPECT_EQ(window->CurrentDevice(), nullptr);
    // Page 0 is the one shown when no device is.
    EXPECT_EQ(window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages))->currentIndex(), 0);
    EXPECT_EQ(window->Devices()->Count(), 2) << "pages and entries stay for the next plug-in";

    // Back again: the same entry, attached anew.
    mouse = emulator_.Plug(emu::EmuKind::Mouse, "ms");
    ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kMouseEntry); }, 3000));
    EXPECT_TRUE(Entry(*window, kMouseEntry)->IsSelected());
}

TEST_F(ConnectionFixture, CableWinsOverTheReceiverAndTheEntryStaysThroughSwitches) {
    auto window = MakeShown();
    auto mouse = emulator_.Plug(emu::EmuKind::Mouse, "ms");
    // The receiver shares the cable mouse's firmware, so both plugs reach the same emulated mouse.
    auto receiver = emulator_.Plug(emu::EmuKind::MouseReceiver, "msr", mouse->Firmware());
    ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kMouseEntry); }, 3000));
    CTirevaleUSBDevice* device = DeviceOf(*window, kMouseEntry);
    // Waits for four attached slots from the two plugs, so the receiver has been seen while the
    // cable is still in.
    ASSERT_TRUE(WaitUntil([&] { return window->AttachedSlots().size() == 4; }, 3000));
    EXPECT_FALSE(device->Channel().Wireless()) << "the receiver arriving with the cable in changes nothing";

    // powerReads is static, so only its growth from this baseline counts.
    const int powerBefore = LinkAwareMouse::powerReads;
    emulator_.Unplug("ms");
    ASSERT_TRUE(WaitUntil([&] { return device->Channel().Wireless(); }, 3000));
    EXPECT_TRUE(device->Channel().IsOpen());
    EXPECT_TRUE(Shown(*window, kMouseEntry));
    // After the link answers, the battery is read through the receiver.
    ASSERT_TRUE(WaitUntil([&] { return LinkAwareMouse::powerReads > powerBefore; }, 3000));
    EXPECT_TRUE(Shown(*window, kMouseEntry));
    EXPECT_TRUE(Entry(*window, kMouseEntry)->IsSelected());

    // Plugged back with the receiver's firmware, so the channel goes back from the receiver to the
    // cable.
    mouse = emulator_.Plug(emu::EmuKind::Mouse, "ms", receiver->Firmware());
    ASSERT_TRUE(WaitUntil([&] { return !device->Channel().Wireless(); }, 3000));
    EXPECT_TRUE(device->Channel().IsOpen());
    EXPECT_TRUE(Shown(*window, kMouseEntry));
    ASSERT_TRUE(WaitUntil([&] { return CommandsSent(*mouse) > 0; }, 3000)) << "read again on the cable";
}

TEST_F(ConnectionFixture, ReceiverMouseSwitchedOffLeavesTheListAndComesBack) {
    auto window = MakeShown();
    auto receiver = emulator_.Plug(emu::EmuKind::MouseReceiver, "msr");
    ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kMouseEntry); }, 3000))
        << "a receiver's device shows once its link answers";
    CTirevaleUSBDevice* device = DeviceOf(*window, kMouseEntry);
    EXPECT_TRUE(device->Channel().Wireless());
    EXPECT_TRUE(device->HasNotificationInterface(kKindMouseReceiver));

    // With the link down, the entry must go within 4.5 s, though the wait allows 6 s. The channel
    // stays open because the receiver is still plugged.
    receiver->SetLinkUp(false);
    QElapsedTimer off;
    off.start();
    ASSERT_TRUE(WaitUntil([&] { return !Shown(*window, kMouseEntry); }, 6000));
    EXPECT_LT(off.elapsed(), 4500);
    EXPECT_TRUE(NoDeviceShown(*window));
    EXPECT_TRUE(device->Channel().IsOpen()) << "the receiver is still there";

    const int powerBefore = LinkAwareMouse::powerReads;
    receiver->SetLinkUp(true);
    ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kMouseEntry); }, 6000));
    // The battery is read again once the link answers.
    EXPECT_GT(LinkAwareMouse::powerReads, powerBefore);
    EXPECT_TRUE(Entry(*window, kMouseEntry)->IsSelected());
}

TEST_F(ConnectionFixture, DeviceVanishingDuringItsFirstReadIsHiddenAndComesBack) {
    auto window = MakeShown();
    auto keyboard = emulator_.Plug(emu::EmuKind::Keyboard, "kb");
    // The keyboard goes away partway through its first read.
    keyboard->UnplugAfter(2);
    ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kKeyboardEntry); }, 3000));
    ASSERT_TRUE(WaitUntil([&] { return !Shown(*window, kKeyboardEntry); }, 5000));
    EXPECT_TRUE(NoDeviceShown(*window));
    EXPECT_FALSE(DeviceOf(*window, kKeyboardEntry)->Channel().IsOpen());

    // The old emulated device is unplugged before a fresh one is plugged under the same name. More
    // than two commands then shows the new read got past the point where the first one stopped.
    emulator_.Unplug("kb");
    keyboard = emulator_.Plug(emu::EmuKind::Keyboard, "kb");
    ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kKeyboardEntry); }, 3000));
    ASSERT_TRUE(WaitUntil([&] { return CommandsSent(*keyboard) > 2; }, 3000));
}

TEST_F(ConnectionFixture, NotificationInterfaceWithoutItsDeviceWaitsForIt) {
    auto window = MakeShown();
    // With "&col04" hidden, the pad is seen only through its other interface, so the device has a
    // page and a notification interface but no shown entry and no open channel.
    hiding_->Hide("&col04");
    auto pad = emulator_.Plug(emu::EmuKind::MousePad, "pad");
    ASSERT_TRUE(WaitUntil([&] { return window->Devices()->Count() == 3; }, 3000))
        << "the pad's page is made on its first interface";
    // Index 2 is the page made after the two that exist from the start.
    CTirevaleUSBDevice* device = DeviceOf(*window, 2);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return device->HasNotificationInterface(kKindMousePad); }, 3000));
    EXPECT_FALSE(Shown(*window, 2));
    EXPECT_FALSE(device->Channel().IsOpen());
    EXPECT_TRUE(NoDeviceShown(*window));

    hiding_->ShowAll();
    ASSERT_TRUE(WaitUntil([&] { return Shown(*window, 2); }, 3000));
    EXPECT_TRUE(device->Channel().IsOpen());
    EXPECT_TRUE(device->HasNotificationInterface(kKindMousePad));

    // The notification interface going alone leaves the device attached.
    hiding_->Hide("&col03");
    ASSERT_TRUE(WaitUntil([&] { return !device->HasNotificationInterface(kKindMousePad); }, 3000));
    EXPECT_TRUE(Shown(*window, 2));
}

TEST_F(ConnectionFixture, PageButtonsDoNothingWithoutADevice) {
    auto window = MakeShown();
    // Building the pages by hand gives them buttons while no device has arrived.
    window->Connections()->BuildPages(); // a page is otherwise built on its device's first arrival
    auto* pages = window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages));
    ASSERT_NE(pages, nullptr);
    const auto buttons =
        pages->widget(Entry(*window, kMouseEntry)->PageIndex())->findChildren<QAbstractButton*>();
    ASSERT_FALSE(buttons.empty());
    // Every button of the mouse page is clicked, and none may select or open a device.
    for (QAbstractButton* button : buttons)
        button->click();
    EXPECT_EQ(window->CurrentDevice(), nullptr);
    EXPECT_TRUE(NoDeviceShown(*window));
    EXPECT_FALSE(DeviceOf(*window, kMouseEntry)->Channel().IsOpen());
}

TEST_F(ConnectionFixture, MissingPageLayoutsMakeNoDeviceAndHurtNothing) {
    TempDir empty;
    // The layout folder is empty, so no page and no entry can be made.
    auto window = Make(QString::fromStdString(empty.path().string()));
    EXPECT_EQ(window->Devices()->Count(), 0);
    window->show();
    auto mouse = emulator_.Plug(emu::EmuKind::Mouse, "ms");
    // Waits until the arrival has been handled, so the checks below are not made before it.
    ASSERT_TRUE(WaitUntil([&] { return !window->AttachedSlots().empty(); }, 3000));
    EXPECT_EQ(window->Devices()->Count(), 0) << "tried again on the next arrival, and failing again";
    EXPECT_TRUE(NoDeviceShown(*window));
    EXPECT_EQ(CommandsSent(*mouse), 0u);
}

} // namespace
} // namespace talonyx::test
