/*
 * Shows and edits a mouse's performance settings on its device page. MousePerformancePage is a
 * short-lived view built for each call over the page widget and a sensitivity scale. It finds each
 * control by prefix plus stage number and converts between slider steps and counts per inch.
 * HandleMousePageEvent turns a control event into a change of the device's stages, report rate or
 * system settings, updates the view to match, and saves; stage and report-rate changes are also
 * written to the mouse through SaveAndWrite. PickStageColour runs the colour picker for one stage
 * and applies the result only if the page and device are still current.
 */
#include "app/mouse_page.h"

#include <algorithm>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>

#include "app/colour_picker.h"
#include "app/control_names.h"
#include "app/device_page.h"
#include "app/page_event_routing.h"
#include "devices/mouse_device.h"
#include "ui/controls.h"
#include "ui/dpi.h"

namespace talonyx {

namespace {

// Stage colours are kept as separate 8-bit channels; qRgb packs them into an opaque QRgb for the
// buttons.
QRgb StageColour(const DpiStage& stage) {
    return qRgb(stage.red, stage.green, stage.blue);
}

// A stage number past the device's list yields a default-constructed stage instead of indexing
// past the end.
DpiStage StageOf(const CTirevaleMouseDevice& mouse, int n) {
    const auto& stages = mouse.Stages();
    return static_cast<size_t>(n) < stages.size() ? stages[static_cast<size_t>(n)] : DpiStage{};
}

// The sensitivity and report rate go to the mouse with every change; the rest only into the profile.
void SaveAndWrite(RoutingHost& host, CTirevaleMouseDevice& mouse) {
    // The profile is saved first; then the settings are written to the mouse together with the
    // screen size the host reports.
    mouse.SaveProfile();
    const QSize screen = host.ScreenSize();
    mouse.WriteSettings(0, 0, 1, screen.width(), screen.height());
}

} // namespace

// Builds the name from the prefix plus the stage number when n is not negative: ("DPI_slider_", 2)
// looks up "DPI_slider_2", and the default -1 looks up the prefix alone.
QWidget* MousePerformancePage::Control(const char* prefix, int n) const {
    QString name = QString::fromLatin1(prefix);
    if (n >= 0) name += QString::number(n);
    return FindSubControl(&page_, name);
}

void MousePerformancePage::Show(const MouseSettingsView& view) {
    scale_ = view.scale;
    for (int n = 0; n < kStages; ++n) {
        // Slider range and edit maximum follow the scale only when it is usable; otherwise the
        // layout's limits stay.
        if (scale_.Usable()) {
            if (auto* slider = qobject_cast<QSlider*>(Control("DPI_slider_", n)))
                slider->setRange(0, scale_.steps);
            if (QWidget* edit = Control("DPI_edit_", n))
                edit->setProperty("maxvalue", scale_.MaximumCountsPerInch());
        }
    }
    // Stages the view does not have keep what their controls showed, and stages beyond kStages are
    // ignored.
    for (size_t n = 0; n < view.stages.size() && n < kStages; ++n) {
        const DpiStage& stage = view.stages[n];
        SetStageEnabled(static_cast<int>(n), stage.enabled != 0);
        SetStageValue(static_cast<int>(n), stage.x, view.activeStage);
        SetStageColour(static_cast<int>(n), StageColour(stage));
    }
    SelectStage(view.activeStage);
    // Only rates 0 to 4 have an option, so any other value shows as option 0; for example, 7
    // selects polling_rate_option_0.
    SelectReportRate(view.reportRate >= 0 && view.reportRate <= 4 ? view.reportRate : 0);
    if (auto* slider = qobject_cast<QSlider*>(Control("pointer_speed_slider")))
        slider->setValue(view.system.mouseSpeed);
    if (QWidget* check = Control("pointer_precision_check"))
        SetSelected(check, view.system.pointerPrecision != 0, false);
    SetScroll(view.system.scrollPage != 0, view.system.wheelLines);
    if (auto* slider = qobject_cast<QSlider*>(Control("double_click_slider")))
        slider->setValue(view.system.doubleClickTime);
}

void MousePerformancePage::SetStageEnabled(int n, bool on) {
    // The whole row is greyed with its stage.
    if (QWidget* row = Control("DPI_layout_", n)) row->setEnabled(on);
    if (QWidget* check = Control("DPI_enable_check_", n)) SetSelected(check, on, false);
    if (on) {
        for (int i = 0; i < kStages; ++i)
            if (QWidget* check = Control("DPI_enable_check_", i)) check->setEnabled(true);
        return;
    }
    // The count runs after this stage's check was cleared above. With only stages 0 and 2 checked,
    // switching 2 off leaves one selected, so check 0 is disabled and one stage always stays on.
    QWidget* last = nullptr;
    int selected = 0;
    for (int i = 0; i < kStages; ++i) {
        if (QWidget* check = Control("DPI_enable_check_", i); check && IsSelected(check)) {
            ++selected;
            last = check;
        }
    }
    if (selected == 1) last->setEnabled(false);
}

bool MousePerformancePage::IsStageEnabled(int n) const {
    const QWidget* check = Control("DPI_enable_check_", n);
    return check && IsSelected(check);
}

void MousePerformancePage::SelectStage(int n) {
    for (int i = 0; i < kStages; ++i)
        if (QWidget* option = Control("DPI_select_check_", i)) SetSelected(option, i == n, false);
}

void MousePerformancePage::SetStageValue(int n, int steps, int activeStage) {
    auto* slider = qobject_cast<QSlider*>(Control("DPI_slider_", n));
    if (slider) {
        // The slider clamps steps outside its range, and the edit below reads the slider back, so
        // both show the same value.
        slider->setValue(steps);
        // The active stage's handle is drawn apart (style sheet: QSlider[activestage="true"]).
        slider->setProperty("activestage", n == activeStage);
        // Unpolish and polish make the style sheet read the changed property again.
        slider->style()->unpolish(slider);
        slider->style()->polish(slider);
    }
    // This runs only for the active stage: its enable check is forced on and locked, and every
    // other check is unlocked.
    for (int i = 0; i < kStages && n == activeStage; ++i) {
        if (QWidget* check = Control("DPI_enable_check_", i)) {
            if (i == n) {
                SetSelected(check, true, false);
                check->setEnabled(false);
            } else {
                check->setEnabled(true);
            }
        }
    }
    // Without a usable scale there are no counts per inch to show, so the edit is emptied.
    if (auto* edit = qobject_cast<QLineEdit*>(Control("DPI_edit_", n)))
        edit->setText(scale_.Usable()
                          ? QString::number(scale_.CountsPerInch(slider ? slider->value() : steps))
                          : QString());
}

int MousePerformancePage::GetStageSlider(int n) const {
    auto* slider = qobject_cast<QSlider*>(Control("DPI_slider_", n));
    return slider ? slider->value() : 0;
}

int MousePerformancePage::GetStageEdit(int n) const {
    auto* edit = qobject_cast<QLineEdit*>(Control("DPI_edit_", n));
    // A missing edit gives 0 steps.
    return edit ? scale_.StepsForText(edit->text().toStdString()) : 0;
}

void MousePerformancePage::SetStageColour(int n, QRgb colour) {
    QWidget* button = Control("DPI_color_option_", n);
    if (!button) return;
    // Or-ing in 0xFF000000 keeps the colour opaque. The value is stored on the button for
    // GetStageColour; the style sheet only paints it.
    button->setProperty("stagecolour", static_cast<uint>(colour | 0xFF000000u));
    button->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(colour).name()));
}

