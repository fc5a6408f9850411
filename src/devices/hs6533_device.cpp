#include "devices/hs6533_device.h"

namespace talonyx {

CTirevaleHS6533Device::CTirevaleHS6533Device(HidBackends& backends)
    : CTirevaleUSBDevice(DeviceTraits{kKindHeadset, 0, 0, 0x0401}, backends) {}

} // namespace talonyx
