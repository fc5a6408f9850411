#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/usb_device.h"

namespace talonyx::emu {

// The plugged devices, shared by the emulator and its backend (which may outlive it inside a
// HidBackends set). Devices that vanished on their own (a fault) are dropped when next looked at.
struct DeviceRegistry {
    std::mutex mutex;
    std::vector<std::shared_ptr<UsbDevice>> devices; // in plug order

    std::vector<std::shared_ptr<UsbDevice>> Plugged() {
        std::lock_guard lock(mutex);
        std::erase_if(devices, [](const auto& d) { return !d->Plugged(); });
        return devices;
    }
};

} // namespace talonyx::emu
