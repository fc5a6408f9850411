#pragma once
#include <filesystem>
#include <functional>

#include <QPointer>

#include "app/page_event_routing.h"
#include "ui/ui_types.h"

namespace talonyx {

class CDeviceHook;
class CDevicePageUI;
class CMacroControlUI;
class CTirevaleUSBDevice;

// What the macro pages need of the main window besides the router's host.
struct MacroPageContext {
    RoutingHost& host;
    CDeviceHook& hook;
    // Locks (true) or frees the device list and the device's profile control while recording.
    std::function<void(CDevicePageUI& page, bool locked)> lockDeviceChoice;
    // Opens the action list's row menu at the pointer.
    std::function<void()> showRowMenu;
    // The file dialogs; tests replace them. Empty: cancelled.
    std::function<std::filesystem::path(bool save)> chooseFile;
    // The editor that records now, with its device's page.
    QPointer<CMacroControlUI> recording;
    QPointer<CDevicePageUI> recordingPage;
};

// The events of the macro page of a keyboard or mouse: the macro list, the action list and its row
// menu, and recording.
void HandleMacroPageEvent(MacroPageContext& context, CTirevaleUSBDevice& device, CDevicePageUI& page,
                          const TNotifyUI& msg, PageFeature feature, int argument);
// Ends a recording that runs (the stop button, Escape held, the device's entry hidden); its macro is
// saved.
void StopMacroRecording(MacroPageContext& context);

// The key page's key text edit took (true) or lost the focus: the desktop capture brings it the keys.
void SetKeyCapture(MacroPageContext& context, CDevicePageUI* page, bool on);

} // namespace talonyx
