#pragma once
#include "devices/usb_device.h"

namespace talonyx {

// The USB headset. Its chip has no notification interface of the kind the other devices use, so it
// attaches none.
class CTirevaleHS6533Device : public CTirevaleUSBDevice {
public:
    explicit CTirevaleHS6533Device(HidBackends& backends = HidBackends::System());
};

} // namespace talonyx
