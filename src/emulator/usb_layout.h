#pragma once
#include <cstdint>
#include <vector>

#include "emulator/emu_kind.h"
#include "hid/report_descriptor.h"

namespace talonyx::emu {

// What a collection of an emulated interface does with the reports it gets.
enum class CollectionRole {
    Inert,         // present for the system (boot keyboard, firmware update); never answers
    Commands,      // command reports in, replies out (and the headset's lighting output reports)
    Notifications, // consumer-control codes the device sends by itself
};

struct EmuCollection {
    uint8_t interfaceNumber = 0;
    uint8_t collectionNumber = 0; // 0: the interface's only collection, its path carries no &col
    CollectionRole role = CollectionRole::Inert;
    HidCollection hid;
};

// The USB identity and HID interfaces of one kind of emulated device.
struct UsbLayout {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
    std::vector<EmuCollection> collections;
};

UsbLayout LayoutOf(EmuKind kind);

inline constexpr uint8_t kNotificationReportId = 0x03;
inline constexpr uint8_t kHeadsetLightingReportId = 0xFF;

} // namespace talonyx::emu
