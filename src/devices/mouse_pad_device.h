#pragma once
#include "devices/lighting_block_device.h"

namespace talonyx {

// The mouse pad with lighting; cable only (interface kind 3). It sends its frames with command 0x12.
class CTirevaleMousePadDevice : public CTirevaleLightingBlockDevice {
public:
    // A pad that changed its settings itself is read again after this.
    static constexpr std::chrono::milliseconds kPadRereadDelay{500};
    explicit CTirevaleMousePadDevice(HidBackends& backends = HidBackends::System());
    ~CTirevaleMousePadDevice() override;
};

} // namespace talonyx
