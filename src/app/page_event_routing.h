#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include <QSize>
#include <QString>

#include "ui/ui_types.h"

class QWidget;

namespace talonyx {

class CTirevaleUSBDevice;

// What a routed control name leads to. The router does the actions that only need the device
// operations itself; the main window does its own actions and the page features through RoutingHost.
enum class RouteAction {
    NoAction,
    // The main window's own.
    CloseToTray, // close the child windows, hide, suspend power polling
    HideWindow,  // the "no device" page's OK
    ToggleLightingControl,
    Minimise,
    Maximise,
    Restore,
    OpenSkinPicker,
    OpenSettings,
    SelectPreviousDevice,
    SelectNextDevice,
    OpenSystemDeviceSettings, // index 0 keyboard, 1 mouse settings of the desktop
    OpenAudioStyle,
    DeviceSelected,
    InstallInputHook,
    RemoveInputHook,
    OpenMacroRowMenu,
    // Done here on the current device.
    KeyButton,
    RestoreDefaults,
    ClearBackgroundColour,
    FunctionTab,      // argument: the function tab type
    ApplyProfile,     // after timer 1055
    MirrorSlider,     // "orvel_DPI_slider_" n → its edit
    ClampMirrorEdit,  // "orvel_DPI_edit_" n → its slider
    AudioLevelSlider, // argument: the audio capture command
    // Handed to a page feature of the current device.
    Forward,
};

// The page features the main window hands events to; each is specified with its page.
enum class PageFeature {
    None,
    LightingPage,
    AudioColour,
    StageColourPicker,
    KeyboardSystem,
    KeyPage,
    MacroRecording,
    MacroEditor,
    MacroInsertMove, // argument: 0 left, 1 right, 2 up, 3 down
    ProfileOperations,
    ShootData,
    MouseSettings,
    HeadsetPages,
    HeadsetEqualiser,
    SynchronisedLighting,
    KeyboardRepeatReset,
};

// Device kinds as bits of RouteEntry::kinds.
namespace route_kinds {
inline constexpr uint32_t kAny = 0;
inline constexpr uint32_t kKeyboard = 1u << 1;
inline constexpr uint32_t kMouse = 1u << 2;
inline constexpr uint32_t kHeadset = 1u << 7;
} // namespace route_kinds

// One row of a routing table. A name ending in '_' is a prefix followed by a decimal index.
struct RouteEntry {
    std::string_view name;
    RouteAction action = RouteAction::NoAction;
    PageFeature feature = PageFeature::None;
    uint32_t kinds = route_kinds::kAny; // the device kinds a forwarded event reaches; kAny: every kind
    int argument = 0;
    bool caseSensitive = false;
};

struct RouteMatch {
    const RouteEntry* entry = nullptr;
    int index = -1; // the number after a prefix, else -1
};

// The table of a notification type ("click", "selectchanged", ...; "menuitem" for pop-up menu
// items); empty for types that are not routed.
std::span<const RouteEntry> RoutingTable(std::string_view type);
// Whether `name` is the entry's name (or its prefix and a decimal index), with the entry's case rule.
std::optional<int> MatchRouteName(const RouteEntry& entry, const QString& name);
// The first entry of `type`'s table that `name` matches and, when `kind` is given, whose kinds
// admit it.
std::optional<RouteMatch> FindRoute(std::string_view type, const QString& name,
                                    std::optional<int> kind = std::nullopt);

// Where the profile apply sequence stopped, for the main window's log.
enum class ProfileApplyStop {
    Applied,
    NoDevice,
    ProfileUnreadable,
    MacrosTooLarge,
    NoMacroMemory,
    NotWritten
};

// What the router needs of the main window. Everything runs on the UI thread.
class RoutingHost {
public:
    virtual ~RoutingHost() = default;

    // The device whose page is shown; null when no device entry is selected.
    virtual CTirevaleUSBDevice* CurrentDevice() = 0;
    // A control of the main window (also inside the device pages) by name; null when absent.
    virtual QWidget* FindControl(const QString& name) = 0;
    // The message window over the main window: a text id when `resourceText` is set; buttons 0 OK,
    // 1 OK and Cancel. 1 when the user confirmed.
    virtual int ShowMessage(const QString& text, bool resourceText, int buttons) = 0;
    virtual QSize ScreenSize() const = 0;
    // Runs `apply` when timer 1055 fires, replacing one that waits.
    virtual void StartProfileApplyTimer(std::function<void()> apply) = 0;

    // The main window's own actions (RouteAction values before KeyButton); index as matched.
    virtual void WindowAction(RouteAction action, int index, const TNotifyUI& msg) = 0;
    // An event for a page feature of `device` (the kinds filter has passed).
    virtual void Forward(PageFeature feature, CTirevaleUSBDevice& device, const TNotifyUI& msg, int index,
                         int argument) = 0;

    // The profile area of the device's page: its selected profile name, and its section tabs.
    virtual QString SelectedProfileName(CTirevaleUSBDevice& device) = 0;
    virtual void ShowProfileFunctionTab(CTirevaleUSBDevice& device, int type) = 0;
    // Sends the audio capture program a command, when the program is known; false otherwise.
    virtual bool SendAudioCaptureCommand(int command, int value) = 0;
    // The user picked key `key` of the device's picture for the key editor.
    virtual void KeyPicked(CTirevaleUSBDevice& /*device*/, int /*key*/) {}
    // The device's settings were replaced by its defaults.
    virtual void DefaultsRestored(CTirevaleUSBDevice& /*device*/) {}
    // Asks about key changes of the device shown that were not written yet; false when the user stays.
    virtual bool SettleCurrentKeyChanges() { return true; }
};

// The text of a language text id, as the hidden label "str_test" shows it; the id itself when there
// is no such label.
QString TextOfId(RoutingHost& host, const QString& id);
// The text of `id` with `number` put in ("%1", or "%d" of older texts).
QString FormatTextId(RoutingHost& host, const QString& id, int number);

// Dispatches the notifications of the main window and its device pages by type and control name.
class PageEventRouter {
public:
    explicit PageEventRouter(RoutingHost& host) : host_(host) {}

    // False when the toolkit's default handling must be skipped ("click_wpremove", "click_wpedit").
    bool Route(TNotifyUI& msg);
    // A pop-up menu item of the macro editor (others are the main window's).
    void RouteMenuItem(const QString& name);

    // The steps run when timer 1055 fires after a profile was picked.
    ProfileApplyStop ApplySelectedProfile();

    // The text of a language text id, as the hidden label "str_test" shows it.
    QString TextOf(const QString& id);
    // The text of `id` with `number` put in ("%1", or "%d" of older texts).
    QString FormatText(const QString& id, int number);

private:
    void Do(const RouteEntry& entry, int index, TNotifyUI& msg);
    void KeyButton(int key);
    void RestoreDefaults();
    void ClearBackgroundColour();
    void FunctionTab(int type);
    void MirrorSlider(int index, int value);
    void ClampMirrorEdit(int index);
    void AudioLevelSlider(const QString& sender, int command, int value);

    RoutingHost& host_;
};

} // namespace talonyx
