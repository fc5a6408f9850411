#pragma once
#include "devices/usb_device.h"

namespace talonyx {

// The keyboard, by cable (interface kind 1) or through its receiver (9). It sends 0x0402 as well as
// 0x0401 when its settings changed, and codes above those when the user switched profile on it.
class CTirevaleKeyboardDevice : public CTirevaleUSBDevice {
public:
    // The key whose button the key tab greys out: its function cannot be reassigned there.
    static constexpr int kFunctionTabKey = 110;

    explicit CTirevaleKeyboardDevice(HidBackends& backends = HidBackends::System());
    ~CTirevaleKeyboardDevice() override;

    void ShowFunctionTab(int type) override;
};

} // namespace talonyx
