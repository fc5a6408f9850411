#pragma once
#include <array>

// Names of the controls of skin/main.ui that the main window looks up. Every name here must exist in
// the layout (a test checks it), since a run-time lookup of a missing name fails silently.
namespace talonyx::ctl {

inline constexpr char kRoot[] = "root";
inline constexpr char kTitleBar[] = "title_bar";
inline constexpr char kAppMenu[] = "appmenubtn";
inline constexpr char kClose[] = "closebtn";
inline constexpr char kMaximise[] = "maxbtn";
inline constexpr char kRestore[] = "restorebtn";
inline constexpr char kMinimise[] = "minbtn";
inline constexpr char kSkin[] = "skinbtn";
inline constexpr char kGameMode[] = "gamemodebtn";
inline constexpr char kCloud[] = "cloudbtn";
inline constexpr char kSmartEyes[] = "smarteyesbtn";
inline constexpr char kSettings[] = "setbtn";
inline constexpr char kLightingStatus[] = "control_light_status";
inline constexpr char kSettingProgress[] = "setting_progress";
inline constexpr char kDeviceList[] = "device_select_layout";
inline constexpr char kDevicePages[] = "device_switch";
inline constexpr char kPowerPages[] = "device_power_switch";
inline constexpr char kNoDevice[] = "No_device_Link";
// Supported devices that are connected but that this user may not open, and the fix; hidden while none.
inline constexpr char kNoAccess[] = "no_access_notice";
inline constexpr char kTextProbe[] = "str_test";
// Step through the visible devices; layouts without them simply have no such buttons.
inline constexpr char kSelectPrevious[] = "device_select_prev";
inline constexpr char kSelectNext[] = "device_select_next";

inline constexpr std::array kAll{kRoot,        kTitleBar,   kAppMenu,        kClose,           kMaximise,
                                 kRestore,     kMinimise,   kSkin,           kGameMode,        kCloud,
                                 kSmartEyes,   kSettings,   kLightingStatus, kSettingProgress, kDeviceList,
                                 kDevicePages, kPowerPages, kNoDevice,       kTextProbe,       kNoAccess};

// The nine buttons of the title bar.
inline constexpr std::array kTitleButtons{kClose,    kMaximise, kRestore,   kMinimise, kSkin,
                                          kGameMode, kCloud,    kSmartEyes, kSettings};

} // namespace talonyx::ctl

namespace talonyx::textid {

inline constexpr char kLightingOn[] = "control_light_on_text";
inline constexpr char kLightingOff[] = "control_light_off_text";

} // namespace talonyx::textid
