// A device's own events arrive on its consumer-control collection; the code is the first usage of the
// first input item, decoded the same way for the cable and for the receiver.
#include <gtest/gtest.h>

#include "emulator/emulator.h"
#include "hid/hid_interface.h"

namespace talonyx {
namespace {

std::string NotificationPath(const emu::UsbDevice& device) {
    const auto& collections = device.Layout().collections;
    for (size_t n = 0; n < collections.size(); ++n)
        if (collections[n].role == emu::CollectionRole::Notifications) return device.Path(n);
    return {};
}

TEST(Notifications, DecodeToTheirCodeOnCableAndReceiver) {
    emu::Emulator emulator;
    HidBackends backends;
    backends.Add(emulator.Backend());
    const auto cable = emulator.Plug(emu::EmuKind::Keyboard, "kb");
    const auto receiver = emulator.Plug(emu::EmuKind::KeyboardReceiver, "rx", cable->Firmware());

    for (const auto& device : {cable, receiver}) {
        HidInterface hid(backends);
        ASSERT_TRUE(hid.Open(NotificationPath(*device), true, false, true, false));
        ASSERT_FALSE(hid.InputItems().empty());
        for (const uint16_t code : {0x0401, 0x0402, 0x0510}) {
            ASSERT_TRUE(device->Notify(code));
            auto& report = hid.InputReportBuffer();
            size_t read = 0;
            ASSERT_TRUE(hid.ReadReport(report.data(), report.size(), &read, 1000));
            ASSERT_TRUE(hid.UnpackReport(report.data(), read, HidReportType::Input, hid.InputItems()));
            const HidDataItem& first = hid.InputItems().front();
            ASSERT_TRUE(first.isButtonData);
            ASSERT_FALSE(first.usageList.empty());
            EXPECT_EQ(first.usageList[0], code) << device->Name();
        }
    }
}

} // namespace
} // namespace talonyx
