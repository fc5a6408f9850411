/*
 * Builds each emulated kind's USB identity and HID collection layout, which UsbDevice uses for
 * paths, handle attributes and report routing. Small helpers fill button and value capability
 * records, and the collection builders combine these with report ids and byte lengths.
 * TwoInterfaces spreads five collections over two interfaces, each with the role that UsbDevice's
 * writes and notifications dispatch on. LayoutOf chooses the vendor, product, version and
 * collections for each EmuKind.
 */
#include "emulator/usb_layout.h"

#include "emulator/command_frame.h"
#include "hid/supported_devices.h"

namespace talonyx::emu {
namespace {

constexpr uint16_t kPageDesktop = 0x01;
constexpr uint16_t kPageKeyboard = 0x07;
constexpr uint16_t kPageLeds = 0x08;
constexpr uint16_t kPageButtons = 0x09;
constexpr uint16_t kPageVendorHeadset = 0xFF00;

// Describes one bit per usage from first to last. A single usage is not a range. For example, 0xE0
// to 0xE7 gives eight one-bit fields starting at bit 0.
HidButtonCap Buttons(uint16_t page, uint8_t id, uint16_t first, uint16_t last, uint32_t bitOffset) {
    HidButtonCap cap;
    cap.usagePage = page;
    cap.reportId = id;
    cap.isRange = first != last;
    cap.usageMin = first;
    cap.usageMax = last;
    cap.bitOffset = bitOffset;
    cap.bitSize = 1;
    cap.reportCount = static_cast<uint16_t>(last - first + 1);
    return cap;
}

// Describes count slots of the given bit width, each holding a usage number counted from
// logicalMin. For example, six 8-bit slots at bit 16 cover bits 16 to 63.
HidButtonCap Array(uint16_t page, uint8_t id, uint16_t first, uint16_t last, uint16_t bits, uint16_t count,
                   uint32_t bitOffset) {
    HidButtonCap cap = Buttons(page, id, first, last, bitOffset);
    cap.isRange = true;
    cap.isArray = true;
    cap.logicalMin = first;
    cap.bitSize = bits;
    cap.reportCount = count;
    return cap;
}

// Describes count bytes with values from 0 to 255. The command collections pass one byte fewer
// than the report size, because the report's first byte is its id.
HidValueCap Bytes(uint16_t page, uint8_t id, uint16_t usage, uint16_t count) {
    HidValueCap cap;
    cap.usagePage = page;
    cap.reportId = id;
    cap.usageMin = cap.usageMax = usage;
    cap.bitSize = 8;
    cap.reportCount = count;
    cap.logicalMax = 255;
    cap.physicalMax = 255;
    return cap;
}

// Describes one signed byte from -127 to 127.
HidValueCap Axis(uint8_t id, uint16_t usage, uint32_t bitOffset) {
    HidValueCap cap;
    cap.usagePage = kPageDesktop;
    cap.reportId = id;
    cap.usageMin = cap.usageMax = usage;
    cap.bitOffset = bitOffset;
    cap.bitSize = 8;
    cap.reportCount = 1;
    cap.logicalMin = -127;
    cap.logicalMax = 127;
    return cap;
}

// Report ids of the collections of the configuration interface, in descriptor order.
constexpr uint8_t kIdPointer = 0x01;
constexpr uint8_t kIdSystem = 0x02;

// An id of 0 leaves reportIds empty, so the report carries no id byte. The output side has one bit
// for each of LED usages 1 to 5.
HidCollection BootKeyboard(uint8_t id = 0) {
    HidCollection c{kPageDesktop, 0x06, {}, {}, {}, {}};
    if (id) c.reportIds = {id};
    c.input.buttons = {Buttons(kPageKeyboard, id, 0xE0, 0xE7, 0),
                       Array(kPageKeyboard, id, 0, 0xFF, 8, 6, 16)};
    c.input.byteLength = 9;
    c.output.buttons = {Buttons(kPageLeds, id, 0x01, 0x05, 0)};
    c.output.byteLength = 2;
    return c;
}

HidCollection BootMouse(uint8_t id = 0) {
    HidCollection c{kPageDesktop, 0x02, {}, {}, {}, {}};
    if (id) c.reportIds = {id};
    c.input.buttons = {Buttons(kPageButtons, id, 1, 5, 0)};
    c.input.values = {Axis(id, 0x30, 8), Axis(id, 0x31, 16), Axis(id, 0x38, 24)};
    c.input.byteLength = 5;
    return c;
}

HidCollection SystemControl() {
    HidCollection c{kPageDesktop, 0x80, {kIdSystem}, {}, {}, {}};
    c.input.buttons = {Array(kPageDesktop, kIdSystem, 0x81, 0x83, 8, 1, 0)};
    c.input.byteLength = 2;
    return c;
}

// One 16-bit array field whose value is the usage: the notification code is the first usage of the
// first input item.
HidCollection ConsumerControl() {
    // One 16-bit slot that holds the code Notify sends as two bytes after the id, which makes
    // three bytes in all.
    HidCollection c{kUsagePageConsumer, kUsageConsumerControl, {kNotificationReportId}, {}, {}, {}};
    c.input.buttons = {Array(kUsagePageConsumer, kNotificationReportId, 0x0000, 0x0FFF, 16, 1, 0)};
    c.input.byteLength = 3;
    return c;
}

HidCollection Vendor() {
    // Both directions use the full command report size, and UsbDevice::Write rejects any output
    // report longer than that.
    HidCollection c{kUsagePageVendor, kUsageVendor, {kCommandReportId}, {}, {}, {}};
    c.input.values = {Bytes(kUsagePageVendor, kCommandReportId, 0x01, kCommandReportSize - 1)};
    c.input.byteLength = kCommandReportSize;
    c.output.values = {Bytes(kUsagePageVendor, kCommandReportId, 0x02, kCommandReportSize - 1)};
    c.output.byteLength = kCommandReportSize;
    return c;
}

// The headset chip's single HID collection: volume keys, the command reports and the lighting
// registers, all under the consumer-control usage.
HidCollection HeadsetControl() {
    // Listing the lighting id here is what makes UsbDevice::Write accept lighting reports on this
    // collection. The lighting output is a 16-byte value.
    HidCollection c{kUsagePageConsumer,
                    kUsageConsumerControl,
                    {0x01, kCommandReportId, kHeadsetLightingReportId},
                    {},
                    {},
                    {}};
    c.input.buttons = {Buttons(kUsagePageConsumer, 0x01, 0xE9, 0xEA, 0),
                       Buttons(kUsagePageConsumer, 0x01, 0xE2, 0xE2, 2)};
    c.input.values = {Bytes(kPageVendorHeadset, kCommandReportId, 0x01, kCommandReportSize - 1)};
    c.input.byteLength = kCommandReportSize;
    c.output.values = {Bytes(kPageVendorHeadset, kCommandReportId, 0x02, kCommandReportSize - 1),
                       Bytes(kPageVendorHeadset, kHeadsetLightingReportId, 0x03, 16)};
    c.output.byteLength = kCommandReportSize;
    return c;
}

// Interface 0 carries what the system needs (boot keyboard or mouse); interface 1 the four collections
// the program talks to through its 3rd and 4th.
std::vector<EmuCollection> TwoInterfaces(HidCollection boot, HidCollection pointer) {
    // Each entry is the interface, the collection number, the role and the HID collection.
    // Collection number 0 gets no "&col" suffix in the path. Notify uses the Notifications entry
    // and Write routes by role.
    return {
        {0, 0, CollectionRole::Inert, std::move(boot)},
        {1, 1, CollectionRole::Inert, std::move(pointer)},
        {1, 2, CollectionRole::Inert, SystemControl()},
        {1, 3, CollectionRole::Notifications, ConsumerControl()},
        {1, 4, CollectionRole::Commands, Vendor()},
    };
}

} // namespace

UsbLayout LayoutOf(EmuKind kind) {
    switch (kind) {
    case EmuKind::Keyboard:
        return {kVendorTirevale, kProductKeyboard, 0x0103,
                TwoInterfaces(BootKeyboard(), BootKeyboard(kIdPointer))};
    case EmuKind::KeyboardReceiver:
        return {kVendorTirevale, kProductKeyboardReceiver, 0x0101,
                TwoInterfaces(BootKeyboard(), BootKeyboard(kIdPointer))};
    case EmuKind::Mouse:
        return {kVendorTirevale, kProductMouse, 0x0102, TwoInterfaces(BootMouse(), BootMouse(kIdPointer))};
    case EmuKind::MouseReceiver:
        return {kVendorTirevale, kProductMouseReceiver, 0x0101,
                TwoInterfaces(BootMouse(), BootMouse(kIdPointer))};
    case EmuKind::MousePad: {
        // The pad's interface 0 is its firmware update channel: the same vendor collection, which the
        // program must not take for the configuration interface.
        auto collections = TwoInterfaces(Vendor(), BootKeyboard(kIdPointer));
        // The pad's Vendor collection on interface 0 is Inert, so reports written there are
        // accepted and discarded.
        return {kVendorTirevale, kProductMousePad, 0x0102, std::move(collections)};
    }
    case EmuKind::Headset:
        // A single collection numbered 0 on interface 3, with no Notifications role, so Notify
        // returns false for the headset.
        return {
            kVendorHeadset, kProductHeadset, 0x0100, {{3, 0, CollectionRole::Commands, HeadsetControl()}}};
    }
    // Reached only for a value outside the enum. The empty layout has no collections, so Open
    // returns null for every index.
    return {};
}

} // namespace talonyx::emu
