/*
 * Routes the notifications of the main window and its device pages to actions through constant
 * tables, one per notification type, keyed by control name. Route picks the table for the type,
 * FindRoute walks it in order and takes the first entry whose name matches and whose device kinds
 * admit the current device, and Do runs the entry's action. Actions that need only the device
 * operations run here through small helpers. The window's own actions and the page features go
 * back to the RoutingHost. The host is the only state the router keeps, and every helper asks it
 * again for the current device.
 */
#include "app/page_event_routing.h"

#include <algorithm>
#include <array>

#include <QAbstractSlider>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "app/app_log.h"
#include "app/device_profile_apply.h"
#include "devices/keyboard_device.h"
#include "devices/usb_device.h"
#include "profiles/json_access.h"
#include "profiles/json_file.h"
#include "ui/text_ids.h"

namespace talonyx {

namespace {

using A = RouteAction;
using F = PageFeature;
namespace k = route_kinds;
// Entries with this mask reach keyboards and mice and are skipped for headsets.
constexpr uint32_t kKeysAndMacros = k::kKeyboard | k::kMouse; // both have a key page and macros

// Builds a Forward entry with case-insensitive matching; without `kinds` it admits every device
// kind.
constexpr RouteEntry Fwd(std::string_view name, PageFeature feature, uint32_t kinds = k::kAny,
                         int argument = 0) {
    return {name, A::Forward, feature, kinds, argument, false};
}
// Builds an entry the router or the window handles itself; it carries no page feature and admits
// every kind.
constexpr RouteEntry Act(std::string_view name, RouteAction action, int argument = 0) {
    return {name, action, F::None, k::kAny, argument, false};
}

// The first matching row wins, and names are compared without case unless the row says otherwise,
// so "CloseBtn" also reaches CloseToTray. The rows built with braces match only with exact case.
// The argument given with Fwd reaches the page feature, for example 1 for starting macro recording
// and 0 for stopping.
constexpr RouteEntry kClicks[] = {
    Act("closebtn", A::CloseToTray),
    Act("nodevice_ok_btn", A::HideWindow),
    Act("control_light_status", A::ToggleLightingControl),
    Act("minbtn", A::Minimise),
    Act("maxbtn", A::Maximise),
    Act("restorebtn", A::Restore),
    Act("skinbtn", A::OpenSkinPicker),
    Act("setbtn", A::OpenSettings),
    Act("key_", A::KeyButton),
    Fwd("color_option_", F::LightingPage),
    Fwd("deng_colordp_btn", F::LightingPage),
    Fwd("audiocolor_option_", F::AudioColour),
    Act("windowdeviceset_", A::OpenSystemDeviceSettings),
    Fwd("DPI_color_option_", F::StageColourPicker, k::kMouse),
    Act("default_btn", A::RestoreDefaults),
    Fwd("reset_repeat_btn", F::KeyboardSystem, k::kKeyboard),
    Fwd("device_add_btn", F::ProfileOperations),
    Fwd("device_sub_btn", F::ProfileOperations),
    Fwd("device_copy_btn", F::ProfileOperations),
    Fwd("device_import_btn", F::ProfileOperations),
    Fwd("device_export_btn", F::ProfileOperations),
    Fwd("device_reset_btn", F::ProfileOperations),
    Fwd("device_profile_edit_save_btn", F::ProfileOperations),
    {"profile_fun_spread_btn", A::Forward, F::ProfileOperations, k::kAny, 0, true},
    Fwd("key_butt_keysave", F::KeyPage, kKeysAndMacros),
    Fwd("key_butt_keydefalut", F::KeyPage, kKeysAndMacros),
    Fwd("key_butt_keycancel", F::KeyPage, kKeysAndMacros),
    Fwd("key_butt_prosave", F::KeyPage, kKeysAndMacros),
    Fwd("macro_btn_starredio", F::MacroRecording, kKeysAndMacros, 1),
    Fwd("macro_btn_stopredio", F::MacroRecording, kKeysAndMacros, 0),
    Fwd("macro_btn_name_add", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_btn_name_sub", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_btn_name_edit", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_btn_save", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_btn_cancel", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_btn_export", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_btn_import", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_btn_up", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_btn_down", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_btn_uptop", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_btn_downbottom", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_btn_delete", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_btn_deleteall", F::MacroEditor, kKeysAndMacros),
    {"macro_inset_moveleftkey_btn", A::Forward, F::MacroInsertMove, kKeysAndMacros, 0, true},
    {"macro_inset_moverightkey_btn", A::Forward, F::MacroInsertMove, kKeysAndMacros, 1, true},
    {"macro_inset_moveupkey_btn", A::Forward, F::MacroInsertMove, kKeysAndMacros, 2, true},
    {"macro_inset_movedownkey_btn", A::Forward, F::MacroInsertMove, kKeysAndMacros, 3, true},
    Fwd("shootdate_save_btn", F::ShootData),
    Fwd("shootdate_reset_btn", F::ShootData),
    Fwd("shootdate_import_btn", F::ShootData),
    Fwd("shootdate_export_btn", F::ShootData),
    Fwd("bullet_selected_prev", F::ShootData),
    Fwd("bullet_selected_next", F::ShootData),
    Fwd("custom_bright_color_btn", F::LightingPage, k::kAny, 1),
    Fwd("custom_off_color_btn", F::LightingPage, k::kAny, 0),
    Fwd("deng_same_mode", F::SynchronisedLighting),
    Fwd("hs_EQ_btn_save", F::HeadsetEqualiser, k::kHeadset),
    Fwd("hs_EQ_btn_delete", F::HeadsetEqualiser, k::kHeadset),
    Act("device_select_prev", A::SelectPreviousDevice),
    Act("device_select_next", A::SelectNextDevice),
    Act("Close_bkColor_btn", A::ClearBackgroundColour),
    Act("music_setting_btn", A::OpenAudioStyle),
    Act("gamemodebtn", A::NoAction),
    Act("cloudbtn", A::NoAction),
    Act("smarteyesbtn", A::NoAction),
};

// "polling_rate_option_" is listed twice and told apart by kind. With a keyboard shown, FindRoute
// skips the mouse row and takes the keyboard one. The tab rows carry the tab type as argument;
// KeyButton later acts only on types 1 and 2.
constexpr RouteEntry kSelectionChanges[] = {
    Act("device_select", A::DeviceSelected),
    Act("deng_Op_tab", A::FunctionTab, 1),
    Act("key_Op_tab", A::FunctionTab, 2),
    Act("macro_Op_tab", A::FunctionTab, 3),
    Act("system_Op_tab", A::FunctionTab, 4),
    Act("cursor_Op_tab", A::FunctionTab, 5),
    Act("6533_voice_Op_tab", A::FunctionTab, 6),
    Act("magic_Op_tab", A::FunctionTab, 7),
    Act("Virtual7.1_Op_tab", A::FunctionTab, 8),
    Fwd("DPI_enable_check_", F::MouseSettings, k::kMouse),
    Fwd("DPI_select_check_", F::MouseSettings, k::kMouse),
    Fwd("polling_rate_option_", F::MouseSettings, k::kMouse),
    Fwd("polling_rate_option_", F::KeyboardSystem, k::kKeyboard),
    Fwd("pointer_precision_check", F::MouseSettings, k::kMouse),
    Fwd("scrolls_page_check", F::MouseSettings, k::kMouse),
    Fwd("mouse_device_seting_option_", F::MouseSettings),
    Fwd("repeat_delay_check_", F::KeyboardSystem, k::kKeyboard),
    Fwd("winlockflag_option", F::KeyboardSystem, k::kKeyboard),
    Fwd("wflag_option", F::KeyboardSystem, k::kKeyboard),
    Fwd("6flag_option", F::KeyboardSystem, k::kKeyboard),
    Fwd("key_ComBox_check_", F::KeyPage, kKeysAndMacros),
    Fwd("shoot_gun_op_", F::ShootData),
    Fwd("bullet_op_", F::ShootData),
    Fwd("bullet_x_check", F::ShootData),
    Fwd("bullet_y_check", F::ShootData),
    Fwd("magic_option_", F::HeadsetPages, k::kHeadset),
    Fwd("magic_enable_option", F::HeadsetPages, k::kHeadset),
    Fwd("6533_eq_option_", F::HeadsetPages, k::kHeadset),
    Fwd("6533_MicIn_option", F::HeadsetPages, k::kHeadset),
    Fwd("6533_MicMoniter_option", F::HeadsetPages, k::kHeadset),
    Fwd("deng_FXL_check", F::LightingPage),
    Fwd("deng_FXR_check", F::LightingPage),
    Fwd("deng_7color_check", F::LightingPage),
    Fwd("deng_7audiocolor_check", F::AudioColour),
    Fwd("audio_BkColor_check", F::AudioColour),
    Fwd("audio_FgColor_check", F::AudioColour),
};

// The audio capture program's commands for the three colour sliders.
constexpr int kRedCommand = 6;
constexpr int kGreenCommand = 7;
constexpr int kBlueCommand = 8;

// The three colour sliders send their entry's argument as the audio capture command, and the
// slider's position arrives in the notification's wParam.
constexpr RouteEntry kValueChanges[] = {
    Fwd("DPI_slider_", F::MouseSettings, k::kMouse),
    Fwd("pointer_speed_slider", F::MouseSettings, k::kMouse),
    Fwd("scroll_speed_slider", F::MouseSettings, k::kMouse),
    Fwd("double_click_slider", F::MouseSettings, k::kMouse),
    Fwd("repeat_rate_slider", F::KeyboardSystem, k::kKeyboard),
    Fwd("deng_light_slider", F::LightingPage),
    Fwd("deng_speed_slider", F::LightingPage),
    Fwd("6533_eq_hz_slider_", F::HeadsetPages, k::kHeadset),
    Fwd("6533_MicIn_slider", F::HeadsetPages, k::kHeadset),
    Fwd("6533_MicMoniter_slider", F::HeadsetPages, k::kHeadset),
    Act("R_light_slider", A::AudioLevelSlider, kRedCommand),
    Act("G_light_slider", A::AudioLevelSlider, kGreenCommand),
    Act("B_light_slider", A::AudioLevelSlider, kBlueCommand),
};

// While a slider is dragged, a sensitivity slider is forwarded at once, and a mirrored one only
// copies its position into its edit.
constexpr RouteEntry kMovingValues[] = {
    Fwd("DPI_slider_", F::MouseSettings, k::kMouse),
    Act("orvel_DPI_slider_", A::MirrorSlider),
};

// Choosing a profile does not apply it straight away; it starts the host's apply timer, and a
// later choice replaces the apply that is still waiting.
constexpr RouteEntry kItemSelections[] = {
    Act("device_profile_combo", A::ApplyProfile),
    Fwd("light_combo_modeSelect", F::LightingPage),
    Fwd("light_combo_custommodeSelect", F::LightingPage),
    Fwd("light_combo_ZZCCmodeSelect", F::LightingPage),
    Fwd("light_combo_audiomodeSelect", F::AudioColour),
    Fwd("keyset_function_combo", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_macro_over_combo", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_mousekey_combo", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_mouseswing_combo", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_mousewheel_combo", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_mousedpi_combo", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_media_combo", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_system_combo", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_macro_combo", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_gunkey_combo", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_combokey_combo", F::KeyPage, kKeysAndMacros),
    Fwd("macro_name_list", F::MacroEditor, kKeysAndMacros),
    Fwd("custom_eq_name_combo", F::HeadsetEqualiser, k::kHeadset),
};

// Palette changes are routed to the lighting page or to the audio colour feature, depending on the
// palette.
constexpr RouteEntry kColourChanges[] = {
    Fwd("deng_Color_Pallet", F::LightingPage),
    Fwd("deng_audioColor_Pallet", F::AudioColour),
};

// Typed values are taken when their edit loses focus. The key capture edit removes its input hook
// here, pairing with the install in kFocusGains.
constexpr RouteEntry kFocusLosses[] = {
    Act("orvel_DPI_edit_", A::ClampMirrorEdit),
    Fwd("DPI_edit_", F::MouseSettings, k::kMouse),
    Fwd("deng_edit_R", F::LightingPage),
    Fwd("deng_edit_G", F::LightingPage),
    Fwd("deng_edit_B", F::LightingPage),
    Fwd("deng_audioedit_R", F::AudioColour),
    Fwd("deng_audioedit_G", F::AudioColour),
    Fwd("deng_audioedit_B", F::AudioColour),
    Act("keyset_keyboard_text_edit", A::RemoveInputHook),
    Fwd("bullet_x_eidt", F::ShootData),
    Fwd("bullet_y_eidt", F::ShootData),
    Fwd("bullet_delay_eidt", F::ShootData),
    Fwd("macro_delay", F::MacroEditor, kKeysAndMacros),
    Fwd("keyset_mouseswing_num_edit", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_mouseswing_delay_edit", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_mouseswing_speed_edit", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_mousewheel_num_edit", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_mousewheel_delay_edit", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_mousewheel_speed_edit", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_mousefire_interval_edit", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_mousefire_num_edit", F::KeyPage, kKeysAndMacros),
    Fwd("keyset_macro_cycle_edit", F::KeyPage, kKeysAndMacros),
};

// Focusing the key capture edit installs the input hook, and losing focus removes it again.
constexpr RouteEntry kFocusGains[] = {
    Act("keyset_keyboard_text_edit", A::InstallInputHook),
};

// Activating an item of either macro list goes to the macro editor.
constexpr RouteEntry kItemActivations[] = {
    Fwd("macro_action", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_action_list", F::MacroEditor, kKeysAndMacros),
};

// Right clicks on controls that have a menu.
constexpr RouteEntry kContextMenus[] = {
    Fwd("macro_action_list", F::MacroEditor, kKeysAndMacros),
};

// The macro editor's pop-up menu items: insert times and mouse actions into the macro.
constexpr RouteEntry kMenuItems[] = {
    Fwd("redio_previous_record_time", F::MacroEditor, kKeysAndMacros),
    Fwd("redio_previous_constant_time", F::MacroEditor, kKeysAndMacros),
    Fwd("redio_previous_ignore_time", F::MacroEditor, kKeysAndMacros),
    Fwd("redio_later_record_time", F::MacroEditor, kKeysAndMacros),
    Fwd("redio_later_constant_time", F::MacroEditor, kKeysAndMacros),
    Fwd("redio_later_ignore_time", F::MacroEditor, kKeysAndMacros),
    Fwd("left_down", F::MacroEditor, kKeysAndMacros),
    Fwd("left_up", F::MacroEditor, kKeysAndMacros),
    Fwd("left_click", F::MacroEditor, kKeysAndMacros),
    Fwd("middle_down", F::MacroEditor, kKeysAndMacros),
    Fwd("middle_up", F::MacroEditor, kKeysAndMacros),
    Fwd("middle_click", F::MacroEditor, kKeysAndMacros),
    Fwd("right_down", F::MacroEditor, kKeysAndMacros),
    Fwd("right_up", F::MacroEditor, kKeysAndMacros),
    Fwd("right_click", F::MacroEditor, kKeysAndMacros),
    Fwd("forward_down", F::MacroEditor, kKeysAndMacros),
    Fwd("forward_up", F::MacroEditor, kKeysAndMacros),
    Fwd("forward_click", F::MacroEditor, kKeysAndMacros),
    Fwd("back_down", F::MacroEditor, kKeysAndMacros),
    Fwd("back_up", F::MacroEditor, kKeysAndMacros),
    Fwd("back_click", F::MacroEditor, kKeysAndMacros),
    Fwd("macro_action_edit", F::MacroEditor, kKeysAndMacros),
};

// Pairs a notification type, compared exactly, with the rows routed for it.
struct TypeTable {
    std::string_view type;
    std::span<const RouteEntry> entries;
};

// A type not listed here gets an empty table, so its notifications match nothing but still return
// true from Route.
const TypeTable kTables[] = {
    {"click", kClicks},
    {"selectchanged", kSelectionChanges},
    {"valuechanged", kValueChanges},
    {"movevaluechanged", kMovingValues},
    {"itemselect", kItemSelections},
    {"colorchanged", kColourChanges},
    {"killfocus", kFocusLosses},
    {"setfocus", kFocusGains},
    {"itemactivate", kItemActivations},
    {"menu", kContextMenus},
    {"menuitem", kMenuItems},
};

// Notifications whose toolkit handling is skipped as well.
constexpr std::array kSwallowed{std::string_view("click_wpremove"), std::string_view("click_wpedit")};

// The speeds the mirrored sensitivity edit accepts.
constexpr int kMirrorMin = 200;
constexpr int kMirrorMax = 6500;
// An index longer than this is not a control of any page; it would not fit an int either.
constexpr qsizetype kMaxIndexDigits = 6;

// kAny (0) admits every kind; otherwise bit `kind` must be set. With kMouse = 1 << 2, kind 2 is
// admitted and kind 1 is not. Kinds outside 0..31 are refused before the shift.
bool KindAdmitted(uint32_t kinds, int kind) {
    return kinds == route_kinds::kAny || (kind >= 0 && kind < 32 && (kinds & (1u << kind)) != 0);
}

// The left mouse button; a mouse must keep at least one key with it.
constexpr int32_t kLeftButtonCode = 0x100100;

// Whether key `key` of the mouse profile `document` is its only key with the left-button function.
bool IsOnlyLeftButtonKey(const Json::Value& document, int key) {
    // The key list is read from the profile's first "Device" element.
    const Json::Value& list = MemberOf(ElementOf(MemberOf(document, "Device"), 0), "KeyList");
    const Json::ArrayIndex count = BoundedSize(list, 1024);
    // A key outside the list is never treated as the only left button, so the click goes on as
    // usual.
    if (key < 0 || static_cast<Json::ArrayIndex>(key) >= count) return false;
    const auto code = [&list](Json::ArrayIndex i) {
        return IntOf(MemberOf(ElementOf(list, i), "Assignment"));
    };
    // When the clicked key holds another function, removing it cannot take the left button away.
    if (code(static_cast<Json::ArrayIndex>(key)) != kLeftButtonCode) return false;
    // A second key with the left-button code makes the clicked one expendable. If keys 0 and 3
    // both hold 0x100100, clicking 0 returns false.
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        if (i != static_cast<Json::ArrayIndex>(key) && code(i) == kLeftButtonCode) return false;
    }
    return true;
}

} // namespace

// A linear search with an exact, case-sensitive comparison of the type string.
std::span<const RouteEntry> RoutingTable(std::string_view type) {
    for (const TypeTable& table : kTables) {
        if (table.type == type) return table.entries;
    }
    return {};
}

// An exact name yields -1. A prefix row yields the number after it, so "DPI_slider_3" gives 3,
// while "DPI_slider_" alone or "DPI_slider_x" gives nothing.
std::optional<int> MatchRouteName(const RouteEntry& entry, const QString& name) {
    // The table names are ASCII literals, so reading them as Latin-1 keeps them unchanged.
    const QString pattern = QString::fromLatin1(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
    const Qt::CaseSensitivity cs = entry.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!pattern.endsWith(u'_'))
        return name.compare(pattern, cs) == 0 ? std::optional<int>(-1) : std::nullopt;
    if (!name.startsWith(pattern, cs)) return std::nullopt;
    // Only digits may follow, so "key_" never catches "key_butt_keysave".
    const QStringView digits = QStringView(name).mid(pattern.size());
    // At most six digits, so the largest index is 999999, which toInt reads without overflow.
    if (digits.isEmpty() || digits.size() > kMaxIndexDigits) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // Leading zeros are dropped, so "key_007" gives 7.
    return digits.toInt();
}

// Without `kind` no row is filtered, so with no device the first name match wins; a Forward row
// then stops in Do because there is no device.
std::optional<RouteMatch> FindRoute(std::string_view type, const QString& name, std::optional<int> kind) {
    for (const RouteEntry& entry : RoutingTable(type)) {
        const std::optional<int> index = MatchRouteName(entry, name);
        if (!index) continue;
        if (kind && !KindAdmitted(entry.kinds, *kind)) continue;
        return RouteMatch{&entry, *index};
    }
    return std::nullopt;
}

// Timer notifications go on to default handling with no lookup and no log line.
bool PageEventRouter::Route(TNotifyUI& msg) {
    if (msg.Is(notify::kTimer)) return true;
    qCDebug(lcApp) << "notify" << msg.type << msg.sender;
    const std::string type = msg.type.toStdString();
    // The swallowed types are neither routed nor passed on to the toolkit.
    if (std::find(kSwallowed.begin(), kSwallowed.end(), type) != kSwallowed.end()) return false;
    CTirevaleUSBDevice* device = host_.CurrentDevice();
    const std::optional<RouteMatch> match =
        FindRoute(type, msg.sender, device ? std::optional<int>(device->Kind()) : std::nullopt);
    // Whether or not a row matched, the toolkit's default handling goes on.
    if (match) Do(*match->entry, match->index, msg);
    return true;
}

// Wraps the item name in a "menuitem" notification with zero parameters, so it passes through
// kMenuItems and the kind filter like any control event.
void PageEventRouter::RouteMenuItem(const QString& name) {
    TNotifyUI msg{QStringLiteral("menuitem"), name, nullptr, 0, 0};
    Route(msg);
}

// wParam is cut to int here; it is the value used by the sliders.
void PageEventRouter::Do(const RouteEntry& entry, int index, TNotifyUI& msg) {
    const int value = static_cast<int>(msg.wParam);
    switch (entry.action) {
    case A::NoAction:
        return;
    case A::KeyButton:
        return KeyButton(index);
    case A::RestoreDefaults:
        return RestoreDefaults();
    case A::ClearBackgroundColour:
        return ClearBackgroundColour();
    case A::FunctionTab:
        return FunctionTab(entry.argument);
    case A::ApplyProfile:
        // Only the apply is deferred; ApplySelectedProfile reads the selected profile name when
        // the timer fires.
        host_.StartProfileApplyTimer([this] { ApplySelectedProfile(); });
        return;
    case A::MirrorSlider:
        return MirrorSlider(index, value);
    case A::ClampMirrorEdit:
        return ClampMirrorEdit(index);
    case A::AudioLevelSlider:
        return AudioLevelSlider(msg.sender, entry.argument, value);
    case A::Forward: {
        // A page feature lives on the device's page: no device, no page, nothing to do.
        CTirevaleUSBDevice* device = host_.CurrentDevice();
        // The device and its kind are checked again here, which also covers a row matched while no
        // kind was known.
        if (!device || !KindAdmitted(entry.kinds, device->Kind())) return;
        host_.Forward(entry.feature, *device, msg, index, entry.argument);
        return;
    }
    default:
        // The window's own actions get the matched index and the whole notification, for example
        // the 0 or 1 of "windowdeviceset_".
        host_.WindowAction(entry.action, index, msg);
        return;
    }
}

// What a key click does depends on the device's function tab: 2 picks the key for the key editor,
// 1 sets a keyboard's custom key colour, and any other tab ignores the click.
void PageEventRouter::KeyButton(int key) {
    CTirevaleUSBDevice* device = host_.CurrentDevice();
    if (!device) return;
    switch (device->GetFunctionTab()) {
    case 2: {
        // The profile is read from disk on each click; when it cannot be read as JSON, the click
        // does nothing.
        const Json::Value document = ReadJsonFile(device->GetProfilePath());
        if (document.isNull()) return;
        // A mouse must keep one left-button key, so its only one cannot be opened for
        // reassignment; the message is shown with OK only.
        if (device->Kind() == kKindMouse && IsOnlyLeftButtonKey(document, key)) {
            host_.ShowMessage(QStringLiteral("message_text_6"), true, 0);
            return;
        }
        // The key editor stores a typed number when its edit loses focus, and the key buttons take
        // none: the edit is left here, while the key it belongs to is still the selected one.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        // The device selects the key first, and only then does the host fill the editor for it.
        device->SelectKey(key);
        host_.KeyPicked(*device, key);
        return;
    }
    case 1:
        // Only keyboard devices have custom key colours; other devices ignore the click.
        if (auto* keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(device))
            keyboard->SetCustomKeyColour(key);
        return;
    default:
        return;
    }
}

void PageEventRouter::RestoreDefaults() {
    CTirevaleUSBDevice* device = host_.CurrentDevice();
    if (!device) return;
    // Asks with OK and Cancel and goes on only when the answer is 1.
    if (host_.ShowMessage(QStringLiteral("message_text_22"), true, 1) != 1) return;
    // The question runs a local event loop: the device may have gone, or another may be shown now.
    if (host_.CurrentDevice() != device) return;
    // The screen size is taken before the defaults are written, because WriteSettings needs it.
    const QSize screen = host_.ScreenSize();
    device->RestoreDefaults();
    device->WriteCurrentKeyTable(0);
    device->WriteSettings(0, 0, 1, screen.width(), screen.height());
    // The host hears of the restore only after the key table and settings are written.
    host_.DefaultsRestored(*device);
}

void PageEventRouter::ClearBackgroundColour() {
    CTirevaleUSBDevice* device = host_.CurrentDevice();
    if (!device) return;
    std::array<int, 3> selection = device->GetColourSelection(true);
    // The background colour is bytes 1-3 of the first value; the mode in byte 0 stays.
    selection[0] &= 0xFF;
    device->SetColourSelection(selection[0], selection[1], selection[2]);
    device->SaveProfile();
    device->ApplyLighting();
}

// The device changes its tab first, then the host shows the matching section of the profile area.
void PageEventRouter::FunctionTab(int type) {
    CTirevaleUSBDevice* device = host_.CurrentDevice();
    if (!device) return;
    device->ShowFunctionTab(type);
    host_.ShowProfileFunctionTab(*device, type);
}

// The slider's index picks the edit with the same number; when no such edit exists, nothing
// happens.
void PageEventRouter::MirrorSlider(int index, int value) {
    if (auto* edit =
            qobject_cast<QLineEdit*>(host_.FindControl(QStringLiteral("orvel_DPI_edit_%1").arg(index))))
        edit->setText(QString::number(value));
}

void PageEventRouter::ClampMirrorEdit(int index) {
    auto* edit = qobject_cast<QLineEdit*>(host_.FindControl(QStringLiteral("orvel_DPI_edit_%1").arg(index)));
    if (!edit) return;
    // The text is clamped to the speeds the edit accepts: "7000" becomes 6500, " 800 " stays 800,
    // and text that is not a number reads as 0 and becomes 200.
    const int value = std::clamp(edit->text().trimmed().toInt(), kMirrorMin, kMirrorMax);
    edit->setText(QString::number(value));
    // The slider is moved after the edit, so both show the clamped value.
    if (auto* slider = qobject_cast<QAbstractSlider*>(
            host_.FindControl(QStringLiteral("orvel_DPI_slider_%1").arg(index))))
        slider->setValue(value);
}

void PageEventRouter::AudioLevelSlider(const QString& sender, int command, int value) {
    // The command is sent before the label is updated; whether the send succeeded is not checked.
    host_.SendAudioCaptureCommand(command, value);
    // "R_light_slider" → "R_light_label" showing "R 120".
    const QString channel = sender.left(1).toUpper();
    if (auto* label = qobject_cast<QLabel*>(host_.FindControl(channel + QStringLiteral("_light_label"))))
        label->setText(QStringLiteral("%1 %2").arg(channel).arg(value));
}

// Stores the profile name chosen in the page on the device, then hands over to the shared apply
// sequence, whose stop reason is returned.
ProfileApplyStop PageEventRouter::ApplySelectedProfile() {
    CTirevaleUSBDevice* device = host_.CurrentDevice();
    if (!device) return ProfileApplyStop::NoDevice;
    device->SetProfileName(host_.SelectedProfileName(*device).toStdString());
    return ApplyProfileAndTell(host_, *device);
}

// Resolves an id by setting it on the hidden label and reading back the label's text, which leaves
// the id's text on that label.
QString TextOfId(RoutingHost& host, const QString& id) {
    auto* probe = qobject_cast<QLabel*>(host.FindControl(QStringLiteral("str_test")));
    if (!probe) {
        qCWarning(lcApp) << "the text probe \"str_test\" is missing; showing" << id << "as it is";
        return id;
    }
    SetTextId(probe, id);
    return probe->text();
}

// "%1" takes priority; otherwise every "%d" is replaced, so "Slot %d" with 3 gives "Slot 3". Text
// with neither comes back unchanged.
QString FormatTextId(RoutingHost& host, const QString& id, int number) {
    QString text = TextOfId(host, id);
    if (text.contains(QStringLiteral("%1"))) return text.arg(number);
    return text.replace(QStringLiteral("%d"), QString::number(number));
}

// These members call the free functions with this router's host.
QString PageEventRouter::TextOf(const QString& id) {
    return TextOfId(host_, id);
}

QString PageEventRouter::FormatText(const QString& id, int number) {
    return FormatTextId(host_, id, number);
}

} // namespace talonyx
