#pragma once
#include "ui/ui_types.h"

// The messages and timers of the main window. The small numbers are the window's own message numbers;
// other programs reach us over D-Bus and the system through logind, and those calls arrive as the
// messages of the 0xC000 range so that every one of them passes the same dispatch.
namespace talonyx::msg {

inline constexpr unsigned kTrayIcon = kMsgTrayIcon;   // 1025, lParam = mouse message
inline constexpr unsigned kInputHook = 1054;          // wParam 1 install, 0 remove the input hook
inline constexpr unsigned kMenuClick = kMsgMenuClick; // 1145, wParam = const MenuItemRecord*
inline constexpr unsigned kDpiChangedTrace = 1224;
inline constexpr unsigned kTimer = 0x0113; // wParam = timer id
inline constexpr unsigned kShowProgressMark = 3072;
inline constexpr unsigned kLanguageChanged = 3089;  // wParam = language index
inline constexpr unsigned kInterfaceArrived = 3090; // wParam = slot
inline constexpr unsigned kInterfaceRemoved = 3091; // wParam = slot
inline constexpr unsigned kOpenSettings = 3093;
inline constexpr unsigned kNoUpdateFound = 3094;
inline constexpr unsigned kEntryVisibility = 3331; // wParam = entry index, lParam = show

inline constexpr unsigned kBringToFront = 0xC000;           // lParam 1 from a second start, 0 from discovery
inline constexpr unsigned kLightingControlRequest = 0xC001; // wParam 1, lParam = take
inline constexpr unsigned kUpdateRelay = 0xC002;            // passed on to the settings window
inline constexpr unsigned kPowerBroadcast = 0xC003;         // wParam kPowerSuspend / kPowerResumeAutomatic
inline constexpr unsigned kGameStart = 0xC010;              // wParam = variant, lParam = effect index
inline constexpr unsigned kGameEnd = 0xC011;
inline constexpr unsigned kGameKill = 0xC012;
inline constexpr unsigned kGameDeath = 0xC013;

inline constexpr WParam kPowerSuspend = 4;
inline constexpr WParam kPowerResumeAutomatic = 0x12;

} // namespace talonyx::msg

namespace talonyx::timer {

inline constexpr unsigned kFitToMonitor = 1011; // 100 ms after the window's initialisation
inline constexpr unsigned kTrayMenu = 1032;     // 10 ms after a right click on the tray icon
inline constexpr unsigned kProfileApply = 1055; // after a profile is picked on a page
inline constexpr unsigned kGameLighting = 1066; // 5 s after a game event: back to the previous effect

inline constexpr unsigned kFitToMonitorMs = 100;
inline constexpr unsigned kTrayMenuMs = 10;
inline constexpr unsigned kProfileApplyMs = 400;
inline constexpr unsigned kGameLightingMs = 5000;

} // namespace talonyx::timer
