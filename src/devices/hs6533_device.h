#pragma once
#include "devices/lighting_block_device.h"

namespace talonyx {

// The USB headset. Its chip has no notification interface of the kind the other devices use, so it
// attaches none. Its lighting frames are twelve output reports on the cable's HID interface.
class CTirevaleHS6533Device : public CTirevaleLightingBlockDevice {
public:
    explicit CTirevaleHS6533Device(HidBackends& backends = HidBackends::System());
    ~CTirevaleHS6533Device() override;

    // The frame as twelve lighting output reports (lighting thread). kWriteFailed when a report did
    // not go out; the rest are still sent.
    int SendLightingFrame() override;
};

} // namespace talonyx
