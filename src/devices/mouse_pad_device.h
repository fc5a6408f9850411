#pragma once
#include "devices/usb_device.h"

namespace talonyx {

// The mouse pad with lighting; cable only (interface kind 3).
class CTirevaleMousePadDevice : public CTirevaleUSBDevice {
public:
    explicit CTirevaleMousePadDevice(HidBackends& backends = HidBackends::System());
    ~CTirevaleMousePadDevice() override;
};

} // namespace talonyx
