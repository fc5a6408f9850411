/*
 * Maps an interface kind to a newly made device object built on the given HID backends; the cable
 * and receiver kinds of the keyboard, and likewise of the mouse, get the same class.
 */
#include "devices/device_factory.h"

#include "devices/hs6533_device.h"
#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "devices/mouse_pad_device.h"

namespace talonyx {

std::unique_ptr<CTirevaleUSBDevice> CreateDeviceForKind(int kind, HidBackends& backends) {
    switch (kind) {
    case kKindKeyboard:
    case kKindKeyboardReceiver:
        return std::make_unique<CTirevaleKeyboardDevice>(backends);
    case kKindMouse:
    case kKindMouseReceiver:
        return std::make_unique<CTirevaleMouseDevice>(backends);
    case kKindMousePad:
        return std::make_unique<CTirevaleMousePadDevice>(backends);
    case kKindHeadset:
        return std::make_unique<CTirevaleHS6533Device>(backends);
    // Unknown kinds give null, so callers check the pointer before use.
    default:
        return nullptr;
    }
}

} // namespace talonyx
