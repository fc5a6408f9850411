/*
 * Builds the lighting mouse pad on the lighting-block device, with its kind, a basic profile
 * document with limits 0 and 15, and the pad's re-read delay.
 */
#include "devices/mouse_pad_device.h"

namespace talonyx {

CTirevaleMousePadDevice::CTirevaleMousePadDevice(HidBackends& backends)
    : CTirevaleLightingBlockDevice(DeviceTraits{kKindMousePad, kKindMousePad, 0, 0x0401, kPadRereadDelay},
                                   std::make_unique<CBasicProfiledata>(CBasicProfiledata::Limits{0, 15}),
                                   backends) {}

CTirevaleMousePadDevice::~CTirevaleMousePadDevice() {
    // Lighting stops before the notification readers.
    StopLighting();
    StopNotificationReaders();
}

} // namespace talonyx
