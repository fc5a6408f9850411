#pragma once
#include <memory>
#include <string>
#include <vector>

#include "emulator/emu_kind.h"
#include "emulator/firmware.h"
#include "emulator/usb_device.h"
#include "hid/hid_backend.h"

namespace talonyx::emu {

struct DeviceRegistry;

// The emulated devices plugged into this process. Devices are plugged and unplugged at run time from
// any thread; the backend serves them to a HidBackends set under the scheme "emu".
//
//   emu::Emulator emulator;
//   backends.Add(emulator.Backend());
//   emulator.Plug(emu::EmuKind::Keyboard, "kb");
class Emulator {
public:
    Emulator();
    ~Emulator(); // unplugs every device, so that waiting reads end
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Plugs a device of `kind` named `name` (letters, digits, '-', '_', '.'; empty picks the kind name,
    // numbered when taken). Without `firmware` the device gets a new one; with it, the device reaches
    // that firmware, which must be of the right kind (a receiver for a keyboard firmware, say). Null
    // when the name is invalid or taken, or the firmware does not fit.
    std::shared_ptr<UsbDevice> Plug(EmuKind kind, std::string name = {},
                                    std::shared_ptr<Firmware> firmware = {});
    // The same by kind name ("keyboard", "mouse-receiver", ...); null for an unknown name.
    std::shared_ptr<UsbDevice> Plug(std::string_view kindName, std::string name = {});
    // Plugs one device per entry, as the --emulate option lists them. A receiver pairs with the
    // firmware of a keyboard or mouse plugged earlier in the same list that has no receiver yet, like
    // a wireless keyboard whose cable and receiver are both plugged in.
    std::vector<std::shared_ptr<UsbDevice>> PlugKinds(const std::vector<EmuKind>& kinds);
    bool Unplug(const std::string& name);
    void UnplugAll();

    std::shared_ptr<UsbDevice> Find(const std::string& name) const;
    std::vector<std::shared_ptr<UsbDevice>> Devices() const;
    // Sends a notification code from `firmware` on every connection that reaches it now.
    size_t Notify(const Firmware& firmware, uint16_t code);

    std::shared_ptr<HidBackend> Backend() const;

private:
    std::shared_ptr<DeviceRegistry> registry_;
};

// A new firmware of the kind a device of `kind` runs (a receiver: the device it reaches).
std::shared_ptr<Firmware> MakeFirmware(EmuKind kind);

} // namespace talonyx::emu
