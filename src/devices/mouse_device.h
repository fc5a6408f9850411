#pragma once
#include "devices/usb_device.h"

namespace talonyx {

// The mouse, by cable (interface kind 2) or through its receiver (6).
class CTirevaleMouseDevice : public CTirevaleUSBDevice {
public:
    explicit CTirevaleMouseDevice(HidBackends& backends = HidBackends::System());
    ~CTirevaleMouseDevice() override;

    // The mouse parameter of the device-kind table, handed over when the object is created.
    void SetMouseIndexParameter(int value) { mouseIndexParameter_ = value; }
    int MouseIndexParameter() const { return mouseIndexParameter_; }

private:
    int mouseIndexParameter_ = -1;
};

} // namespace talonyx
