#pragma once
#include "ui/control_factory.h"

namespace talonyx {

// Registers the program's own page controls under their layout class names ("DeviceKeyButton",
// "SelectPanel", "CircleProgress", "HandImgButton", "HandImgSelectButton", "RedioMacroButton",
// "Wnd", "ZezezEzadev", "ChartView", "MpDevicePower") and their class names ("CDeviceKeyButtonUI",
// ...), so layouts may use either.
void RegisterPageControls(CControlFactory& factory = CControlFactory::Instance());

} // namespace talonyx
