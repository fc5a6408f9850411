#include "devices/mouse_device.h"

namespace talonyx {

CTirevaleMouseDevice::CTirevaleMouseDevice(HidBackends& backends)
    : CTirevaleUSBDevice(DeviceTraits{kKindMouse, kKindMouse, kKindMouseReceiver, 0x0401}, backends) {}

CTirevaleMouseDevice::~CTirevaleMouseDevice() {
    StopNotificationReaders();
}

} // namespace talonyx
