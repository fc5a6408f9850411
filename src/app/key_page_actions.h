#pragma once
#include <vector>

#include "ui/ui_types.h"

namespace talonyx {

class CDevicePageUI;
class CTirevaleUSBDevice;
class RoutingHost;

// The events of the key editor of a device page ("keyset_*", "key_butt_*", "key_ComBox_check_" N). An
// edit applies to every key it names (EditedKeys); the editor remembers what each changed key held
// before, so "undo" can put it back and the write button knows what waits for the keyboard.
void HandleKeyPageEvent(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page,
                        const TNotifyUI& msg, int index);

// The keys an edit applies to: the key picked last first, then every other key marked on the picture.
std::vector<int> EditedKeys(CTirevaleUSBDevice& device, CDevicePageUI& page);
// A click on key `key` of the picture marks it alone.
void MarkPickedKey(CTirevaleUSBDevice& device, CDevicePageUI& page, int key);
// After a drag over the picture on the key tab: when the key picked last is not among the marked keys,
// the first marked key becomes the one the editor shows.
void KeysMarkedByDrag(CTirevaleUSBDevice& device, CDevicePageUI& page);
// The device's key list was replaced (a profile switch, a reset): nothing waits any more, and the
// editor shows the selected key as the list holds it now.
void ShowKeyPageAfresh(CTirevaleUSBDevice& device, CDevicePageUI& page);
// Before the user leaves key changes that were not written (profile or device switch, close, exit):
// asks whether to write them, discard them or stay. False when the user stays (or the write failed).
bool SettleKeyChanges(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page);
// Puts back what the changed keys held before, without a question.
void DiscardKeyChanges(CTirevaleUSBDevice& device, CDevicePageUI& page);
// Whether the page's key editor holds changes not written yet.
bool HasKeyChanges(CDevicePageUI& page);

} // namespace talonyx
