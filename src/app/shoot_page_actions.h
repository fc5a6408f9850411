#pragma once
#include "ui/ui_types.h"

namespace talonyx {

class CDevicePageUI;
class CTirevaleUSBDevice;
class RoutingHost;

// The shooting area's events on a mouse page that has one: gun and bullet choice, the bullet's fields
// (stored when an edit loses focus), reset, import and export of the current gun's file, and the
// write of the four patterns into the mouse. Every failure is told to the user; a refused file
// changes nothing.
void HandleShootPageEvent(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page,
                          const TNotifyUI& msg, int index);

} // namespace talonyx
