/*
 * Owns the registry of emulated devices and implements plugging, unplugging, lookup and
 * notification over it; every backend it hands out shares that registry. Plug builds a UsbDevice
 * around a new or given firmware, adds it under the registry mutex and signals the change eventfd.
 * Unplugging removes a device under the lock and notes its paths as removed, then calls the
 * device's own Unplug outside the lock. PlugKinds pairs a receiver with an earlier wired keyboard
 * or mouse by letting both devices share one Firmware.
 */
#include "emulator/emulator.h"

#include <algorithm>
#include <map>

#include "emulator/device_registry.h"
#include "emulator/emu_backend.h"

namespace talonyx::emu {
namespace {

bool ValidName(const std::string& name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.';
    });
}

// A receiver gets the model of the device it reaches, so a keyboard and a keyboard receiver share
// the kind name "keyboard"; Plug's firmware check and PlugKinds' pairing both compare that name.
FirmwareModel ModelOf(EmuKind kind) {
    switch (kind) {
    case EmuKind::Keyboard:
    case EmuKind::KeyboardReceiver:
        return KeyboardModel();
    case EmuKind::Mouse:
    case EmuKind::MouseReceiver:
        return MouseModel();
    case EmuKind::MousePad:
        return MousePadModel();
    case EmuKind::Headset:
        return HeadsetModel();
    }
    return {};
}

} // namespace

std::shared_ptr<Firmware> MakeFirmware(EmuKind kind) {
    return std::make_shared<Firmware>(ModelOf(kind));
}

Emulator::Emulator() : registry_(std::make_shared<DeviceRegistry>()) {}

Emulator::~Emulator() {
    UnplugAll();
}

std::shared_ptr<UsbDevice> Emulator::Plug(EmuKind kind, std::string name,
                                          std::shared_ptr<Firmware> firmware) {
    // A supplied firmware is accepted only when its kind name matches the model for `kind`; for a
    // mouse receiver that is MouseModel's "mouse".
    if (firmware && firmware->KindName() != ModelOf(kind).kindName) return nullptr;
    const auto plugged = registry_->Plugged();
    auto taken = [&](const std::string& n) {
        return std::ranges::any_of(plugged, [&](const auto& d) { return d->Name() == n; });
    };
    if (name.empty()) {
        name = std::string(EmuKindName(kind));
        // Automatic names count from 2: with "keyboard" and "keyboard-2" plugged, the next becomes
        // "keyboard-3". The check runs on a snapshot taken outside the lock.
        for (int n = 2; taken(name); ++n)
            name = std::string(EmuKindName(kind)) + "-" + std::to_string(n);
    }
    if (!ValidName(name)) return nullptr;
    auto device =
        std::make_shared<UsbDevice>(name, kind, firmware ? std::move(firmware) : MakeFirmware(kind));
    // The callback holds only a weak pointer, so a device does not keep the registry alive, and
    // signalling simply stops once the registry is gone.
    device->SetUnplugSignal([weak = std::weak_ptr<DeviceRegistry>(registry_)] {
        if (const auto registry = weak.lock()) registry->Signal();
    });
    {
        std::lock_guard lock(registry_->mutex);
        // Checked again under the lock: another thread may have plugged the same name meanwhile.
        if (std::ranges::any_of(registry_->devices,
                                [&](const auto& d) { return d->Name() == name && d->Plugged(); }))
            return nullptr;
        registry_->devices.push_back(device);
    }
    // Signals after the lock is released, so a reader woken by changeFd can take the mutex at
    // once.
    registry_->Signal();
    return device;
}

std::shared_ptr<UsbDevice> Emulator::Plug(std::string_view kindName, std::string name) {
    const auto kind = ParseEmuKind(kindName);
    return kind ? Plug(*kind, std::move(name)) : nullptr;
}

std::vector<std::shared_ptr<UsbDevice>> Emulator::PlugKinds(const std::vector<EmuKind>& kinds) {
    std::vector<std::shared_ptr<UsbDevice>> plugged;
    std::vector<std::shared_ptr<Firmware>> unpaired; // wired keyboards and mice without their receiver yet
    for (EmuKind kind : kinds) {
        std::shared_ptr<Firmware> firmware;
        // For "keyboard,keyboard-receiver" the receiver finds the keyboard's firmware, and both
        // devices reach the same Firmware; a receiver with no unpaired wired device of its kind
        // gets a new firmware of its own.
        if (IsReceiver(kind)) {
            const auto kindName = ModelOf(kind).kindName;
            auto it =
                std::ranges::find_if(unpaired, [&](const auto& f) { return f->KindName() == kindName; });
            if (it != unpaired.end()) {
                firmware = *it;
                unpaired.erase(it);
            }
        }
        auto device = Plug(kind, {}, firmware);
        // A device that fails to plug is skipped, and the rest of the list is still plugged.
        if (!device) continue;
        // Only wired keyboards and mice become pairable, and each pairs with at most one receiver
        // because it is erased once used.
        if (kind == EmuKind::Keyboard || kind == EmuKind::Mouse) unpaired.push_back(device->Firmware());
        plugged.push_back(std::move(device));
    }
    return plugged;
}

bool Emulator::Unplug(const std::string& name) {
    std::shared_ptr<UsbDevice> device;
    {
        std::lock_guard lock(registry_->mutex);
        // Matches by name whether or not the device is still plugged, so a device that vanished
        // but was not yet pruned is removed here as well.
        auto it = std::ranges::find_if(registry_->devices, [&](const auto& d) { return d->Name() == name; });
        if (it == registry_->devices.end()) return false;
        device = *it;
        registry_->devices.erase(it);
        registry_->NoteRemoved(*device);
    }
    const bool wasPlugged = device->Plugged();
    device->Unplug();
    // False both for an unknown name and for a device that had already vanished on its own; true
    // only when this call unplugged a live device.
    return wasPlugged;
}

void Emulator::UnplugAll() {
    std::vector<std::shared_ptr<UsbDevice>> devices;
    {
        std::lock_guard lock(registry_->mutex);
        // Swapping empties the list under the lock, so each device's Unplug runs after the lock is
        // released.
        devices.swap(registry_->devices);
        for (const auto& device : devices)
            registry_->NoteRemoved(*device);
    }
    for (const auto& device : devices)
        device->Unplug();
}

std::shared_ptr<UsbDevice> Emulator::Find(const std::string& name) const {
    for (auto& device : registry_->Plugged())
        if (device->Name() == name) return device;
    return nullptr;
}

std::vector<std::shared_ptr<UsbDevice>> Emulator::Devices() const {
    return registry_->Plugged();
}

size_t Emulator::Notify(const Firmware& firmware, uint16_t code) {
    size_t sent = 0;
    for (const auto& device : registry_->Plugged())
        if (device->Firmware().get() == &firmware && device->Notify(code)) ++sent;
    return sent;
}

std::shared_ptr<HidBackend> Emulator::Backend() const {
    // Each call makes a new backend, and all of them share this registry.
    return MakeEmuBackend(registry_);
}

} // namespace talonyx::emu
