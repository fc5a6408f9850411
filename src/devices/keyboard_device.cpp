#include "devices/keyboard_device.h"

namespace talonyx {

CTirevaleKeyboardDevice::CTirevaleKeyboardDevice(HidBackends& backends)
    : CTirevaleUSBDevice(DeviceTraits{kKindKeyboard, kKindKeyboard, kKindKeyboardReceiver, 0x0402},
                         backends) {}

CTirevaleKeyboardDevice::~CTirevaleKeyboardDevice() {
    StopNotificationReaders();
}

void CTirevaleKeyboardDevice::ShowFunctionTab(int type) {
    CTirevaleUSBDevice::ShowFunctionTab(type);
    if (type != 1 && type != 2) return;
    const auto button = KeyButton(kFunctionTabKey);
    if (PageBinding() && button) PageBinding()->EnableButton(*button, type == 1);
}

} // namespace talonyx
