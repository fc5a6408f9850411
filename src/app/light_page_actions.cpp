/*
 * Handles the notifications of a device's lighting page. Each one reads the device's current
 * lighting state, changes the fields the sending control stands for, and commits the result.
 * Committing turns off external colour, stores and saves the state, applies and writes it, then
 * redraws the page from what the device now holds. StartSynchronisedLighting copies one device's
 * values onto the others, translating the effect through a common type, commits each, marks each
 * as externally coloured and starts the worker.
 */
#include "app/light_page_actions.h"

#include <bit>

#include <QPointer>

#include "app/colour_picker.h"
#include "app/control_names.h"
#include "app/device_page.h"
#include "app/light_control.h"
#include "app/page_event_routing.h"
#include "app/sync_lighting_worker.h"
#include "devices/keyboard_device.h"
#include "devices/usb_device.h"
#include "ui/dpi.h"

namespace talonyx {

namespace {

// std::bit_cast only compiles when LightInfo and LightStateBytes have the same size and are
// trivially copyable.
LightInfo CurrentLight(const CTirevaleUSBDevice& device) {
    return std::bit_cast<LightInfo>(device.LightState());
}

void StoreLight(CTirevaleUSBDevice& device, const LightInfo& light) {
    device.SetLightState(std::bit_cast<LightStateBytes>(light));
}

// Picking any explicit colour turns the colourful mode off; the colour-picker branch can turn it
// back on afterwards.
void TakeColour(LightInfo& light, QRgb colour) {
    light.red = static_cast<uint8_t>(qRed(colour));
    light.green = static_cast<uint8_t>(qGreen(colour));
    light.blue = static_cast<uint8_t>(qBlue(colour));
    light.colourful = 0;
}

void Commit(RoutingHost& host, CTirevaleUSBDevice& device, CLightControlUI* control, const LightInfo& light) {
    CommitLightState(device, control, light, host.ScreenSize());
}

} // namespace

void CommitLightState(CTirevaleUSBDevice& device, CLightControlUI* control, const LightInfo& light,
                      QSize screen) {
    device.Channel().SetExternalColour(false);
    StoreLight(device, light);
    device.SaveProfile();
    device.ApplyLighting();
    device.WriteSettings(0, 0, 1, screen.width(), screen.height());
    // The page is redrawn from the device's stored state rather than from `light`, so it shows
    // what the device kept.
    if (control) control->ShowState(CurrentLight(device));
}

void HandleLightingPageEvent(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page,
                             const TNotifyUI& msg, int index, int argument) {
    CLightControlUI* control = page.LightControl();
    if (!control) return;
    const QString& name = msg.sender;
    LightInfo light = CurrentLight(device);
    auto* keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(&device);
    const auto value = static_cast<int>(msg.wParam);

    // The old effect is kept in previousEffect. The layout rules are applied before the commit so
    // the page's parts already match the new effect.
    if (IsControl(name, CLightControlUI::kEffectCombo) && msg.Is(notify::kItemSelect)) {
        light.previousEffect = light.effect;
        light.effect = static_cast<uint8_t>(value);
        control->ApplyLayoutRules(value);
    } else if (IsControl(name, CLightControlUI::kBrightness) && msg.Is(notify::kValueChanged)) {
        // Clamped to the slider range; a value of 7 is stored as 4.
        light.brightness = static_cast<uint8_t>(std::clamp(value, 0, CLightControlUI::kMaxLevel));
    } else if (IsControl(name, CLightControlUI::kSpeed) && msg.Is(notify::kValueChanged)) {
        light.speed = static_cast<uint8_t>(std::clamp(value, 0, CLightControlUI::kMaxLevel));
    } else if ((IsControl(name, CLightControlUI::kLeft) || IsControl(name, CLightControlUI::kRight)) &&
               msg.Is(notify::kSelectChanged)) {
        if (value == 0) return; // the other option's deselection
        // Left stores variant 1 and right stores 0, the mapping ShowState reads back.
        light.variant = IsControl(name, CLightControlUI::kLeft) ? 1 : 0;
    } else if (IsControl(name, CLightControlUI::kColourful) && msg.Is(notify::kSelectChanged)) {
        light.colourful = value ? 1 : 0;
    } else if (HasPrefix(name, "deng_edit_") &&
               msg.Is(notify::kKillFocus)) {
        const QRgb colour = control->TakeEditedColour();
        TakeColour(light, colour);
        control->ShowColour(colour);
    } else if (IsControl(name, CLightControlUI::kPalette) && msg.Is(notify::kColorChanged)) {
        const auto colour = static_cast<QRgb>(msg.wParam);
        TakeColour(light, colour);
        control->ShowColour(colour);
    } else if (name.startsWith(QLatin1String(CLightControlUI::kPresetPrefix), Qt::CaseInsensitive) &&
               msg.Is(notify::kClick)) {
        const QRgb colour = control->PresetColour(index);
        TakeColour(light, colour);
        control->ShowColour(colour);
    } else if (IsControl(name, CLightControlUI::kColourButton) && msg.Is(notify::kClick)) {
        QRgb colour = qRgb(light.red, light.green, light.blue);
        bool sevenColour = false;
        QPointer<CLightControlUI> guard(control);
        if (PickColour(control->window(), colour, true, &sevenColour, kDefaultDpi) !=
            CColorSelectWnd::Confirmed)
            return;
        // The picker ran an event loop: the page or the device may be gone, or another one shown.
        if (!guard || host.CurrentDevice() != &device) return;
        TakeColour(light, colour);
        // The picker's seven-colour choice overrides the colourful flag that TakeColour just
        // cleared.
        light.colourful = sevenColour ? 1 : 0;
        control->ShowColour(colour);
    } else if (IsControl(name, CLightControlUI::kExtraCombo) && msg.Is(notify::kItemSelect)) {
        // Only keyboards have an extra mode; other devices ignore the selection.
        if (!keyboard) return;
        light.extraMode = static_cast<uint8_t>(value);
    } else if (IsControl(name, CLightControlUI::kCustomCombo) && msg.Is(notify::kItemSelect)) {
        if (!keyboard) return;
        light.customGroup = static_cast<uint8_t>(value);
        // The group is committed before its colours are written, and the early return keeps the
        // commit at the end from running twice.
        Commit(host, device, control, light);
        keyboard->WriteCustomColours(value);
        return;
    } else if ((IsControl(name, "custom_bright_color_btn") || IsControl(name, "custom_off_color_btn")) &&
               msg.Is(notify::kClick)) {
        if (!keyboard) return;
        // Packs red into the lowest byte; red 0x12, green 0x34 and blue 0x56 give 0x563412. With
        // argument 0 the group is filled with 0. The lighting state itself is not committed here.
        const uint32_t colour = argument ? (light.red | light.green << 8 | light.blue << 16) : 0;
        keyboard->FillCustomColours(colour, light.customGroup);
        return;
    } else {
        // Any other notification leaves the device untouched.
        return;
    }
    Commit(host, device, control, light);
}

void StartSynchronisedLighting(RoutingHost& host, CTirevaleUSBDevice& device, SyncLightingWorker& worker,
                               const std::vector<CTirevaleUSBDevice*>& devices,
                               const std::function<CDevicePageUI*(CTirevaleUSBDevice&)>& pageOf) {
    // The current device's state is the source. When its effect has no common type, nothing
    // changes and the worker is not started.
    const LightInfo common = CurrentLight(device);
    const auto type = lighting::CommonEffectOf(device.LightingFamily(), common.effect);
    if (!type) return;
    for (CTirevaleUSBDevice* other : devices) {
        // Null entries and devices without LEDs are skipped. Every other listed device keeps its
        // own fields except the effect, brightness, speed, direction, colourful flag and colour.
        if (!other || other->LedCount() == 0) continue;
        LightInfo light = CurrentLight(*other);
        light.previousEffect = light.effect;
        light.effect = static_cast<uint8_t>(lighting::EffectOfCommon(other->LightingFamily(), *type));
        light.brightness = common.brightness;
        light.speed = common.speed;
        light.variant = common.variant;
        light.colourful = common.colourful;
        light.red = common.red;
        light.green = common.green;
        light.blue = common.blue;
        CDevicePageUI* page = pageOf(*other);
        Commit(host, *other, page ? page->LightControl() : nullptr, light);
        // This must come after Commit, because CommitLightState switches external colour off.
        other->Channel().SetExternalColour(true);
    }
    worker.Run(*type, common);
}

} // namespace talonyx
