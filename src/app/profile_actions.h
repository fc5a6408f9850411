#pragma once
#include <QString>

#include "ui/ui_types.h"

namespace talonyx {

class CDevicePageUI;
class CTirevaleUSBDevice;
class RoutingHost;

// The profile buttons of a device page ("device_add_btn", "device_import_btn", ...), for the device
// whose page is shown.
void HandleProfileEvent(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page,
                        const TNotifyUI& msg);

// Makes the drop-down list's selection the selected profile (stored for the next start); its id, or
// an empty string when the page has no profile control or nothing is selected.
QString TakeSelectedProfileId(CDevicePageUI& page);

} // namespace talonyx
