#pragma once
#include <memory>

#include "devices/usb_device.h"

namespace talonyx {

// The device object for an interface kind: 1 and 9 keyboard, 2 and 6 mouse, 3 mouse pad, 7 headset;
// null for any other kind.
std::unique_ptr<CTirevaleUSBDevice> CreateDeviceForKind(int kind,
                                                        HidBackends& backends = HidBackends::System());

} // namespace talonyx
