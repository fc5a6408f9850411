#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "devices/effect_code_list.h"
#include "devices/mouse_sensitivity.h"
#include "profiles/profile_records.h"

namespace talonyx {

// Names of the two tab layouts of a device page that switch with the function tab.
inline constexpr std::string_view kFunctionTabLayout = "device_function_switch";
inline constexpr std::string_view kKeyFunctionTabLayout = "device_key_function_switch";

// One button of the page's selection panel as the page lists it. The device decides from the name and
// the user data which key and which LED the button stands for.
struct PageButton {
    std::string name;     // "key_" N for the button of key N
    std::string userData; // "light_" N for the button of LED N
};

// What one key button of the picture stands for: the key of its position and the function assigned to
// it. The page names and highlights the button from these.
struct KeyFunctionView {
    size_t button = 0;         // index into SelectPanelButtons()
    FunctionCode ownKey{};     // the position's default code: the key printed on it
    FunctionCode assignment{}; // what the key does now
};

// The mouse's performance values as its page shows them.
struct MouseSettingsView {
    SensitivityScale scale; // unusable before the mouse was read: the stages cannot be placed
    std::vector<DpiStage> stages;
    int activeStage = 0;
    int reportRate = 0; // 0..4
    MouseSystemSettings system;
};

// What a device needs from its settings page. The page (a widget tree) implements it; the device
// calls it only from the UI thread. A button is named by its position in SelectPanelButtons().
class DevicePageBinding {
public:
    virtual ~DevicePageBinding() = default;

    // The "DeviceKeyButton" children of the page's "SelectPanel", in child order; empty when the page
    // has no such panel.
    virtual std::vector<PageButton> SelectPanelButtons() = 0;
    virtual bool ButtonVisible(size_t button) const = 0;
    // `packedColour` is red | green << 8 | blue << 16; the page scales it by level / 256 to draw it.
    virtual void ShowButtonColour(size_t button, uint32_t packedColour, uint8_t level) = 0;
    virtual void EnableButton(size_t button, bool enabled) = 0;
    // Shows `page` of the tab layout called `layout`; false when the page has no such layout.
    virtual bool SelectTabPage(std::string_view layout, int page) = 0;
    // The device's state changed (a read, a profile loaded): show it again.
    virtual void Refresh() {}
    // The device's profiles may have changed on the device: read the profile list again.
    virtual void ReloadProfileList() {}
    // Shows the lighting state of a device of `kind` whose effects are `effects` on the page's
    // lighting control.
    virtual void ShowLighting(int /*kind*/, const std::vector<EffectEntry>& /*effects*/,
                              const LightInfo& /*light*/) {}

    // Sets up the page's profile control for a device of `kind` whose profiles live in `userFolder`
    // and start from `defaultDocument`; the id of the profile it selects, empty when the page has no
    // profile control.
    virtual std::string SetUpProfiles(int /*kind*/, const std::filesystem::path& /*userFolder*/,
                                      const std::filesystem::path& /*defaultDocument*/) {
        return {};
    }
    // Sets up the page's macro editor on the macros in `folder` (the device's user folder).
    virtual void SetUpMacroEditor(const std::filesystem::path& /*folder*/) {}
    // Sets up the page's key editor for a device of `kind` (a keyboard offers fewer functions than a
    // mouse); `macroNames` is the macro list.
    virtual void SetUpKeyEditor(int /*kind*/, const std::vector<std::string>& /*macroNames*/) {}
    // Shows the key editor with the assignment of the key picked last. `macroNames` is the macro list.
    virtual void ShowKeyAssignment(const KeyAssignmentRecord& /*record*/,
                                   const std::vector<std::string>& /*macroNames*/) {}
    // Sets up the page's shooting area, when it has one, on the shooting files of `userFolder` with
    // their defaults in `defaultFolder`.
    virtual void SetUpShooting(const std::filesystem::path& /*userFolder*/,
                               const std::filesystem::path& /*defaultFolder*/) {}
    // Shows the mouse's stages, report rate and system values.
    virtual void ShowMouseSettings(const MouseSettingsView& /*view*/) {}
    // Names and highlights the key buttons after their assignments.
    virtual void ShowKeyFunctions(const std::vector<KeyFunctionView>& /*keys*/,
                                  const std::vector<std::string>& /*macroNames*/) {}
};

// What a device asks of its device list entry. Called from the device's notification reader threads:
// an implementation hands the request over to the UI thread and returns at once.
class DeviceEventsSink {
public:
    virtual ~DeviceEventsSink() = default;
    // The device changed its settings by itself: read them again after `delay` (timer 1002).
    virtual void RequestReread(std::chrono::milliseconds delay) = 0;
    // The device changed its state by itself and holds the new state already: run its RefreshPage.
    virtual void RequestRefresh() {}
};

} // namespace talonyx
