#pragma once
#include "ui/ui_types.h"

namespace talonyx {

class CDevicePageUI;
class CTirevaleUSBDevice;
class RoutingHost;

// The events of the key editor of a device page ("keyset_*", "key_butt_*", "key_ComBox_check_" N).
void HandleKeyPageEvent(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page,
                        const TNotifyUI& msg, int index);

} // namespace talonyx
