#pragma once
#include <functional>
#include <vector>

#include <QSize>

#include "profiles/profile_records.h"
#include "ui/ui_types.h"

namespace talonyx {

class CDevicePageUI;
class CLightControlUI;
class CTirevaleUSBDevice;
class RoutingHost;
class SyncLightingWorker;

// The events of the lighting page of a device page (effect, brightness, speed, direction, colour,
// presets, the keyboard's extra mode and custom colour groups). `argument` is the routing entry's
// (1 for the custom fill button, 0 for the clear button).
void HandleLightingPageEvent(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page,
                             const TNotifyUI& msg, int index, int argument);

// What every lighting change does: synchronised lighting lets go of the device, and the state is
// stored, saved, applied and written; the page (when given) shows it.
void CommitLightState(CTirevaleUSBDevice& device, CLightControlUI* control, const LightInfo& light,
                      QSize screen);

// "deng_same_mode": every device with lighting takes the current device's effect in its own numbering
// and the synchronisation thread drives them all. Nothing for an effect without a common type.
void StartSynchronisedLighting(RoutingHost& host, CTirevaleUSBDevice& device, SyncLightingWorker& worker,
                               const std::vector<CTirevaleUSBDevice*>& devices,
                               const std::function<CDevicePageUI*(CTirevaleUSBDevice&)>& pageOf);

} // namespace talonyx
