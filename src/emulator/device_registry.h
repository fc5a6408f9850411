#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

#include "emulator/usb_device.h"

namespace talonyx::emu {

// The plugged devices, shared by the emulator and its backend (which may outlive it inside a
// HidBackends set). Devices that vanished on their own (a fault) are dropped when next looked at.
// Plugging and unplugging make `changeFd` readable, as the kernel's hotplug events do for hidraw.
struct DeviceRegistry {
    std::mutex mutex;
    std::vector<std::shared_ptr<UsbDevice>> devices; // in plug order
    std::vector<std::string> removed;                // paths of devices gone since the backend last asked
    const int changeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    DeviceRegistry() = default;
    ~DeviceRegistry() {
        if (changeFd >= 0) close(changeFd);
    }
    DeviceRegistry(const DeviceRegistry&) = delete;
    DeviceRegistry& operator=(const DeviceRegistry&) = delete;

    void Signal() const {
        const uint64_t one = 1;
        if (changeFd >= 0) [[maybe_unused]]
            const ssize_t n = write(changeFd, &one, sizeof one);
    }
    void Drain() const {
        uint64_t count = 0;
        if (changeFd >= 0) [[maybe_unused]]
            const ssize_t n = read(changeFd, &count, sizeof count);
    }

    std::vector<std::shared_ptr<UsbDevice>> Plugged() {
        std::lock_guard lock(mutex);
        std::erase_if(devices, [this](const auto& d) {
            if (d->Plugged()) return false;
            NoteRemoved(*d);
            return true;
        });
        return devices;
    }

    // Called with `mutex` held.
    void NoteRemoved(const UsbDevice& device) {
        // Bounded for a program that never asks what went away; discovery asks every pass.
        if (removed.size() > 4096) removed.clear();
        for (size_t c = 0; c < device.Layout().collections.size(); ++c)
            removed.push_back(device.Path(c));
    }
};

} // namespace talonyx::emu
