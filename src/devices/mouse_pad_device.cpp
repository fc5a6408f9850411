#include "devices/mouse_pad_device.h"

namespace talonyx {

CTirevaleMousePadDevice::CTirevaleMousePadDevice(HidBackends& backends)
    : CTirevaleUSBDevice(DeviceTraits{kKindMousePad, kKindMousePad, 0, 0x0401}, backends) {}

CTirevaleMousePadDevice::~CTirevaleMousePadDevice() {
    StopNotificationReaders();
}

} // namespace talonyx
