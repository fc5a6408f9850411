#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talonyx {

// Vendor and product ids of the supported devices. The product ids of the two receivers, the mouse
// pad and the headset are ours to choose (the devices are told apart by them); this is the only place
// that names them, and the emulated devices use the same values.
inline constexpr uint16_t kVendorTirevale = 0x320F;
inline constexpr uint16_t kVendorHeadset = 0x0C76;
inline constexpr uint16_t kProductKeyboard = 0x5055;
inline constexpr uint16_t kProductKeyboardReceiver = 0x5058;
inline constexpr uint16_t kProductMouse = 0x221C;
inline constexpr uint16_t kProductMouseReceiver = 0x2228;
inline constexpr uint16_t kProductMousePad = 0x6020;
inline constexpr uint16_t kProductHeadset = 0x1A10;

// Device kinds as interface rows and device objects know them.
enum DeviceKind : uint16_t {
    kKindKeyboard = 1,
    kKindMouse = 2,
    kKindMousePad = 3,
    kKindMouseReceiver = 6,
    kKindHeadset = 7,
    kKindKeyboardReceiver = 9,
};

// Interface roles.
inline constexpr uint16_t kRoleConfiguration = 0x00; // commands
inline constexpr uint16_t kRoleNotification = 0xFF;  // events the device sends by itself

// Top-level collections the program talks to.
inline constexpr uint16_t kUsagePageVendor = 0xFF1C;
inline constexpr uint16_t kUsageVendor = 0x92;
inline constexpr uint16_t kUsagePageConsumer = 0x000C;
inline constexpr uint16_t kUsageConsumerControl = 0x01;

// One supported HID interface; in a slot, also whether an interface occupies it and its path.
struct InterfaceRecord {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t interfaceNumber = 0;
    uint16_t collectionNumber = 0;
    uint16_t kind = 0;
    uint16_t role = 0;
    uint16_t present = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t hasPartner = 0;
    uint16_t partnerRow = 0;
    std::string path;

    // Equal when every identifying field matches (present, partner fields and path are not compared).
    bool operator==(const InterfaceRecord& other) const;
};

inline constexpr size_t kInterfaceRowCount = 11;
const std::array<InterfaceRecord, kInterfaceRowCount>& SupportedInterfaces();

// How a kind of device is presented: its model name (the name of its data folder and default
// document), its page, its LED and key counts.
struct DeviceKindRow {
    std::string_view entryLayout;
    std::string_view optionGroup;
    std::string_view powerSwitchContainer;
    std::string_view modelName;
    int lightingDataIndex;
    uint16_t vendorId;
    uint16_t productId;
    uint16_t kind;
    uint16_t subKind;
    std::string_view pageLayout;
    int ledCount;
    int keyCount;
    bool hasPowerStatus;
    int mouseIndexParameter;
    std::string_view configurationName;
};

inline constexpr size_t kDeviceKindRowCount = 4; // mouse, keyboard, mouse pad, headset
const std::array<DeviceKindRow, kDeviceKindRowCount>& DeviceKinds();

// The kind row of an interface row, by vendor id, product id, kind and sub-kind; -1 when none.
int FindKindRow(uint16_t vendorId, uint16_t productId, uint16_t kind, uint16_t subKind);
// The interface row of a kind row, by the same values with the sub-kind compared to the role; -1 when none.
int FindInterfaceRow(uint16_t vendorId, uint16_t productId, uint16_t kind, uint16_t subKind);

std::string_view KindName(uint16_t kind);
std::string_view RoleName(uint16_t role);

} // namespace talonyx