QRgb MousePerformancePage::GetStageColour(int n) const {
    const QWidget* button = Control("DPI_color_option_", n);
    // A missing button reads as colour 0.
    return button ? static_cast<QRgb>(button->property("stagecolour").toUInt()) : 0;
}

void MousePerformancePage::SelectReportRate(int n) {
    if (QWidget* option = Control("polling_rate_option_", n)) SetSelected(option, true, false);
}

void MousePerformancePage::SetScroll(bool byPage, int lines) {
    if (QWidget* check = Control("scrolls_page_check")) SetSelected(check, byPage, false);
    if (auto* slider = qobject_cast<QSlider*>(Control("scroll_speed_slider"))) {
        slider->setValue(lines);
        slider->setEnabled(!byPage);
    }
}

void MousePerformancePage::SelectFunctionPage(int n) {
    auto* pages = qobject_cast<QStackedWidget*>(Control("mouse_device_seting_layout"));
    if (!pages) return;
    // For example, n = 5 with three pages shows page 0 and selects mouse_device_seting_option_0.
    if (n < 0 || n >= pages->count()) n = 0;
    pages->setCurrentIndex(n);
    if (QWidget* bar = Control("mouse_option_layout")) {
        const QString chosen = QStringLiteral("mouse_device_seting_option_%1").arg(n);
        // Every option button in the bar is set, so the previous choice is cleared.
        for (auto* option : bar->findChildren<QAbstractButton*>())
            if (option->objectName().startsWith(QLatin1String("mouse_device_seting_option_")))
                SetSelected(option, option->objectName() == chosen, false);
    }
}

