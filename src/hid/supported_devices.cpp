/*
 * Holds the program's fixed tables of supported HID interfaces and device kinds, each built once
 * on first use as a function-local static and returned by reference, plus linear lookups and
 * display names over them. Each interface row carries a role: configuration for the vendor
 * collection, notification for consumer control. hasPartner and partnerRow link a device's row to
 * its receiver's row of the same role, and back again. FindKindRow and FindInterfaceRow connect
 * the two tables by vendor id, product id and kind, with a kind row's sub-kind compared to an
 * interface row's role.
 */
#include "hid/supported_devices.h"

#include <tuple>

namespace talonyx {

bool InterfaceRecord::operator==(const InterfaceRecord& o) const {
    return std::tie(vendorId, productId, interfaceNumber, collectionNumber, kind, role, usagePage, usage) ==
           std::tie(o.vendorId, o.productId, o.interfaceNumber, o.collectionNumber, o.kind, o.role,
                    o.usagePage, o.usage);
}

namespace {

// Leaves present at 0 and path empty: a table row describes an interface, not one that has been
// found.
InterfaceRecord Row(uint16_t vid, uint16_t pid, uint16_t mi, uint16_t col, uint16_t kind, uint16_t role,
                    uint16_t page, uint16_t usage, uint16_t hasPartner, uint16_t partnerRow) {
    return InterfaceRecord{vid, pid, mi, col, kind, role, 0, page, usage, hasPartner, partnerRow, {}};
}

} // namespace

// Every device talks commands on its vendor collection and sends events on the consumer-control
// collection of the same interface; the headset has only the former.
const std::array<InterfaceRecord, kInterfaceRowCount>& SupportedInterfaces() {
    constexpr uint16_t cfg = kRoleConfiguration, ntf = kRoleNotification;
    constexpr uint16_t vp = kUsagePageVendor, vu = kUsageVendor, cp = kUsagePageConsumer,
                       cu = kUsageConsumerControl;
    // partnerRow is an index into this array, so the order matters. Row 0 (keyboard,
    // configuration) names row 2 (keyboard receiver, configuration), and row 2 names row 0. The
    // mouse pairs are rows 4 and 6, and rows 5 and 7. The mouse pad and headset rows have no
    // partner.
    static const std::array<InterfaceRecord, kInterfaceRowCount> rows{
        Row(kVendorTirevale, kProductKeyboard, 1, 4, kKindKeyboard, cfg, vp, vu, 1, 2),
        Row(kVendorTirevale, kProductKeyboard, 1, 3, kKindKeyboard, ntf, cp, cu, 1, 3),
        Row(kVendorTirevale, kProductKeyboardReceiver, 1, 4, kKindKeyboardReceiver, cfg, vp, vu, 1, 0),
        Row(kVendorTirevale, kProductKeyboardReceiver, 1, 3, kKindKeyboardReceiver, ntf, cp, cu, 1, 1),
        Row(kVendorTirevale, kProductMouse, 1, 4, kKindMouse, cfg, vp, vu, 1, 6),
        Row(kVendorTirevale, kProductMouse, 1, 3, kKindMouse, ntf, cp, cu, 1, 7),
        Row(kVendorTirevale, kProductMouseReceiver, 1, 4, kKindMouseReceiver, cfg, vp, vu, 1, 4),
        Row(kVendorTirevale, kProductMouseReceiver, 1, 3, kKindMouseReceiver, ntf, cp, cu, 1, 5),
        Row(kVendorTirevale, kProductMousePad, 1, 4, kKindMousePad, cfg, vp, vu, 0, 0),
        Row(kVendorTirevale, kProductMousePad, 1, 3, kKindMousePad, ntf, cp, cu, 0, 0),
        Row(kVendorHeadset, kProductHeadset, 3, 0, kKindHeadset, cfg, cp, cu, 0, 0),
    };
    return rows;
}

const std::array<DeviceKindRow, kDeviceKindRowCount>& DeviceKinds() {
    constexpr std::string_view entry = "XML/CustomControlXML/DeviceOption.xml";
    constexpr std::string_view group = "tab_header_device";
    constexpr std::string_view power = "device_power_switch";
    constexpr std::string_view config = "orvel_light";
    // Every kind row has sub-kind 0, which equals kRoleConfiguration. For example,
    // FindInterfaceRow(kVendorTirevale, kProductMouse, kKindMouse, 0) lands on row 4, the mouse's
    // configuration row.
    static const std::array<DeviceKindRow, kDeviceKindRowCount> rows{{
        {entry, group, power, "mouse", 1, kVendorTirevale, kProductMouse, kKindMouse, 0,
         "XML/DeviceXml/mousedevice.xml", 15, 11, true, -1, config},
        {entry, group, power, "keyboard", 0, kVendorTirevale, kProductKeyboard, kKindKeyboard, 0,
         "XML/DeviceXml/keyboarddevice.xml", 170, 170, false, -1, config},
        {entry, group, power, "MousePad", 2, kVendorTirevale, kProductMousePad, kKindMousePad, 0,
         "XML/DeviceXml/mousepaddevice.xml", 15, 0, false, -1, config},
        {entry, group, power, "HD", 3, kVendorHeadset, kProductHeadset, kKindHeadset, 0,
         "XML/DeviceXml/hs6533device.xml", 13, 0, false, -1, config},
    }};
    return rows;
}

// Linear scan that returns the first match. Only sub-kind 0 occurs in this table, so a lookup with
// the notification role gives -1.
int FindKindRow(uint16_t vendorId, uint16_t productId, uint16_t kind, uint16_t subKind) {
    const auto& rows = DeviceKinds();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        if (r.vendorId == vendorId && r.productId == productId && r.kind == kind && r.subKind == subKind)
            return static_cast<int>(i);
    }
    return -1;
}

// Each vendor, product, kind and role combination appears once in the interface table, so at most
// one row can match.
int FindInterfaceRow(uint16_t vendorId, uint16_t productId, uint16_t kind, uint16_t subKind) {
    const auto& rows = SupportedInterfaces();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        if (r.vendorId == vendorId && r.productId == productId && r.kind == kind && r.role == subKind)
            return static_cast<int>(i);
    }
    return -1;
}

std::string_view KindName(uint16_t kind) {
    switch (kind) {
    case kKindKeyboard:
        return "keyboard";
    case kKindMouse:
        return "mouse";
    case kKindMousePad:
        return "mousepad";
    case kKindMouseReceiver:
        return "mouse-receiver";
    case kKindHeadset:
        return "headset";
    case kKindKeyboardReceiver:
        return "keyboard-receiver";
    default:
        return "unknown";
    }
}

std::string_view RoleName(uint16_t role) {
    return role == kRoleNotification    ? "notification"
           : role == kRoleConfiguration ? "configuration"
                                        : "unknown";
}

} // namespace talonyx