void HandleMousePageEvent(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page,
                          const TNotifyUI& msg, int index) {
    const QString& name = msg.sender;
    auto* mouse = dynamic_cast<CTirevaleMouseDevice*>(&device);
    // A device that is not a mouse still gets an area with a default scale, which is enough for
    // the function page switch.
    MousePerformancePage area(page, mouse ? mouse->Scale() : SensitivityScale{});
    // The function pages switch on any device's page that has them.
    if (HasPrefix(name, "mouse_device_seting_option_")) {
        // Only the option that became selected (wParam non-zero) switches the page.
        if (msg.wParam) area.SelectFunctionPage(index);
        return;
    }
    if (!mouse) return;
    // wParam carries a slider's new value or a check's selected state, depending on the control.
    const auto value = static_cast<int>(msg.wParam);
    const bool selected = msg.wParam != 0;
    // movevaluechanged arrives while a slider is being dragged.
    const bool moving = msg.type == QLatin1String("movevaluechanged");
    // This copy is edited by the system-control branches and compared at the end, so an unchanged
    // value saves nothing.
    MouseSystemSettings system = mouse->SystemSettings();
    // Replaces only the step value and keeps the stage's enable flag and colour.
    const auto setStep = [&](int n, int steps) {
        DpiStage stage = StageOf(*mouse, n);
        stage.x = static_cast<uint16_t>(steps);
        mouse->SetStage(static_cast<size_t>(n), stage);
    };

    if (HasPrefix(name, "DPI_enable_check_")) {
        DpiStage stage = StageOf(*mouse, index);
        stage.enabled = selected ? 1 : 0;
        mouse->SetStage(static_cast<size_t>(index), stage);
        area.SetStageEnabled(index, selected);
        SaveAndWrite(host, *mouse);
    } else if (HasPrefix(name, "DPI_select_check_")) {
        if (!selected) return; // the option left behind reports nothing of use
        mouse->SetActiveStage(index);
        area.SelectStage(index);
        // Every stage is redrawn against the new active stage, which moves the active-handle
        // property and the locked enable check. Each slider's steps are stored back into its
        // stage.
        for (int i = 0; i < MousePerformancePage::kStages; ++i) {
            const int steps = area.GetStageSlider(i);
            area.SetStageValue(i, steps, index);
            setStep(i, steps);
        }
        SaveAndWrite(host, *mouse);
    } else if (HasPrefix(name, "polling_rate_option_")) {
        if (!selected) return;
        area.SelectReportRate(index);
        mouse->SetReportRate(index);
        SaveAndWrite(host, *mouse);
    } else if (HasPrefix(name, "DPI_slider_")) {
        // While the slider is dragged, only the slider and edit change; the stage is stored and
        // written once the drag ends.
        area.SetStageValue(index, value, mouse->ActiveStage());
        if (moving) return;
        setStep(index, area.GetStageSlider(index));
        SaveAndWrite(host, *mouse);
    } else if (HasPrefix(name, "DPI_edit_")) {
        // The typed counts per inch become steps, and the edit is rewritten from them, so the text
        // shows the value the scale can give.
        const int steps = area.GetStageEdit(index);
        area.SetStageValue(index, steps, mouse->ActiveStage());
        setStep(index, steps);
        SaveAndWrite(host, *mouse);
    } else if (IsControl(name, "pointer_speed_slider")) {
        system.mouseSpeed = static_cast<uint16_t>(value);
    } else if (IsControl(name, "pointer_precision_check")) {
        system.pointerPrecision = selected ? 1 : 0;
    } else if (IsControl(name, "scroll_speed_slider")) {
        // Moving the line slider turns scrolling by page off.
        area.SetScroll(false, value);
        system.wheelLines = static_cast<uint16_t>(value);
        system.scrollPage = 0;
    } else if (IsControl(name, "scrolls_page_check")) {
        // The slider's current line count is stored with the page setting; without the slider, the
        // stored count is kept.
        auto* slider = qobject_cast<QSlider*>(FindSubControl(&page, QStringLiteral("scroll_speed_slider")));
        const int lines = slider ? slider->value() : system.wheelLines;
        area.SetScroll(selected, lines);
        system.scrollPage = selected ? 1 : 0;
        system.wheelLines = static_cast<uint16_t>(lines);
    } else if (IsControl(name, "double_click_slider")) {
        system.doubleClickTime = static_cast<uint16_t>(value);
    } else {
        // Unknown senders end here without saving.
        return;
    }
    // System settings go only into the saved profile and are not written to the mouse here.
    if (system != mouse->SystemSettings()) {
        mouse->SetSystemSettings(system);
        mouse->SaveProfile();
    }
}

void PickStageColour(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page, int index) {
    // The picker runs its own event loop; this flag drops a second request that arrives meanwhile.
    static bool picking = false; // one picker at a time
    auto* mouse = dynamic_cast<CTirevaleMouseDevice*>(&device);
    // Non-mouse devices and stage numbers outside 0 to 4 are ignored.
    if (!mouse || picking || index < 0 || index >= MousePerformancePage::kStages) return;
    QRgb colour = MousePerformancePage(page, mouse->Scale()).GetStageColour(index);
    // Watches the page, so its deletion while the picker is open is noticed.
    QPointer<CDevicePageUI> guard(&page);
    picking = true;
    const int result = PickColour(page.window(), colour, false, nullptr, kDefaultDpi);
    picking = false;
    // The picker ran an event loop: the page or the device may be gone, or another one shown.
    if (!guard || host.CurrentDevice() != &device || result == CColorSelectWnd::Cancelled) return;
    MousePerformancePage(page, mouse->Scale()).SetStageColour(index, colour);
    // The chosen colour goes into the stage's channels, keeping its steps and enable flag, and is
    // then written to the mouse.
    DpiStage stage = StageOf(*mouse, index);
    stage.red = static_cast<uint8_t>(qRed(colour));
    stage.green = static_cast<uint8_t>(qGreen(colour));
    stage.blue = static_cast<uint8_t>(qBlue(colour));
    mouse->SetStage(static_cast<size_t>(index), stage);
    SaveAndWrite(host, *mouse);
}

} // namespace talonyx
